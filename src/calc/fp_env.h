// Scoped x87 control word: extended precision, round to nearest, whatever the caller set.
// (Nothing to do for the software format.)
#pragma once

#include "extended.h"

namespace xtal {

// The number rules are defined on the x87 80-bit format with round-to-nearest-even.
// A caller (or a library it loaded) may have changed the precision or rounding control;
// this guard sets both for its scope and restores the caller's word afterwards. The software
// format (xtal::SoftExtended) has no mode to set: there the guard does nothing.
class ExtendedScope {
public:
#ifdef XTAL_X87_EXTENDED
    ExtendedScope() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        // Precision control 11 (64-bit significand), rounding control 00 (nearest).
        const unsigned short want = static_cast<unsigned short>((saved_ & ~0x0F00u) | 0x0300u);
        if (want != saved_) {
            __asm__ volatile("fldcw %0" : : "m"(want) : "memory");
            changed_ = true;
        }
    }
    ~ExtendedScope() {
        if (changed_) __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
    }

private:
    unsigned short saved_ = 0;
    bool changed_ = false;
#else
    ExtendedScope() {}  // not = default: a const guard needs a user-provided constructor
#endif
public:
    ExtendedScope(const ExtendedScope&) = delete;
    ExtendedScope& operator=(const ExtendedScope&) = delete;
};

}  // namespace xtal

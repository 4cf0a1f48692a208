// Scoped x87 control word: extended precision, round to nearest, whatever the caller set.
// (Nothing to do for the software format.)
#pragma once

#include "extended.h"

namespace xtal {

// The number rules are defined on the x87 80-bit format with round-to-nearest-even.
// A caller (or a library it loaded) may have changed the precision or rounding control;
// this guard sets both for its scope and restores the caller's word afterwards. The software
// format (xtal::SoftExtended) has no mode to set: there the guard does nothing. X87Scope is
// the x87 guard itself, for the tests that compare the two formats.
#ifdef XTAL_HAVE_X87
class X87Scope {
public:
    X87Scope() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        // Precision control 11 (64-bit significand), rounding control 00 (nearest).
        const unsigned short want = static_cast<unsigned short>((saved_ & ~0x0F00u) | 0x0300u);
        if (want != saved_) {
            __asm__ volatile("fldcw %0" : : "m"(want) : "memory");
            changed_ = true;
        }
    }
    ~X87Scope() {
        if (changed_) __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
    }
    X87Scope(const X87Scope&) = delete;
    X87Scope& operator=(const X87Scope&) = delete;

private:
    unsigned short saved_ = 0;
    bool changed_ = false;
};
#endif

#ifdef XTAL_X87_EXTENDED
using ExtendedScope = X87Scope;
#else
class ExtendedScope {
public:
    ExtendedScope() {}  // not = default: a const guard needs a user-provided constructor
    ExtendedScope(const ExtendedScope&) = delete;
    ExtendedScope& operator=(const ExtendedScope&) = delete;
};
#endif

}  // namespace xtal

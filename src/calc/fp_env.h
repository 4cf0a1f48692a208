// Scoped x87 control word: extended precision, round to nearest, whatever the caller set.
#pragma once

namespace xtal {

// The number rules are defined on the x87 80-bit format with round-to-nearest-even.
// A caller (or a library it loaded) may have changed the precision or rounding control;
// this guard sets both for its scope and restores the caller's word afterwards.
class ExtendedScope {
public:
#if defined(__x86_64__) || defined(__i386__)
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
#error "xtalplan's number rules need the x87 extended format (x86 or x86-64)"
#endif
public:
    ExtendedScope(const ExtendedScope&) = delete;
    ExtendedScope& operator=(const ExtendedScope&) = delete;
};

}  // namespace xtal

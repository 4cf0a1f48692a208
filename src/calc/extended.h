// The 80-bit extended format the number rules are defined on.
//
// Where the processor has an x87 unit, xtal::Extended is plain `long double` (the unit
// itself, under ExtendedScope). Elsewhere, or with XTAL_SOFT_EXTENDED defined (the CMake
// option of that name), it is SoftExtended: the same format in software, giving for each
// operation the x87 result under 64-bit precision control and round-to-nearest-even, with
// denormals, infinities, NaN and signed zeros as the x87 unit gives them. Its tests compare
// it with the x87 unit operation by operation.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <iosfwd>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER)
#define XTAL_HAVE_X87 1
#endif
#if defined(XTAL_HAVE_X87) && !defined(XTAL_SOFT_EXTENDED)
#define XTAL_X87_EXTENDED 1
#endif

namespace xtal {

// An 80-bit value's fields: sign and 15-bit biased exponent, and the 64-bit significand with
// its explicit integer bit.
struct ExtendedBits {
    uint16_t signExp = 0;
    uint64_t significand = 0;
    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

class SoftExtended {
public:
    static constexpr int kBias = 16383;
    static constexpr uint64_t kIntBit = 0x8000000000000000ull;
    static constexpr uint64_t kQuietBit = 0x4000000000000000ull;

    constexpr SoftExtended() = default;

    // Exact, as fld m64 is.
    constexpr SoftExtended(double d) {  // NOLINT: implicit like long double's
        const auto b = std::bit_cast<uint64_t>(d);
        const auto sign = static_cast<uint16_t>((b >> 48) & 0x8000);
        const auto e = static_cast<int>((b >> 52) & 0x7FF);
        const uint64_t f = b & 0x000FFFFFFFFFFFFFull;
        if (e == 0x7FF) {
            // An infinity, or a NaN made quiet with its payload kept.
            se_ = sign | 0x7FFF;
            m_ = kIntBit | (f == 0 ? 0 : kQuietBit | (f << 11));
        } else if (e == 0) {
            if (f == 0) {
                se_ = sign;
            } else {
                const int shift = std::countl_zero(f);
                m_ = f << shift;
                se_ = static_cast<uint16_t>(sign | (15372 - shift));
            }
        } else {
            m_ = kIntBit | (f << 11);
            se_ = static_cast<uint16_t>(sign | (e - 1023 + kBias));
        }
    }
    constexpr SoftExtended(float f) : SoftExtended(static_cast<double>(f)) {}  // NOLINT

    // Exact for every 64-bit integer, as fild is.
    template <std::integral T>
    constexpr SoftExtended(T v) {  // NOLINT: implicit like long double's
        if constexpr (std::is_signed_v<T>) {
            const bool negative = v < 0;
            const uint64_t mag = negative ? uint64_t{0} - static_cast<uint64_t>(v)
                                          : static_cast<uint64_t>(v);
            setMagnitude(negative, mag);
        } else {
            setMagnitude(false, static_cast<uint64_t>(v));
        }
    }

    static constexpr SoftExtended fromBits(uint16_t signExp, uint64_t significand) {
        SoftExtended x;
        x.se_ = signExp;
        x.m_ = significand;
        return x;
    }
    constexpr ExtendedBits bits() const { return {se_, m_}; }

    // Rounded to nearest even, double's denormals and overflow to infinity as fstp m64 gives
    // them; a NaN keeps its sign and the top of its payload and is made quiet.
    explicit operator double() const;

    // Truncated toward zero, as a C++ conversion of long double is; a value outside the
    // target's range gives the x87's integer indefinite (the lowest value) for signed types.
    template <std::integral T>
    explicit operator T() const {
        if constexpr (std::is_signed_v<T>) {
            static_assert(sizeof(T) <= 8);
            return static_cast<T>(toInt64());
        } else {
            static_assert(sizeof(T) <= 8);
            return static_cast<T>(toUint64());
        }
    }

    constexpr SoftExtended operator-() const { return fromBits(se_ ^ 0x8000, m_); }
    constexpr SoftExtended operator+() const { return *this; }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return mul(a, b); }
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return div(a, b); }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // Ordered comparisons: a NaN compares unequal to everything, itself included.
    friend bool operator==(SoftExtended a, SoftExtended b) { return compare(a, b) == 0; }
    friend bool operator!=(SoftExtended a, SoftExtended b) { return compare(a, b) != 0; }
    friend bool operator<(SoftExtended a, SoftExtended b) { return compare(a, b) == -1; }
    friend bool operator>(SoftExtended a, SoftExtended b) { return compare(a, b) == 1; }
    friend bool operator<=(SoftExtended a, SoftExtended b) {
        const int c = compare(a, b);
        return c == -1 || c == 0;
    }
    friend bool operator>=(SoftExtended a, SoftExtended b) {
        const int c = compare(a, b);
        return c == 1 || c == 0;
    }

    constexpr bool isNaN() const { return (se_ & 0x7FFF) == 0x7FFF && (m_ << 1) != 0; }
    constexpr bool isInf() const { return (se_ & 0x7FFF) == 0x7FFF && (m_ << 1) == 0; }
    constexpr bool signBit() const { return (se_ & 0x8000) != 0; }

    // Rounding to an integral value: ties to even (frndint under round-to-nearest), or down.
    static SoftExtended roundIntegral(SoftExtended x, bool down);
    // The exact remainder of x / y with the sign of x, as fmodl gives it.
    static SoftExtended remainder(SoftExtended x, SoftExtended y);

private:
    constexpr void setMagnitude(bool negative, uint64_t mag) {
        const auto sign = static_cast<uint16_t>(negative ? 0x8000 : 0);
        if (mag == 0) {
            se_ = 0;  // fild gives +0
            m_ = 0;
            return;
        }
        const int shift = std::countl_zero(mag);
        m_ = mag << shift;
        se_ = static_cast<uint16_t>(sign | (kBias + 63 - shift));
    }

    int64_t toInt64() const;
    uint64_t toUint64() const;
    static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract);
    static SoftExtended mul(SoftExtended a, SoftExtended b);
    static SoftExtended div(SoftExtended a, SoftExtended b);
    // -1, 0, 1, or 2 when unordered.
    static int compare(SoftExtended a, SoftExtended b);

    uint64_t m_ = 0;
    uint16_t se_ = 0;
};

// How GoogleTest shows a value in a failure: the fields in hex and the nearest double.
void PrintTo(const SoftExtended& x, std::ostream* os);

inline bool isnan(SoftExtended x) {
    return x.isNaN();
}
inline bool isinf(SoftExtended x) {
    return x.isInf();
}
inline bool isfinite(SoftExtended x) {
    return (x.bits().signExp & 0x7FFF) != 0x7FFF;
}
inline bool signbit(SoftExtended x) {
    return x.signBit();
}
inline SoftExtended fabs(SoftExtended x) {
    const ExtendedBits b = x.bits();
    return SoftExtended::fromBits(b.signExp & 0x7FFF, b.significand);
}
inline SoftExtended floor(SoftExtended x) {
    return SoftExtended::roundIntegral(x, true);
}
inline SoftExtended nearbyint(SoftExtended x) {
    return SoftExtended::roundIntegral(x, false);
}
inline SoftExtended fmod(SoftExtended x, SoftExtended y) {
    return SoftExtended::remainder(x, y);
}

#ifdef XTAL_X87_EXTENDED
static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64, "x87 long double expected");
using Extended = long double;
// The core calls these unqualified, so the same text serves both types.
using std::fabs;
using std::floor;
using std::fmod;
using std::isfinite;
using std::isinf;
using std::isnan;
using std::nearbyint;
using std::signbit;
#else
using Extended = SoftExtended;
#endif

inline ExtendedBits extendedBits(SoftExtended x) {
    return x.bits();
}
#ifdef XTAL_HAVE_X87
inline ExtendedBits extendedBits(long double x) {
    ExtendedBits b;
    std::memcpy(&b.significand, &x, 8);
    std::memcpy(&b.signExp, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return b;
}
#endif

}  // namespace xtal

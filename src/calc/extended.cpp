// The software 80-bit extended format: each operation is computed exactly on integers and
// rounded once, to 64 significant bits with ties to even, as the x87 unit does under
// precision control 64 and round-to-nearest. Results are always canonical encodings
// (integer bit set exactly when the exponent is not zero); the pseudo-denormal and unnormal
// encodings of the x87 never come out of these operations, and the core never builds one.
#include "extended.h"

#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace xtal {

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kIntBit = SoftExtended::kIntBit;
constexpr uint64_t kQuietBit = SoftExtended::kQuietBit;
constexpr uint64_t kHalf = 0x8000000000000000ull;

// The x87's "real indefinite": what an invalid operation gives.
constexpr SoftExtended kDefaultNaN = SoftExtended::fromBits(0xFFFF, 0xC000000000000000ull);

// A finite nonzero value as m * 2^(e - kBias - 63); a denormal counts with exponent 1.
struct Unpacked {
    bool sign;
    int e;
    uint64_t m;
};

Unpacked unpack(SoftExtended x) {
    const ExtendedBits b = x.bits();
    const int biased = b.signExp & 0x7FFF;
    return {(b.signExp & 0x8000) != 0, biased == 0 ? 1 : biased, b.significand};
}

// The same with the integer bit set (the exponent may go below 1).
Unpacked unpackNormalized(SoftExtended x) {
    Unpacked u = unpack(x);
    const int shift = std::countl_zero(u.m);
    u.m <<= shift;
    u.e -= shift;
    return u;
}

bool isZero(SoftExtended x) {
    const ExtendedBits b = x.bits();
    return (b.signExp & 0x7FFF) == 0 && b.significand == 0;
}

bool isSignaling(SoftExtended x) {
    return x.isNaN() && (x.bits().significand & kQuietBit) == 0;
}

SoftExtended quieted(SoftExtended x) {
    const ExtendedBits b = x.bits();
    return SoftExtended::fromBits(b.signExp, b.significand | kQuietBit);
}

SoftExtended signedZero(bool sign) {
    return SoftExtended::fromBits(sign ? 0x8000 : 0, 0);
}

SoftExtended signedInf(bool sign) {
    return SoftExtended::fromBits(sign ? 0xFFFF : 0x7FFF, kIntBit);
}

// Which NaN an operation with a NaN operand gives, as the x87 unit chooses: a quiet NaN
// before a signaling one, else the larger significand, else the positive one; quieted.
SoftExtended propagateNaN(SoftExtended a, SoftExtended b) {
    if (!a.isNaN()) return quieted(b);
    if (!b.isNaN()) return quieted(a);
    const bool sa = isSignaling(a);
    const bool sb = isSignaling(b);
    if (sa != sb) return sa ? quieted(b) : quieted(a);
    const ExtendedBits ba = a.bits();
    const ExtendedBits bb = b.bits();
    if (ba.significand != bb.significand)
        return quieted(ba.significand > bb.significand ? a : b);
    return quieted(ba.signExp < bb.signExp ? a : b);
}

// Rounds sig.extra * 2^(e - kBias - 63), sig's integer bit set, to the format: ties to even,
// denormalized first when below the normal range (one rounding), infinity on overflow.
SoftExtended roundPack(bool sign, int e, uint64_t sig, uint64_t extra) {
    const auto signBits = static_cast<uint16_t>(sign ? 0x8000 : 0);
    if (e <= 0) {
        const int shift = 1 - e;
        if (shift >= 128) {
            extra = (sig | extra) != 0 ? 1 : 0;
            sig = 0;
        } else {
            const u128 whole = (static_cast<u128>(sig) << 64) | extra;
            u128 shifted = whole >> shift;
            if ((shifted << shift) != whole) shifted |= 1;
            sig = static_cast<uint64_t>(shifted >> 64);
            extra = static_cast<uint64_t>(shifted);
        }
        if (extra > kHalf || (extra == kHalf && (sig & 1))) ++sig;
        // Rounding up into the integer bit makes the smallest normal number.
        return SoftExtended::fromBits(signBits | ((sig & kIntBit) ? 1 : 0), sig);
    }
    if (extra > kHalf || (extra == kHalf && (sig & 1))) {
        if (++sig == 0) {
            sig = kIntBit;
            ++e;
        }
    }
    if (e >= 0x7FFF) return signedInf(sign);
    return SoftExtended::fromBits(static_cast<uint16_t>(signBits | e), sig);
}

// Rounds sig * 2^(e - kBias - 127), sig not zero.
SoftExtended normRoundPack(bool sign, int e, u128 sig) {
    const auto hi = static_cast<uint64_t>(sig >> 64);
    const int shift = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<uint64_t>(sig));
    sig <<= shift;
    return roundPack(sign, e - shift, static_cast<uint64_t>(sig >> 64), static_cast<uint64_t>(sig));
}

u128 shiftRightJam(u128 v, int n) {
    if (n == 0) return v;
    if (n >= 128) return v != 0 ? 1 : 0;
    const u128 r = v >> n;
    return (r << n) != v ? (r | 1) : r;
}

}  // namespace

SoftExtended::operator double() const {
    const uint64_t sign = (se_ & 0x8000) ? 0x8000000000000000ull : 0;
    if (isNaN())
        return std::bit_cast<double>(sign | 0x7FF8000000000000ull | ((m_ >> 11) & 0x000FFFFFFFFFFFFFull));
    if (isInf()) return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    if (isZero(*this)) return std::bit_cast<double>(sign);
    const Unpacked u = unpackNormalized(*this);
    int de = u.e - kBias + 1023;  // double's biased exponent
    if (de >= 0x7FF) return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    uint64_t mant = 0;
    uint64_t rest = 0;  // the bits below the kept ones, left-aligned
    if (de >= 1) {
        mant = u.m >> 11;
        rest = u.m << 53;
    } else {
        // A double denormal: keep 53 - (1 - de) bits, the rest sticky.
        const u128 v = shiftRightJam(static_cast<u128>(u.m) << 53, 1 - de);
        mant = static_cast<uint64_t>(v >> 64);
        rest = static_cast<uint64_t>(v);
        de = 0;
    }
    if (rest > kHalf || (rest == kHalf && (mant & 1))) ++mant;
    // A carry out of the 53 bits moves into the exponent field, which is what it means.
    const uint64_t bits = (static_cast<uint64_t>(de) << 52) + (de == 0 ? mant : mant - (1ull << 52));
    if ((bits >> 52) >= 0x7FF) return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    return std::bit_cast<double>(sign | bits);
}

uint64_t SoftExtended::toUint64() const {
    if (isNaN() || isInf()) return kIntBit;
    if (isZero(*this)) return 0;
    const Unpacked u = unpack(*this);
    const int shift = kBias + 63 - u.e;  // value = m >> shift
    if (shift <= 0) return shift == 0 ? u.m : kIntBit;
    if (shift >= 64) return 0;
    return u.m >> shift;
}

int64_t SoftExtended::toInt64() const {
    constexpr auto kIndefinite = static_cast<int64_t>(0x8000000000000000ull);
    if (isNaN() || isInf()) return kIndefinite;
    const uint64_t mag = toUint64();
    if (signBit()) {
        if (mag > kIntBit) return kIndefinite;
        return static_cast<int64_t>(uint64_t{0} - mag);
    }
    if (mag >= kIntBit) return kIndefinite;
    return static_cast<int64_t>(mag);
}

SoftExtended SoftExtended::add(SoftExtended a, SoftExtended b, bool subtract) {
    if (a.isNaN() || b.isNaN()) return propagateNaN(a, b);
    if (subtract) b = -b;
    const bool sa = a.signBit();
    const bool sb = b.signBit();
    if (a.isInf() || b.isInf()) {
        if (a.isInf() && b.isInf() && sa != sb) return kDefaultNaN;
        return a.isInf() ? a : b;
    }
    if (isZero(a) && isZero(b)) return signedZero(sa && sb);  // x - x = +0 under nearest
    if (isZero(a)) return b;
    if (isZero(b)) return a;
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    if (x.e < y.e || (x.e == y.e && x.m < y.m)) std::swap(x, y);
    // Both significands at bit 126 down; the smaller shifted with its lost bits kept sticky.
    const u128 big = static_cast<u128>(x.m) << 63;
    const u128 small = shiftRightJam(static_cast<u128>(y.m) << 63, x.e - y.e);
    if (sa == sb) return normRoundPack(x.sign, x.e + 1, big + small);
    const u128 diff = big - small;
    if (diff == 0) return signedZero(false);
    return normRoundPack(x.sign, x.e + 1, diff);
}

SoftExtended SoftExtended::mul(SoftExtended a, SoftExtended b) {
    if (a.isNaN() || b.isNaN()) return propagateNaN(a, b);
    const bool sign = a.signBit() != b.signBit();
    if (a.isInf() || b.isInf()) {
        if (isZero(a) || isZero(b)) return kDefaultNaN;
        return signedInf(sign);
    }
    if (isZero(a) || isZero(b)) return signedZero(sign);
    const Unpacked x = unpackNormalized(a);
    const Unpacked y = unpackNormalized(b);
    const u128 product = static_cast<u128>(x.m) * y.m;
    return normRoundPack(sign, x.e + y.e - kBias + 1, product);
}

SoftExtended SoftExtended::div(SoftExtended a, SoftExtended b) {
    if (a.isNaN() || b.isNaN()) return propagateNaN(a, b);
    const bool sign = a.signBit() != b.signBit();
    if (a.isInf()) return b.isInf() ? kDefaultNaN : signedInf(sign);
    if (b.isInf()) return signedZero(sign);
    if (isZero(b)) return isZero(a) ? kDefaultNaN : signedInf(sign);
    if (isZero(a)) return signedZero(sign);
    const Unpacked x = unpackNormalized(a);
    const Unpacked y = unpackNormalized(b);
    // x.m * 2^128 / y.m in two long-division steps of 64 bits each.
    const u128 num = static_cast<u128>(x.m) << 64;
    const u128 q1 = num / y.m;
    const u128 r1 = num % y.m;
    const u128 num2 = r1 << 64;
    const u128 q2 = num2 / y.m;
    const bool sticky = (num2 % y.m) != 0 || (q2 & 1) != 0;
    const u128 q = (q1 << 63) | (q2 >> 1) | (sticky ? 1 : 0);
    return normRoundPack(sign, x.e - y.e + kBias, q);
}

int SoftExtended::compare(SoftExtended a, SoftExtended b) {
    if (a.isNaN() || b.isNaN()) return 2;
    if (isZero(a) && isZero(b)) return 0;
    const ExtendedBits ba = a.bits();
    const ExtendedBits bb = b.bits();
    const bool sa = (ba.signExp & 0x8000) != 0;
    const bool sb = (bb.signExp & 0x8000) != 0;
    if (sa != sb) return sa ? -1 : 1;
    // Canonical encodings order as their magnitudes do.
    const u128 ka = (static_cast<u128>(ba.signExp & 0x7FFF) << 64) | ba.significand;
    const u128 kb = (static_cast<u128>(bb.signExp & 0x7FFF) << 64) | bb.significand;
    if (ka == kb) return 0;
    return (ka < kb) != sa ? -1 : 1;
}

SoftExtended SoftExtended::roundIntegral(SoftExtended x, bool down) {
    if (x.isNaN()) return quieted(x);
    if (x.isInf() || isZero(x)) return x;
    const Unpacked u = unpack(x);
    const int shift = kBias + 63 - u.e;  // bits below the binary point
    if (shift <= 0) return x;            // already integral
    uint64_t n = 0;
    u128 frac = 0;  // the fraction, left-aligned in 128 bits
    if (shift < 64) {
        n = u.m >> shift;
        frac = static_cast<u128>(u.m << (64 - shift)) << 64;
    } else {
        frac = shiftRightJam(static_cast<u128>(u.m) << 64, shift - 64);
    }
    const u128 half = static_cast<u128>(kHalf) << 64;
    if (down) {
        if (u.sign && frac != 0) ++n;
    } else if (frac > half || (frac == half && (n & 1))) {
        ++n;
    }
    if (n == 0) return signedZero(u.sign);
    const SoftExtended r(n);  // n < 2^64 here: a value below 2^63 rounds to at most 2^63
    return u.sign ? -r : r;
}

SoftExtended SoftExtended::remainder(SoftExtended x, SoftExtended y) {
    if (x.isNaN() || y.isNaN()) return propagateNaN(x, y);
    if (x.isInf() || isZero(y)) return kDefaultNaN;
    if (y.isInf() || isZero(x)) return x;
    const Unpacked a = unpackNormalized(x);
    const Unpacked b = unpackNormalized(y);
    if (a.e < b.e) return x;
    // a.m * 2^(a.e - b.e) mod b.m, a few bits of exponent difference at a time; exact.
    uint64_t r = a.m % b.m;
    for (int d = a.e - b.e; d > 0;) {
        const int step = d > 64 ? 64 : d;
        r = static_cast<uint64_t>((static_cast<u128>(r) << step) % b.m);
        d -= step;
    }
    if (r == 0) return signedZero(a.sign);
    return normRoundPack(a.sign, b.e + 64, static_cast<u128>(r));
}

void PrintTo(const SoftExtended& x, std::ostream* os) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04X:%016" PRIX64 " (%.17g)", x.bits().signExp,
                  x.bits().significand, static_cast<double>(x));
    *os << buf;
}

}  // namespace xtal

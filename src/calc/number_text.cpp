// Reading, rounding and writing numbers with the user's decimal separator.
//
// These routines decide every digit the user sees, so they are our own rather than the
// C library's: reading accumulates digits and applies powers of ten in x87 extended
// precision step by step, and writing expands the value to 18 exact decimal digits and cuts
// them to 15. Both differ from strtod/printf in the last digit on some inputs.
#include "number_text.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "errors.h"
#include "extended.h"
#include "fp_env.h"
#include "pow10.h"
#include "utf8.h"

namespace xtal {

TFormatSettings FormatSettings;

void TFormatSettings::setDecimalSeparator(char32_t c) {
    // Only a single valid code point can be a separator; anything else falls back to ".".
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'.';
    DecimalSeparator = c;
    std::memset(sepUtf8, 0, sizeof sepUtf8);
    sepLen = static_cast<unsigned char>(encodeUtf8(c, sepUtf8));
}

char32_t localeDecimalSeparator() {
    // newlocale("") follows LC_ALL, then LC_NUMERIC, then LANG, as the C library defines.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return U'.';
    char32_t result = U'.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    if (radix != nullptr && radix[0] != '\0') {
        // The radix is in the locale's own charset: decode it with that locale.
        locale_t old = uselocale(loc);
        std::mbstate_t st{};
        wchar_t wc = 0;
        const std::size_t len = std::strlen(radix);
        const std::size_t used = std::mbrtowc(&wc, radix, len, &st);
        if (used == len && wc != 0) result = static_cast<char32_t>(wc);
        uselocale(old);
    }
    freelocale(loc);
    return result;
}

std::string localeNumericName() {
    // The order in which the C library looks for the numeric category's locale.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

const char* decimalSeparatorFault(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return "a control character";
    if (c >= U'0' && c <= U'9') return "a digit";
    if (c == U'+' || c == U'-') return "a sign";
    if (c == U'e' || c == U'E') return "an exponent letter";
    // The blanks of Unicode: tools that split a row at white space split at these too.
    if (c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
        c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)
        return "a blank";
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "no character";
    return nullptr;
}

namespace {

// Powers of ten as the nearest extended values; 10^0..10^27 are exact.
constexpr const auto& kPow10Low = pow10::kLow;
constexpr const auto& kPow10Mid = pow10::kMid;
constexpr const auto& kPow10High = pow10::kHigh;
// 10^-1 .. 10^-20, nearest extended values, for RoundTo's final product.
constexpr const auto& kPow10Neg = pow10::kNeg;

constexpr int kMaxExponentDigitsValue = 500;

// Round to an integer in the current x87 rounding mode (nearest, under ExtendedScope);
// inline, as a library call per shown value is a measurable share of a big list run.
inline Extended roundToIntegral(Extended x) {
#ifdef XTAL_X87_EXTENDED
    Extended r;
    __asm__("frndint" : "=t"(r) : "0"(x));
    return r;
#else
    return nearbyint(x);
#endif
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The reading rules; false when the text is not a number.
bool parseNumber(std::string_view s, const TFormatSettings& fs, Extended& out) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    Extended acc = 0;
    bool any = false;
    int64_t fractionDigits = 0;
    while (i < n && isDigit(s[i])) {
        acc = acc * Extended(10) + Extended(s[i] - '0');
        any = true;
        ++i;
    }
    const std::string_view sep = fs.separator();
    if (s.substr(i, sep.size()) == sep) {
        i += sep.size();
        any = true;
        while (i < n && isDigit(s[i])) {
            acc = acc * Extended(10) + Extended(s[i] - '0');
            ++fractionDigits;
            ++i;
        }
    }
    if (!any) return false;
    int exponent = 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        // Digits are taken only while the exponent is below 500; a digit left over then
        // fails the end-of-text test below.
        while (i < n && isDigit(s[i]) && exponent < kMaxExponentDigitsValue) {
            exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return false;

    const int64_t k = static_cast<int64_t>(exponent) - fractionDigits;
    if (k <= -5120) {
        acc = 0;
    } else if (k != 0) {
        const auto a = static_cast<uint64_t>(k < 0 ? -k : k);
        const Extended f1 = kPow10Low[a % 32];
        const Extended f2 = kPow10Mid[(a / 32) % 16];
        const Extended f3 = kPow10High[a / 512];
        if (k > 0) {
            if (a % 32 != 0) acc *= f1;
            if ((a / 32) % 16 != 0) acc *= f2;
            if (a / 512 != 0) acc *= f3;
        } else {
            if (a % 32 != 0) acc /= f1;
            if ((a / 32) % 16 != 0) acc /= f2;
            if (a / 512 != 0) acc /= f3;
        }
    }
    if (isinf(acc)) return false;  // beyond the extended range
    out = negative ? -acc : acc;
    return true;
}

}  // namespace

Extended StrToFloat(std::string_view text, const TFormatSettings& fs) {
    Extended value = 0;
    if (!TryStrToFloat(text, value, fs)) {
        // Built in one piece: the text may be a line of megabytes.
        constexpr std::string_view kTail = "' is not a valid floating point value";
        std::string message;
        message.reserve(1 + text.size() + kTail.size());
        message += '\'';
        message += text;
        message += kTail;
        throw EConvertError(std::move(message));
    }
    return value;
}

bool TryStrToFloat(std::string_view text, Extended& value, const TFormatSettings& fs) {
    ExtendedScope scope;
    return parseNumber(text, fs, value);
}

double storeDouble(Extended value) {
    ExtendedScope scope;
    const volatile double stored = static_cast<double>(value);
    if (std::isinf(stored) && !isinf(value)) throw EOverflow("Floating point overflow");
    return stored;
}

double readDouble(std::string_view text, const TFormatSettings& fs) {
    return storeDouble(StrToFloat(text, fs));
}

Extended RoundTo3(Extended value, Extended& thousandths) {
    ExtendedScope scope;
    thousandths = roundToIntegral(value * Extended(1000));  // exact for every double
    return thousandths * kPow10Neg[3];
}

Extended RoundTo(Extended value, int digit) {
    ExtendedScope scope;
    if (digit < -20 || digit > 20) return value;
    if (digit < 0) {
        // value * 10^-digit is exact for every double (at most 64 significant bits for
        // digit -3), and must reach the rounding unrounded.
        const Extended t = value * kPow10Low[-digit];
        const Extended n = roundToIntegral(t);
        return n * kPow10Neg[-digit];
    }
    const Extended scale = kPow10Low[digit];
    const Extended n = roundToIntegral(value / scale);
    return n * scale;
}

// ---------------------------------------------------------------------------------------
// Writing.

namespace {

__extension__ typedef unsigned __int128 u128;

// A small unsigned big integer, enough for the exact decimal expansion of any extended
// value (at most about 1200 bits are needed: 2^64 * 5^350 and 2^16445 never both occur).
class BigUInt {
public:
    static constexpr int kLimbs = 600;  // 19200 bits: room for 2^16445-scale denominators

    explicit BigUInt(uint64_t v = 0) {
        limb_[0] = static_cast<uint32_t>(v);
        limb_[1] = static_cast<uint32_t>(v >> 32);
        size_ = v >> 32 ? 2 : (v ? 1 : 0);
    }

    void mulSmall(uint32_t f) {
        uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t p = static_cast<uint64_t>(limb_[i]) * f + carry;
            limb_[i] = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        if (carry) limb_[size_++] = static_cast<uint32_t>(carry);
    }

    void mulPow5(int e) {
        constexpr uint32_t k5pow13 = 1220703125u;  // 5^13, the largest power of 5 in 32 bits
        for (; e >= 13; e -= 13) mulSmall(k5pow13);
        uint32_t f = 1;
        for (; e > 0; --e) f *= 5;
        if (f != 1) mulSmall(f);
    }

    void shiftLeft(int bits) {
        if (size_ == 0 || bits == 0) return;
        const int words = bits / 32;
        const int rest = bits % 32;
        int newSize = size_ + words + 1;
        for (int i = newSize - 1; i >= 0; --i) {
            const int src = i - words;
            uint64_t v = 0;
            if (src >= 0 && src < size_) v = static_cast<uint64_t>(limb_[src]) << rest;
            if (rest && src - 1 >= 0 && src - 1 < size_) v |= limb_[src - 1] >> (32 - rest);
            limb_[i] = static_cast<uint32_t>(v);
        }
        size_ = newSize;
        trim();
    }

    static int compare(const BigUInt& a, const BigUInt& b) {
        if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        }
        return 0;
    }

    void subtract(const BigUInt& b) {  // requires *this >= b
        int64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            int64_t d = static_cast<int64_t>(limb_[i]) - borrow -
                        (i < b.size_ ? static_cast<int64_t>(b.limb_[i]) : 0);
            borrow = d < 0;
            if (d < 0) d += (int64_t{1} << 32);
            limb_[i] = static_cast<uint32_t>(d);
        }
        trim();
    }

    bool isZero() const { return size_ == 0; }

private:
    void trim() {
        while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    }

    uint32_t limb_[kLimbs] = {};
    int size_ = 0;
};

// How a remainder compares with half of the divisor.
enum class Half { Below, Equal, Above };

struct Scaled {
    uint64_t floor;  // floor(m * 2^e * 10^s); saturates at UINT64_MAX when too large
    bool exact;
    Half half;
};

inline Half halfOf128(u128 rem, int shift) {
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rem == half) return Half::Equal;
    return rem < half ? Half::Below : Half::Above;
}

// floor and rounding class of m * 2^e * 10^s, computed exactly.
Scaled scaleExact(uint64_t m, int e, int s) {
    static constexpr uint64_t kPow5[28] = {1ull,
                                           5ull,
                                           25ull,
                                           125ull,
                                           625ull,
                                           3125ull,
                                           15625ull,
                                           78125ull,
                                           390625ull,
                                           1953125ull,
                                           9765625ull,
                                           48828125ull,
                                           244140625ull,
                                           1220703125ull,
                                           6103515625ull,
                                           30517578125ull,
                                           152587890625ull,
                                           762939453125ull,
                                           3814697265625ull,
                                           19073486328125ull,
                                           95367431640625ull,
                                           476837158203125ull,
                                           2384185791015625ull,
                                           11920928955078125ull,
                                           59604644775390625ull,
                                           298023223876953125ull,
                                           1490116119384765625ull,
                                           7450580596923828125ull};
    const int b = e + s;
    if (s >= 0 && s <= 27 && b > -128 && b < 64) {
        // Fast path for everyday magnitudes: m * 5^s fits in 128 bits.
        const u128 num = static_cast<u128>(m) * kPow5[s];
        if (b >= 0) {
            if (b > 0 && (num >> (128 - b)) != 0) return {UINT64_MAX, true, Half::Below};
            const u128 v = num << b;
            if (v > UINT64_MAX) return {UINT64_MAX, true, Half::Below};
            return {static_cast<uint64_t>(v), true, Half::Below};
        }
        const int sh = -b;
        const u128 q = num >> sh;
        const u128 rem = num & ((static_cast<u128>(1) << sh) - 1);
        if (q > UINT64_MAX) return {UINT64_MAX, true, Half::Below};
        return {static_cast<uint64_t>(q), rem == 0, rem == 0 ? Half::Below : halfOf128(rem, sh)};
    }
    // General path: num / den with num = m * 5^max(s,0) * 2^max(b,0) and
    // den = 5^max(-s,0) * 2^max(-b,0).
    BigUInt num(m);
    BigUInt den(1);
    if (s >= 0) {
        num.mulPow5(s);
    } else {
        den.mulPow5(-s);
    }
    if (b >= 0) {
        num.shiftLeft(b);
    } else {
        den.shiftLeft(-b);
    }
    // Long division, one quotient bit at a time; the quotient is known to be small.
    uint64_t q = 0;
    BigUInt rem = num;
    for (int bit = 63; bit >= 0; --bit) {
        BigUInt shifted = den;
        shifted.shiftLeft(bit);
        if (BigUInt::compare(rem, shifted) >= 0) {
            if (bit == 63 && (q >> 63)) return {UINT64_MAX, true, Half::Below};
            rem.subtract(shifted);
            q |= uint64_t{1} << bit;
        }
    }
    if (BigUInt::compare(rem, den) >= 0) return {UINT64_MAX, true, Half::Below};
    if (rem.isZero()) return {q, true, Half::Below};
    BigUInt twice = rem;
    twice.shiftLeft(1);
    const int c = BigUInt::compare(twice, den);
    return {q, false, c < 0 ? Half::Below : (c == 0 ? Half::Equal : Half::Above)};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t kPow10_17 = 100000000000000000ull;
constexpr uint64_t kPow10_18 = 1000000000000000000ull;
constexpr uint64_t kPow10_14 = 100000000000000ull;
constexpr uint64_t kPow10_15 = 1000000000000000ull;

// The magnitude as 18 significant digits N (10^17 <= N < 10^18) and the decimal exponent
// E of its first digit, N rounded to nearest with ties to even.
void expand18(Extended magnitude, uint64_t& digits, int& E) {
    // magnitude = m * 2^e exactly, read straight from the 80-bit format.
    const ExtendedBits bits = extendedBits(magnitude);
    const uint64_t m = bits.significand;
    const uint16_t se = bits.signExp;
    const int biased = se & 0x7FFF;
    const int e = (biased == 0 ? 1 : biased) - 16383 - 63;
    const int bitLength = 64 - __builtin_clzll(m);
    // 2^(bitLength-1+e) <= magnitude < 2^(bitLength+e); 78913 / 2^18 is just below log10(2),
    // so the estimate is right or one too low, and the loop corrects it exactly.
    const int binExp = bitLength + e;
    const int64_t scaled = static_cast<int64_t>(binExp - 1) * 78913;
    E = static_cast<int>(scaled >= 0 ? scaled >> 18 : -((-scaled + (1 << 18) - 1) >> 18)) + 1;
    Scaled sc{};
    for (int guard = 0; guard < 8; ++guard) {
        sc = scaleExact(m, e, 18 - E);
        if (sc.floor >= kPow10_18) {
            ++E;
        } else if (sc.floor < kPow10_17) {
            --E;
        } else {
            break;
        }
    }
    uint64_t n = sc.floor;
    if (sc.half == Half::Above || (sc.half == Half::Equal && (n & 1))) ++n;
    if (n == kPow10_18) {
        n = kPow10_17;
        ++E;
    }
    digits = n;
}

}  // namespace

std::size_t FloatToStr(Extended value, char* out, const TFormatSettings& fs) {
    char* p = out;
    if (isnan(value)) {
        std::memcpy(out, "NAN", 3);
        return 3;
    }
    if (isinf(value)) {
        if (value < 0) *p++ = '-';
        std::memcpy(p, "INF", 3);
        return static_cast<std::size_t>(p - out) + 3;
    }
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    const bool negative = signbit(value);
    uint64_t n18 = 0;
    int E = 0;
    expand18(negative ? -value : value, n18, E);

    // Cut to 15 digits: round up when the 16th digit is 5 or more.
    uint64_t n15 = n18 / 1000;
    if (n18 % 1000 >= 500) ++n15;
    if (n15 == kPow10_15) {
        n15 = kPow10_14;
        ++E;
    }
    // Drop trailing zeros on the integer first: shown results usually have few digits.
    int count = 15;
    if (n15 % 100000000 == 0) {
        n15 /= 100000000;
        count -= 8;
    }
    if (n15 % 10000 == 0) {
        n15 /= 10000;
        count -= 4;
    }
    if (n15 % 100 == 0) {
        n15 /= 100;
        count -= 2;
    }
    if (n15 % 10 == 0) {
        n15 /= 10;
        count -= 1;
    }
    char digits[16];
    for (int i = count - 1; i >= 0;) {
        if (i >= 1) {
            const auto two = static_cast<unsigned>(n15 % 100);
            n15 /= 100;
            digits[i] = kDigitPairs[2 * two + 1];
            digits[i - 1] = kDigitPairs[2 * two];
            i -= 2;
        } else {
            digits[0] = static_cast<char>('0' + n15);
            i -= 1;
        }
    }

    if (negative) *p++ = '-';
    const std::string_view sep = fs.separator();
    auto putSep = [&] {
        std::memcpy(p, sep.data(), sep.size());
        p += sep.size();
    };
    if (E > 15 || E < -3) {
        *p++ = digits[0];
        if (count > 1) {
            putSep();
            std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
            p += count - 1;
        }
        *p++ = 'E';
        int x = E - 1;
        if (x < 0) {
            *p++ = '-';
            x = -x;
        }
        char buf[8];
        int len = 0;
        do {
            buf[len++] = static_cast<char>('0' + x % 10);
            x /= 10;
        } while (x > 0);
        while (len > 0) *p++ = buf[--len];
    } else if (E > 0) {
        for (int i = 0; i < E; ++i) *p++ = i < count ? digits[i] : '0';
        if (count > E) {
            putSep();
            std::memcpy(p, digits + E, static_cast<std::size_t>(count - E));
            p += count - E;
        }
    } else {
        *p++ = '0';
        putSep();
        for (int i = 0; i < -E; ++i) *p++ = '0';
        std::memcpy(p, digits, static_cast<std::size_t>(count));
        p += count;
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t FloatToStrRounded3(double rounded, Extended thousandths, char* out,
                               const TFormatSettings& fs) {
    // Below 10^15 thousandths (10^12 in value) n/1000 has at most 15 significant digits,
    // and the stored double lies within 1.2e-16 of it relatively: far less than half a
    // unit in the 15th digit, so the general writing gives exactly n/1000's digits.
    if (!(thousandths > -kPow10Low[15] && thousandths < kPow10Low[15])) return FloatToStr(rounded, out, fs);
    if (thousandths == 0) {
        out[0] = '0';
        return 1;
    }
    const bool negative = thousandths < 0;
    auto n = static_cast<uint64_t>(negative ? -thousandths : thousandths);
    int decimals = 3;
    while (decimals > 0 && n % 10 == 0) {
        n /= 10;
        --decimals;
    }
    char digits[24];
    int count = 0;
    for (uint64_t v = n; v != 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
    while (count <= decimals) digits[count++] = '0';  // a leading "0" before the separator
    char* p = out;
    if (negative) *p++ = '-';
    for (int i = count - 1; i >= decimals; --i) *p++ = digits[i];
    if (decimals > 0) {
        const std::string_view sep = fs.separator();
        std::memcpy(p, sep.data(), sep.size());
        p += sep.size();
        for (int i = decimals - 1; i >= 0; --i) *p++ = digits[i];
    }
    return static_cast<std::size_t>(p - out);
}

std::string FloatToStr(Extended value, const TFormatSettings& fs) {
    char buf[kFloatTextMax];
    return std::string(buf, FloatToStr(value, buf, fs));
}

}  // namespace xtal

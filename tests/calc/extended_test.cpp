// The software extended format against the x87 unit, bit for bit: every operation the core
// uses, on random operands from a fixed seed and on tables of edge values.
#include "extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fp_env.h"
#include "pow10.h"

namespace xtal {
namespace {

using Soft = SoftExtended;

// Builds the x87 memory layout by hand: the significand in the first 8 bytes, sign and exponent in
// the next 2. Copying bytes involves no arithmetic, so NaN payloads and the sign of zero arrive
// unchanged.
long double hard(Soft x) {
    const ExtendedBits b = x.bits();
    long double r = 0;
    std::memcpy(&r, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + 8, &b.signExp, 2);
    return r;
}

// Bit 15 of se is the sign and the low 15 bits are the biased exponent. The integer bit is
// explicit in m, so the caller must set it to suit the exponent.
Soft soft(uint16_t se, uint64_t m) {
    return Soft::fromBits(se, m);
}

// Failures print bit patterns because decimal text would hide NaN payloads and differences in the
// last bit. The longest result is 4 + 1 + 16 characters and a NUL, which fits the buffer.
std::string hex(ExtendedBits b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X:%016" PRIX64, b.signExp, b.significand);
    return buf;
}
std::string hex(Soft x) {
    return hex(x.bits());
}
std::string hex(double d) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIX64, std::bit_cast<uint64_t>(d));
    return buf;
}

// The explicit integer bit, bit 63 of the significand. With exponent field e, a normal value is m
// * 2^(e - kBias - 63), so soft(kBias, kInt) is 1.
constexpr uint64_t kInt = 0x8000000000000000ull;
constexpr uint16_t kBias = 16383;

// Operands of every kind: canonical encodings only (the integer bit set exactly when the
// exponent is not zero), as the x87 unit itself produces them.
class Operands {
public:
    // Draws a kind first, then an exponent that suits it. Of 16 picks, 5 span the finite range, 5
    // stay near 1, 2 are near the denormals, 1 near overflow, 1 is special and 2 have short
    // significands. All draws come from one generator, so adding or removing a call changes every
    // later operand.
    Soft next() {
        const uint64_t pick = rng_() % 16;
        const auto sign = static_cast<uint16_t>((rng_() & 1) << 15);
        uint64_t m = rng_();
        int e = 0;
        if (pick < 5) {
            e = static_cast<int>(rng_() % 0x7FFF);  // the whole finite range
        } else if (pick < 10) {
            // Unbiased exponents run from -80 to 79, so a product or quotient of two such values
            // is far from both ends of the range.
            e = kBias - 80 + static_cast<int>(rng_() % 160);  // where results stay normal
        } else if (pick < 12) {
            e = static_cast<int>(rng_() % 80);  // around the denormals
        } else if (pick < 13) {
            e = 0x7FFE - static_cast<int>(rng_() % 80);  // around the overflow
        } else if (pick < 14) {
            const uint64_t kind = rng_() % 4;  // zeros, infinities, NaNs
            if (kind == 0) return soft(sign, 0);
            if (kind == 1) return soft(sign | 0x7FFF, kInt);
            // The shift moves a random bit into bit 62, the quiet bit, so kind 3 gives quiet or
            // signaling NaNs by chance, while kind 2 sets that bit itself.
            m = kInt | (m >> 1);
            // With exponent 0x7FFF, a significand of kInt alone means infinity; a NaN needs at
            // least one fraction bit.
            if (m == kInt) m |= 1;
            if (kind == 2) m |= 0x4000000000000000ull;  // quiet
            if ((m << 1) == 0 || (kind == 3 && (m & 0x3FFFFFFFFFFFFFFFull) == 0)) m |= 1;
            return soft(sign | 0x7FFF, m);
        } else {
            e = kBias - 70 + static_cast<int>(rng_() % 140);
            // Few significant bits: exact results and exact ties are frequent.
            m &= ~uint64_t{0} << (40 + rng_() % 24);
        }
        // Makes the integer bit agree with the exponent. Without this step the draw could be an
        // encoding the x87 rejects as invalid or never produces itself, and the comparison would
        // test the wrong thing.
        if (e == 0)
            m &= ~kInt;
        else
            m |= kInt;
        return soft(static_cast<uint16_t>(sign | e), m);
    }

    // A value close to x: the same or a neighbouring exponent, a few low bits changed.
    Soft near(Soft x) {
        ExtendedBits b = x.bits();
        int e = b.signExp & 0x7FFF;
        // Infinities and NaNs have no neighbouring exponent to move to, so a fresh operand is
        // drawn instead.
        if (e == 0x7FFF) return next();
        e += static_cast<int>(rng_() % 3) - 1;
        if (e < 0) e = 0;
        if (e > 0x7FFE) e = 0x7FFE;
        // A right shift by s leaves only the low 64 - s bits to flip, so the change ranges from
        // one low bit to the whole significand.
        uint64_t m = b.significand ^ (rng_() >> (rng_() % 64));
        // Half of the time the change is a step of -2 to 2 units instead. It may cross a power of
        // two: kInt - 1 loses the integer bit, and setting it again below gives the all-ones
        // significand.
        if (rng_() & 1) m = b.significand + (rng_() % 5) - 2;
        if (e == 0)
            m &= ~kInt;
        else
            m |= kInt;
        // One time in four the sign is flipped. Nearly equal operands then cancel in an addition
        // as well as in a subtraction.
        const uint16_t sign = (rng_() & 3) == 0 ? (b.signExp ^ 0x8000) & 0x8000 : b.signExp & 0x8000;
        return soft(static_cast<uint16_t>(sign | e), m);
    }

    // Takes from the same sequence as next() and near(), so each call also shifts the operands
    // that follow.
    uint64_t raw() { return rng_(); }

private:
    // The seed is fixed and the standard defines this generator's output, so a mismatch comes back
    // at the same iteration in every run.
    std::mt19937_64 rng_{0x5EEDC0FFEEull};
};

// Edge values: zeros, the smallest and largest of each kind, values one unit apart, powers of
// two, NaNs of both kinds, and the double's edges.
std::vector<Soft> edgeValues() {
    std::vector<Soft> v;
    // Adds the value and its negative twin, which differs only in bit 15, so zeros, infinities and
    // NaNs come with both signs too.
    auto both = [&](uint16_t se, uint64_t m) {
        v.push_back(soft(se, m));
        v.push_back(soft(se | 0x8000, m));
    };
    both(0, 0);
    both(0, 1);                           // the smallest denormal
    both(0, 2);
    both(0, 3);
    both(0, 0x7FFFFFFFFFFFFFFFull);       // the largest denormal
    both(0, 0x4000000000000000ull);
    both(1, kInt);                        // the smallest normal
    both(1, kInt | 1);
    both(2, kInt);
    both(kBias, kInt);                    // 1
    both(kBias, kInt | 1);                // 1 + one unit
    both(kBias - 1, ~uint64_t{0});        // 1 - half a unit
    both(kBias, ~uint64_t{0});            // 2 - one unit
    both(kBias + 1, kInt | (kInt >> 1));  // 3
    both(kBias - 64, kInt);               // 2^-64: half a unit of 1
    both(kBias - 63, kInt);
    both(kBias + 63, kInt);               // 2^63
    both(kBias + 63, ~uint64_t{0});       // 2^64 - 1
    both(0x7FFE, ~uint64_t{0});           // the largest finite
    both(0x7FFE, kInt);
    both(0x7FFD, ~uint64_t{0});
    both(0x7FFF, kInt);                   // infinity
    both(0x7FFF, 0xC000000000000000ull);  // quiet NaN (the negative one is the default NaN)
    both(0x7FFF, 0xC000000000000001ull);
    both(0x7FFF, 0xE000000000000000ull);
    both(0x7FFF, 0x8000000000000001ull);  // signaling NaNs
    both(0x7FFF, 0xA000000000000000ull);
    // A double has 53 significant bits, so these values have their low 11 significand bits clear.
    // DBL_TRUE_MIN is denormal as a double but normal in the extended format.
    for (double d : {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.1, 1.0 / 3, 1e300, 1e-300})
        for (double s : {d, -d}) v.push_back(Soft(s));
    return v;
}

// Operation names and their two implementations, for reporting.
struct BinaryOp {
    const char* name;
    Soft (*soft)(Soft, Soft);
    long double (*hard)(long double, long double);
};

// Lambdas without captures convert to the plain function pointers of BinaryOp. The name is also a
// key: PairChecker skips the row called "fmod" when asked to, so renaming it would run the slow
// operation on every pair.
const BinaryOp kBinaryOps[] = {
    {"+", [](Soft a, Soft b) { return a + b; }, [](long double a, long double b) { return a + b; }},
    {"-", [](Soft a, Soft b) { return a - b; }, [](long double a, long double b) { return a - b; }},
    {"*", [](Soft a, Soft b) { return a * b; }, [](long double a, long double b) { return a * b; }},
    {"/", [](Soft a, Soft b) { return a / b; }, [](long double a, long double b) { return a / b; }},
    {"fmod", [](Soft a, Soft b) { return fmod(a, b); },
     [](long double a, long double b) { return std::fmod(a, b); }},
};

// Comparisons as a bit mask of ==, !=, <, <=, >, >=.
int compareMask(Soft a, Soft b) {
    // Equal operands give 1 + 8 + 32 = 41, a smaller first operand gives 2 + 4 + 8 = 14, and a
    // pair with a NaN gives 2, as only != holds. The overload for long double must use the same
    // bit order, since the two masks are compared as numbers.
    return (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5;
}
int compareMask(long double a, long double b) {
    return (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5;
}

// Checks one pair in every binary operation; false after a mismatch was reported.
class PairChecker {
public:
    // Runs the operations and then the comparisons, counting each mismatch. The result stays true
    // until kMaxReported mismatches have been counted, so one bad pair does not end a random run.
    bool check(Soft a, Soft b, bool withFmod) {
        for (const BinaryOp& op : kBinaryOps) {
            if (!withFmod && std::string_view(op.name) == "fmod") continue;
            const ExtendedBits got = op.soft(a, b).bits();
            const ExtendedBits want = extendedBits(op.hard(hard(a), hard(b)));
            // Compares bits, not values: as numbers, +0 and -0 would be equal and a NaN would
            // differ even from itself.
            if (got != want) fail(std::string(op.name), a, b, hex(got), hex(want));
        }
        const int got = compareMask(a, b);
        const int want = compareMask(hard(a), hard(b));
        if (got != want) fail("compare", a, b, std::to_string(got), std::to_string(want));
        return failures_ < kMaxReported;
    }
    int failures() const { return failures_; }

private:
    static constexpr int kMaxReported = 20;
    void fail(const std::string& op, Soft a, Soft b, const std::string& got,
              const std::string& want) {
        // The count goes on past the limit while the messages stop, so failures() can return more
        // than 20.
        if (++failures_ <= kMaxReported)
            ADD_FAILURE() << hex(a) << " " << op << " " << hex(b) << ": software " << got
                          << ", x87 " << want;
    }
    int failures_ = 0;
};

TEST(SoftExtended, BinaryOperationsMatchTheX87OnRandomOperands) {
    // Declared first and alive until the test returns, so every x87 computation below runs within
    // it.
    const X87Scope scope;
    Operands gen;
    PairChecker checker;
    for (int i = 0; i < 3000000; ++i) {
        const Soft a = gen.next();
        // Odd rounds pair neighbours, which brings out cancellation and close comparisons. fmod
        // runs when i is a multiple of 16, which is even, so here it gets independently drawn
        // pairs, 187500 of them.
        const Soft b = (i & 1) ? gen.near(a) : gen.next();
        // fmod's exact long division is slow for far-apart exponents; a share of pairs does.
        if (!checker.check(a, b, i % 16 == 0)) break;
    }
    EXPECT_EQ(checker.failures(), 0);
}

TEST(SoftExtended, BinaryOperationsMatchTheX87OnEdgeValues) {
    const X87Scope scope;
    const std::vector<Soft> edges = edgeValues();
    PairChecker checker;
    // Takes every ordered pair, 68 * 68 = 4624, because subtraction, division and fmod depend on
    // the order. The result of check is ignored, so all mismatches are counted even after the
    // messages stop.
    for (const Soft a : edges)
        for (const Soft b : edges) checker.check(a, b, true);
    EXPECT_EQ(checker.failures(), 0);
}

TEST(SoftExtended, RoundsTiesToEvenAndDenormalsOnce) {
    const X87Scope scope;
    struct Case {
        const char* what;
        Soft a;
        char op;
        Soft b;
        ExtendedBits want;  // worked out by hand; the x87 must agree too
    };
    const Soft one = soft(kBias, kInt);
    const Soft halfUnit = soft(kBias - 64, kInt);  // half a unit in the last place of 1
    const Soft onePlus = soft(kBias, kInt | 1);
    const Soft largest = soft(0x7FFE, ~uint64_t{0});
    const Soft minNormal = soft(1, kInt);
    const Soft trueMin = soft(0, 1);
    // One unit of 1 is 2^-63, so adding 2^-64 is an exact tie that goes to the even significand:
    // kInt stays, while kInt | 1 becomes kInt | 2. (2^32+1)^2 is 2^64 + 2^33 + 1, where one unit
    // is 2, so the final 1 is a tie and is dropped. The largest value has an odd significand, so
    // its tie goes up and overflows. Below the normal range the unit is the smallest denormal:
    // half of it ties to 0, and one and a half to 2.
    const Case cases[] = {
        {"tie at the 64th bit, even stays", one, '+', halfUnit, {kBias, kInt}},
        {"tie at the 64th bit, odd goes up", onePlus, '+', halfUnit, {kBias, kInt | 2}},
        {"tie below 1 in subtraction", one, '-', soft(kBias - 65, kInt), {kBias, kInt}},
        {"just over the tie", one, '+', soft(kBias - 64, kInt | 1), {kBias, kInt | 1}},
        {"(2^32+1)^2 needs 65 bits: tie to even", soft(kBias + 32, kInt | (kInt >> 32)), '*',
         soft(kBias + 32, kInt | (kInt >> 32)), {kBias + 64, kInt | (kInt >> 31)}},
        {"the largest plus half a unit overflows", largest, '+', soft(0x7FFE - 64, kInt),
         {0x7FFF, kInt}},
        {"the largest times 2 overflows", largest, '*', Soft(2), {0x7FFF, kInt}},
        {"the smallest normal halved is a denormal", minNormal, '/', Soft(2), {0, kInt >> 1}},
        {"the smallest denormal halved ties to zero", trueMin, '*', Soft(0.5), {0, 0}},
        {"three halves of it tie to two", trueMin, '*', Soft(1.5), {0, 2}},
        {"a denormal sum reaching the normal range", soft(0, 0x7FFFFFFFFFFFFFFFull), '+', trueMin,
         {1, kInt}},
        {"x - x is +0", onePlus, '-', onePlus, {0, 0}},
        {"-0 + -0 is -0", soft(0x8000, 0), '+', soft(0x8000, 0), {0x8000, 0}},
        {"-0 - +0 is -0", soft(0x8000, 0), '-', soft(0, 0), {0x8000, 0}},
        {"inf - inf is the default NaN", soft(0x7FFF, kInt), '-', soft(0x7FFF, kInt),
         {0xFFFF, 0xC000000000000000ull}},
        {"0 / 0 is the default NaN", soft(0, 0), '/', soft(0, 0), {0xFFFF, 0xC000000000000000ull}},
        {"-1 / +0 is -inf", -one, '/', soft(0, 0), {0xFFFF, kInt}},
        {"a signaling NaN comes out quiet", one, '*', soft(0x7FFF, 0x8000000000000005ull),
         {0x7FFF, 0xC000000000000005ull}},
        {"a quiet NaN before a signaling one", soft(0x7FFF, 0xA000000000000000ull), '+',
         soft(0xFFFF, 0xC000000000000001ull), {0xFFFF, 0xC000000000000001ull}},
        {"of two quiet NaNs the larger significand", soft(0x7FFF, 0xC000000000000001ull), '+',
         soft(0xFFFF, 0xC000000000000002ull), {0xFFFF, 0xC000000000000002ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Soft got;
        long double want = 0;
        switch (c.op) {
            case '+': got = c.a + c.b; want = hard(c.a) + hard(c.b); break;
            case '-': got = c.a - c.b; want = hard(c.a) - hard(c.b); break;
            case '*': got = c.a * c.b; want = hard(c.a) * hard(c.b); break;
            // The table uses four operators, so this branch is division; a row with a new operator
            // would be divided unless it gets its own case.
            default: got = c.a / c.b; want = hard(c.a) / hard(c.b); break;
        }
        // Software and x87 are each held against the value worked out by hand, so the output shows
        // which of them differs, or that the expected value itself is wrong.
        EXPECT_EQ(hex(got), hex(c.want));
        EXPECT_EQ(hex(extendedBits(want)), hex(c.want));
    }
}

TEST(SoftExtended, ConversionsFromDoubleAndIntegersMatchTheX87) {
    const X87Scope scope;
    Operands gen;
    int failures = 0;
    auto check = [&](const char* what, const std::string& operand, Soft got, long double want) {
        // The && raises the count only on a mismatch, and the limit of 20 holds back messages, not
        // counting. The captured counter is shared by all conversions in this test.
        if (got.bits() != extendedBits(want) && ++failures <= 20)
            ADD_FAILURE() << what << " " << operand << ": software " << hex(got) << ", x87 "
                          << hex(extendedBits(want));
    };
    // A signaling NaN is in the list because the x87 turns it into a quiet one when it converts a
    // double, and the software must return the same bits.
    const double edges[] = {0.0, -0.0, DBL_TRUE_MIN, DBL_MIN, DBL_MAX, -DBL_MAX, 1.0, 0.1,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::signaling_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (double d : edges) check("from double", hex(d), Soft(d), static_cast<long double>(d));
    const float f = 0.1f;
    check("from float", hex(static_cast<double>(f)), Soft(f), static_cast<long double>(f));
    for (int i = 0; i < 500000; ++i) {
        const uint64_t r = gen.raw();
        // Random bits read as a double spread evenly over its 2048 exponent fields, so about one
        // draw in 2048 is an infinity or NaN, and as many are denormals.
        const double d = std::bit_cast<double>(r);
        check("from double", hex(d), Soft(d), static_cast<long double>(d));
        // Without the shift nearly all values would use the top few bits; r % 64 spreads them over
        // all lengths.
        const auto s = static_cast<int64_t>(r >> (r % 64));
        // An odd r is shifted by at least 1, so s is not negative here and -s cannot overflow.
        const auto n = (r & 1) ? -s : s;
        check("from int64", std::to_string(n), Soft(n), static_cast<long double>(n));
        const uint64_t u = r >> (r % 61);
        check("from uint64", std::to_string(u), Soft(u), static_cast<long double>(u));
    }
    // The minimum, -2^63, has a magnitude that int64_t cannot hold, so a conversion that simply
    // negates its argument would fail on it.
    for (int64_t n : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                      int64_t{0}, int64_t{-1}})
        check("from int64", std::to_string(n), Soft(n), static_cast<long double>(n));
    // 2^64 - 1 fills all 64 significand bits, so it must convert without rounding.
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    check("from uint64", std::to_string(top), Soft(top), static_cast<long double>(top));
    EXPECT_EQ(failures, 0);
}

// Extended values at double's edges: either side of its overflow and denormal thresholds.
std::vector<Soft> doubleEdgeValues() {
    std::vector<Soft> v;
    const Soft maxD(DBL_MAX);
    // One unit of DBL_MAX is 2^(1023 - 52). Adding half of it is exact in the extended format and
    // makes a tie; the last bit of DBL_MAX is odd, so the conversion to double goes to infinity.
    const Soft halfUlpMax = soft(kBias + 1023 - 53, kInt);  // half a unit of DBL_MAX
    const Soft trueMin(DBL_TRUE_MIN);
    const Soft hundredth = soft(kBias - 1074 - 7, kInt);  // 1/128 of the smallest denormal
    // In units of the smallest denormal, 0.5 ties to 0, 1.5 and 2.5 both tie to 2, and 0.5 plus
    // 1/128 rounds up to 1. The NaN payload 0x123 lies below bit 11 and has no place in a double,
    // while 0x800 is the lowest bit that is kept.
    for (const Soft x : {maxD, maxD + halfUlpMax, maxD + halfUlpMax - soft(kBias + 1023 - 100, kInt),
                         maxD + halfUlpMax + halfUlpMax, Soft(DBL_MIN), Soft(DBL_MIN) - trueMin,
                         Soft(DBL_MIN) - trueMin * Soft(0.5), trueMin, trueMin * Soft(0.5),
                         trueMin * Soft(0.5) + hundredth, trueMin * Soft(1.5),
                         trueMin * Soft(2.5), hundredth, soft(0, 1), soft(0x7FFE, ~uint64_t{0}),
                         soft(0x7FFF, kInt), soft(0x7FFF, 0xC000000000000123ull),
                         soft(0x7FFF, 0x8000000000000800ull), soft(0, 0)}) {
        v.push_back(x);
        v.push_back(-x);
    }
    return v;
}

TEST(SoftExtended, ConversionToDoubleMatchesTheX87) {
    const X87Scope scope;
    Operands gen;
    std::vector<Soft> values = doubleEdgeValues();
    for (int i = 0; i < 1000000; ++i) {
        Soft x = gen.next();
        // Most draws land in double's range, a share at its denormal and overflow edges.
        ExtendedBits b = x.bits();
        const int pick = i % 8;
        // Only normal finite draws get a new exponent. A zero or denormal has no integer bit, and
        // a NaN or infinity would lose its meaning, so those pass through as drawn.
        if (pick < 5 && (b.signExp & 0x7FFF) != 0x7FFF && (b.signExp & 0x7FFF) != 0) {
            const int e = kBias - 1000 + static_cast<int>(gen.raw() % 2000);
            x = soft(static_cast<uint16_t>((b.signExp & 0x8000) | e), b.significand);
        } else if (pick < 7 && (b.signExp & 0x7FFF) != 0x7FFF && (b.signExp & 0x7FFF) != 0) {
            // Pick 5 gives exponents from -1082 to -1019, across the denormal doubles and below
            // half of the smallest; pick 6 gives 1020 to 1083, across the overflow limit at 1024.
            // Pick 7 keeps the original draw.
            const int e = (pick == 5 ? kBias - 1022 - 60 : kBias + 1020) + static_cast<int>(gen.raw() % 64);
            x = soft(static_cast<uint16_t>((b.signExp & 0x8000) | e), b.significand);
        }
        values.push_back(x);
    }
    int failures = 0;
    for (const Soft x : values) {
        const double got = static_cast<double>(x);
        const double want = static_cast<double>(hard(x));
        // Compared as bits so that the sign of a zero and the payload of a NaN count as well.
        if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want) && ++failures <= 20)
            ADD_FAILURE() << "to double " << hex(x) << ": software " << hex(got) << ", x87 "
                          << hex(want);
    }
    EXPECT_EQ(failures, 0);
}

TEST(SoftExtended, UnaryFunctionsMatchTheX87) {
    const X87Scope scope;
    Operands gen;
    std::vector<Soft> values = edgeValues();
    // Halves show the rounding rule: nearbyint takes 0.5 to 0, but 1.5 and 2.5 to 2. The last two
    // are 2^62 + 0.5 and 2^62 - 0.25, where the fraction sits in the lowest bits of the
    // significand.
    for (const Soft x : {Soft(0.5), Soft(1.5), Soft(2.5), Soft(-0.5), Soft(-2.5), Soft(0.49999),
                         Soft(-0.3), soft(kBias + 62, kInt | 1), soft(kBias + 61, ~uint64_t{0})}) {
        values.push_back(x);
        values.push_back(x + Soft(0.5));
    }
    for (int i = 0; i < 1000000; ++i) values.push_back(gen.next());
    int failures = 0;
    auto check = [&](const char* what, Soft x, ExtendedBits got, ExtendedBits want) {
        if (got != want && ++failures <= 20)
            ADD_FAILURE() << what << " " << hex(x) << ": software " << hex(got) << ", x87 "
                          << hex(want);
    };
    for (const Soft x : values) {
        const long double h = hard(x);
        check("-", x, (-x).bits(), extendedBits(-h));
        check("fabs", x, fabs(x).bits(), extendedBits(std::fabs(h)));
        check("floor", x, floor(x).bits(), extendedBits(std::floor(h)));
        check("nearbyint", x, nearbyint(x).bits(), extendedBits(std::nearbyint(h)));
        // Packs the four answers into one number: NaN 1, infinity 2, finite 4, sign 8. Negative
        // infinity gives 10 and -0 gives 12.
        const int gotClass = isnan(x) | isinf(x) << 1 | isfinite(x) << 2 | signbit(x) << 3;
        const int wantClass = std::isnan(h) | std::isinf(h) << 1 | std::isfinite(h) << 2 |
                              std::signbit(h) << 3;
        if (gotClass != wantClass && ++failures <= 20)
            ADD_FAILURE() << "class " << hex(x) << ": software " << gotClass << ", x87 "
                          << wantClass;
        // Truncation to an integer, where the C++ conversion is defined.
        if (std::isfinite(h) && std::fabs(h) < 9.2e18L) {
            // The bound 9.2e18 lies just under 2^63, about 9.223e18; beyond that range the
            // conversion is undefined in C++ and there would be nothing to compare with.
            const auto got = static_cast<int64_t>(x);
            const auto want = static_cast<int64_t>(h);
            if (got != want && ++failures <= 20)
                ADD_FAILURE() << "to int64 " << hex(x) << ": software " << got << ", x87 "
                              << want;
        }
        // Values between -1 and 0 truncate to 0, so they are allowed for the unsigned type too.
        // 1.8e19 lies just under 2^64, about 1.845e19.
        if (std::isfinite(h) && h > -1 && h < 1.8e19L) {
            const auto got = static_cast<uint64_t>(x);
            const auto want = static_cast<uint64_t>(h);
            if (got != want && ++failures <= 20)
                ADD_FAILURE() << "to uint64 " << hex(x) << ": software " << got << ", x87 "
                              << want;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The software path's powers of ten are bit patterns; the x87 path's are the compiler's
// literals. They must be the same values.
TEST(SoftExtended, PowersOfTenAreTheLiterals) {
    struct Table {
        const char* name;
        const Soft* soft;
        const long double* x87;
        int size;
    };
    // The pointers carry no array length, so each size is written here by hand and must follow any
    // change to its table.
    const Table tables[] = {
        {"low", pow10::kSoftLow, pow10::kX87Low, 32},
        {"mid", pow10::kSoftMid, pow10::kX87Mid, 16},
        {"high", pow10::kSoftHigh, pow10::kX87High, 10},
        {"negative", pow10::kSoftNeg, pow10::kX87Neg, 21},
    };
    for (const Table& t : tables) {
        for (int i = 0; i < t.size; ++i) {
            SCOPED_TRACE(std::string(t.name) + " " + std::to_string(i));
            EXPECT_EQ(hex(t.soft[i]), hex(extendedBits(t.x87[i])));
        }
    }
    // The exact ones are exact: 10^k for k <= 27 is an integer of at most 64 significant bits.
    Soft p = 1;
    // 10^k is 5^k * 2^k, and only 5^k needs significand bits: 5^27 is below 2^63, while 5^28
    // exceeds 2^64. Repeated multiplication by 10 is therefore exact up to 27 and checks the table
    // without relying on the literals.
    for (int k = 0; k <= 27; ++k, p *= 10) EXPECT_EQ(hex(pow10::kSoftLow[k]), hex(p)) << k;
}

}  // namespace
}  // namespace xtal

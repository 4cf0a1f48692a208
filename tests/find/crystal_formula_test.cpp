// Crystal formulas: the texts read and refused (with the words of each refusal) under both
// decimal separators, the text written back, the channel a crystal gives, and a radio's faults.
#include "crystal_formula.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace xtal {
namespace {

// Tests crystal formulas of the form N·x + K, where x is the crystal, N a whole multiplier and K a
// signed offset. readFormula turns a text into a multiplier and an offset or throws FormulaError
// with the full reason, formulaText writes the formula back, and formulaOutput applies it to a
// crystal. Reading and writing take the same separator settings, and a formula must survive the
// trip through its own text unchanged. radioFault then judges a whole radio, returning the words
// of a fault or nothing.
TFormatSettings separator(char32_t c) {
    TFormatSettings fs;
    fs.setDecimalSeparator(c);
    return fs;
}

const TFormatSettings kDot = separator(U'.');
const TFormatSettings kComma = separator(U',');

// Hint that ends the refusals about the shape of the text: empty, no x, a second x, or parts out
// of place. Refusals of a multiplier out of range or a bad offset go without it, since they
// already name the wrong part.
constexpr const char* kHow = "; write it as N·x + K, such as 9x + 10.7";

TEST(CrystalFormula, TextsRead) {
    struct Case {
        const char* text;
        char32_t sep;
        int multiplier;
        double offset;
    };
    // The multiplier may stand on either side of x, joined by *, ·, × or nothing, and counts as 1
    // when absent. A leading "f =" and one leading plus are allowed, as are blanks and tabs
    // between the parts. The offset takes the chosen separator and an exponent, so 455e-3 gives
    // 0.455.
    const Case cases[] = {
        {"12x", U'.', 12, 0},
        {"9x + 10.7", U'.', 9, 10.7},
        {"9 x+10.7", U'.', 9, 10.7},
        {"2x - 21.4", U'.', 2, -21.4},
        {"2x - 21,4", U',', 2, -21.4},
        {"9x + 10,7", U',', 9, 10.7},
        {"9x + 10٫7", U'٫', 9, 10.7},  // a separator of two bytes
        {"x*36+0", U'.', 36, 0},
        {" x * 36 + 0 ", U'.', 36, 0},
        {"x*36-0", U'.', 36, 0},
        {"36·x", U'.', 36, 0},
        {"12 × x", U'.', 12, 0},
        {"x·3 + 11.6", U'.', 3, 11.6},
        {"x36", U'.', 36, 0},
        {"x", U'.', 1, 0},
        {"X", U'.', 1, 0},
        {"24X + 21.4", U'.', 24, 21.4},
        {"f = 12x", U'.', 12, 0},
        {"f=9x+10.7", U'.', 9, 10.7},
        {"F = 2x + 11.6", U'.', 2, 11.6},
        {"\t3x\t+\t455e-3", U'.', 3, 0.455},
        {"2x − 10.7", U'.', 2, -10.7},  // the minus sign pasted from a manual
        {"999x", U'.', 999, 0},
        {"+9x + 10.7", U'.', 9, 10.7},
        {"f = + x", U'.', 1, 0},
        {"001x", U'.', 1, 0},
        {"1x + 0.1", U'.', 1, 0.1},
        {"12x + 10.700000000000001", U'.', 12, 10.7},  // kept as it is written back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CrystalFormula f = readFormula(c.text, separator(c.sep));
        EXPECT_EQ(f.multiplier, c.multiplier);
        // An exact comparison, which matters for 10.700000000000001. The double nearest to that
        // text is not the one nearest to 10.7, but written with 15 digits it becomes 10.7, and
        // that is the value the reader must keep.
        EXPECT_EQ(f.offset, c.offset);
        // -0.0 == 0 holds, so the comparison above would miss a negative zero from "x*36-0"; the
        // sign bit has to be looked at separately.
        EXPECT_FALSE(std::signbit(f.offset) && f.offset == 0) << "no negative zero";
    }
}

TEST(CrystalFormula, TextsRefusedWithTheReason) {
    struct Case {
        const char* text;
        char32_t sep;
        std::string message;
    };
    // Opens with the quote that closes the offset, so a case only has to supply the text up to the
    // end of its bad number.
    const std::string dotTail = "' is not a number (the decimal separator is '.')";
    // The most specific reason wins: "9*" is told that it has no x, not merely that its shape is
    // wrong. A multiplier too long for an int, such as twenty digits, still gets the range
    // message. The offset must follow the x term and carry one sign, so "10.7 + 9x" and "9x +
    // -10.7" fail on shape, while "9x + 1.0.7" has the right shape and fails on the number.
    const Case cases[] = {
        {"", U'.', "'' is not a crystal formula: it is empty" + std::string(kHow)},
        {"   ", U'.', "'   ' is not a crystal formula: it is empty" + std::string(kHow)},
        {"12", U'.', "'12' is not a crystal formula: it has no x, the crystal" + std::string(kHow)},
        {"12 + 10.7", U'.',
         "'12 + 10.7' is not a crystal formula: it has no x, the crystal" + std::string(kHow)},
        {"9x + x", U'.', "'9x + x' is not a crystal formula: it has x more than once" +
                             std::string(kHow)},
        {"0x", U'.', "'0x' is not a crystal formula: the multiplier must be a whole number from 1 "
                     "to 999"},
        {"1.5x", U'.', "'1.5x' is not a crystal formula: the multiplier must be a whole number "
                       "from 1 to 999"},
        {"1,5x", U',', "'1,5x' is not a crystal formula: the multiplier must be a whole number "
                       "from 1 to 999"},
        {"1000x", U'.', "'1000x' is not a crystal formula: the multiplier must be a whole number "
                        "from 1 to 999"},
        {"x*99999999999999999999", U'.',
         "'x*99999999999999999999' is not a crystal formula: the multiplier must be a whole "
         "number from 1 to 999"},
        {"9x + 10.7", U',',
         "'9x + 10.7' is not a crystal formula: the offset '10.7' is not a number (the decimal "
         "separator is ',')"},
        {"9x + 10.7", U'٫',
         "'9x + 10.7' is not a crystal formula: the offset '10.7' is not a number (the decimal "
         "separator is '٫')"},
        {"2x - 21,4", U'.', "'2x - 21,4' is not a crystal formula: the offset '21,4" + dotTail},
        {"9x + 1.0.7", U'.', "'9x + 1.0.7' is not a crystal formula: the offset '1.0.7" + dotTail},
        {"9x + 1e400", U'.',
         "'9x + 1e400' is not a crystal formula: the offset '1e400' is too large"},
        {"9x +", U'.', "'9x +' is not a crystal formula" + std::string(kHow)},
        {"9x -", U'.', "'9x -' is not a crystal formula" + std::string(kHow)},
        {"x*", U'.', "'x*' is not a crystal formula" + std::string(kHow)},
        {"9*", U'.', "'9*' is not a crystal formula: it has no x, the crystal" + std::string(kHow)},
        {"++9x", U'.', "'++9x' is not a crystal formula" + std::string(kHow)},
        {"9x + +10.7", U'.', "'9x + +10.7' is not a crystal formula" + std::string(kHow)},
        {"-9x", U'.', "'-9x' is not a crystal formula" + std::string(kHow)},
        {"9x + -10.7", U'.', "'9x + -10.7' is not a crystal formula" + std::string(kHow)},
        {"9x 10.7", U'.', "'9x 10.7' is not a crystal formula" + std::string(kHow)},
        {"10.7 + 9x", U'.', "'10.7 + 9x' is not a crystal formula" + std::string(kHow)},
        {"2x3", U'.', "'2x3' is not a crystal formula" + std::string(kHow)},
        {"9x + 10.7 MHz", U'.', "'9x + 10.7 MHz' is not a crystal formula" + std::string(kHow)},
        {"9x + 10.7 + 1", U'.', "'9x + 10.7 + 1' is not a crystal formula" + std::string(kHow)},
        {"f 12x", U'.', "'f 12x' is not a crystal formula" + std::string(kHow)},
        {"= 12x", U'.', "'= 12x' is not a crystal formula" + std::string(kHow)},
        {"9/x", U'.', "'9/x' is not a crystal formula" + std::string(kHow)},
        {"9·*x", U'.', "'9·*x' is not a crystal formula" + std::string(kHow)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readFormula(c.text, separator(c.sep));
            ADD_FAILURE() << "read";
        } catch (const FormulaError& e) {
            // The whole message is compared, so changing a word or the quoting of the input breaks
            // the case.
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// The text the program writes, and that it reads back to the same formula under either
// separator, offsets of every size included.
TEST(CrystalFormula, TextWrittenReadsBack) {
    struct Case {
        CrystalFormula formula;
        const char* dot;
        const char* comma;
    };
    // A multiplier of 1 and an offset of 0 are left out of the text. A negative offset is written
    // as a minus sign followed by its magnitude, giving "2x - 21.4" and not "2x + -21.4". The
    // offset 123456.789012345 uses the full 15 digits the writer gives.
    const Case cases[] = {
        {{12, 0}, "12x", "12x"},
        {{1, 0}, "x", "x"},
        {{9, 10.7}, "9x + 10.7", "9x + 10,7"},
        {{2, -21.4}, "2x - 21.4", "2x - 21,4"},
        {{3, 0.00001}, "3x + 1E-5", "3x + 1E-5"},
        {{999, 123456.789012345}, "999x + 123456.789012345", "999x + 123456,789012345"},
        {{4, -1e20}, "4x - 1E20", "4x - 1E20"},
        {{5, 0.1}, "5x + 0.1", "5x + 0,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        EXPECT_EQ(formulaText(c.formula, kDot), c.dot);
        EXPECT_EQ(formulaText(c.formula, kComma), c.comma);
        EXPECT_EQ(readFormula(formulaText(c.formula, kDot), kDot), c.formula);
        EXPECT_EQ(readFormula(formulaText(c.formula, kComma), kComma), c.formula);
    }
    // Whatever digits the offset was typed with, what is read is what is written back.
    for (const char* typed : {"7x + 21.400000000000002", "7x - 0.30000000000000004", "7x + 1e-300"}) {
        SCOPED_TRACE(typed);
        // Holds only if reading has already reduced the offset to 15 digits. Were
        // 21.400000000000002 kept as typed, it would be written as 21.4 and read back as a
        // different double, making the two formulas unequal.
        const CrystalFormula f = readFormula(typed, kDot);
        EXPECT_EQ(readFormula(formulaText(f, kDot), kDot), f);
    }
}

TEST(CrystalFormula, OutputOfACrystal) {
    struct Case {
        CrystalFormula formula;
        double crystal;
        double output;
    };
    const Case cases[] = {
        {{12, 0}, 12.0875, 145.05},
        {{9, 10.7}, 14.9, 144.8},
        {{2, -21.4}, 83.35, 145.3},
        {{24, 21.4}, 17.3, 436.6},
        {{1, 0}, 0.455, 0.455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formulaText(c.formula, kDot));
        // Summed in extended precision and rounded once: the double nearest N·x + K.
        const Extended exact = static_cast<Extended>(c.formula.multiplier) * c.crystal +
                                  static_cast<Extended>(c.formula.offset);
        // Two checks with different aims: this one demands the exact double after a single
        // rounding, and the next compares with the hand-worked value, such as 9 x 14.9 + 10.7 =
        // 144.8. That one needs a tolerance because 14.9 and 10.7 are not exact in binary.
        EXPECT_EQ(formulaOutput(c.formula, c.crystal), static_cast<double>(exact));
        EXPECT_NEAR(formulaOutput(c.formula, c.crystal), c.output, 1e-9);
    }
    // The product, about 499 times the largest double, overflows here, and the sum does in the
    // next line. Opposite extremes cancel to exactly 0 without an error.
    EXPECT_THROW(formulaOutput({999, 0}, DBL_MAX / 2), EOverflow);
    EXPECT_THROW(formulaOutput({1, DBL_MAX}, DBL_MAX), EOverflow);
    EXPECT_EQ(formulaOutput({1, -DBL_MAX}, DBL_MAX), 0);
}

TEST(CrystalFormula, RadioFaults) {
    const CrystalFormula tx{12, 0};
    // The sound starting point: a name and one formula, with no band and no pull set. Both of
    // those are optional.
    Radio fine;
    fine.name = "2 m mobile";
    fine.tx = tx;
    struct Case {
        const char* what;
        Radio radio;
        // Empty means the radio is sound.
        std::optional<std::string> fault;
    };
    // Takes a fresh copy of the sound radio for each case, so a fault set in one cannot leak into
    // the next.
    const auto with = [&](auto change) {
        Radio r = fine;
        change(r);
        return r;
    };
    // Comparisons with NaN are false, so a check written as lower >= upper or pull <= 0 would let
    // it through. The NaN cases require it to be refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A band needs both edges or neither, with the lower strictly below the upper, so 146 to 146
    // is refused. The pull must be above 0 and may reach 100000 itself, but 100000.5 is too much.
    // One formula is enough, whichever of the two it is.
    const Case cases[] = {
        {"fine", fine, std::nullopt},
        {"receiver only", with([](Radio& r) { r.tx.reset(), r.rx = CrystalFormula{9, 10.7}; }),
         std::nullopt},
        {"no name", with([](Radio& r) { r.name.clear(); }), "a radio needs a name"},
        {"no formula", with([](Radio& r) { r.tx.reset(); }),
         "a radio needs a transmitter or a receiver formula"},
        {"band", with([](Radio& r) { r.lower = 144, r.upper = 146; }), std::nullopt},
        {"band reversed", with([](Radio& r) { r.lower = 146, r.upper = 144; }),
         "the band's lower edge must lie below its upper edge"},
        {"band empty", with([](Radio& r) { r.lower = 146, r.upper = 146; }),
         "the band's lower edge must lie below its upper edge"},
        {"band NaN", with([&](Radio& r) { r.lower = nan, r.upper = 146; }),
         "the band's lower edge must lie below its upper edge"},
        {"band lower only", with([](Radio& r) { r.lower = 144; }),
         "the band needs both its lower and its upper edge"},
        {"pull 0", with([](Radio& r) { r.pullPpm = 0; }),
         "the pull must be a positive number of ppm up to 100000"},
        {"pull negative", with([](Radio& r) { r.pullPpm = -5; }),
         "the pull must be a positive number of ppm up to 100000"},
        {"pull NaN", with([&](Radio& r) { r.pullPpm = nan; }),
         "the pull must be a positive number of ppm up to 100000"},
        {"pull ceiling", with([](Radio& r) { r.pullPpm = 100000; }), std::nullopt},
        {"pull above", with([](Radio& r) { r.pullPpm = 100000.5; }),
         "the pull must be a positive number of ppm up to 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(radioFault(c.radio), c.fault);
    }
}

}  // namespace
}  // namespace xtal

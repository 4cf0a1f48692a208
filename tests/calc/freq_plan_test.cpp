// The frequency plan: results, band test, rounding order, errors and the row it appends.
#include "freq_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors.h"

namespace xtal {
namespace {

// Runs the frequency plan on text inputs and compares the five result fields as text, NA marking a
// field left out. calculateSingle also works on a results table, so its tests check both the
// returned fields and the row that was or was not appended, while calculatePlan gives back the
// fields alone. The number settings go into each call and govern both reading and writing. The
// table tests start from freshTable, because the cursor has to stand below the titles before the
// first append.
const std::string NA(kNotApplicable);

TFormatSettings dot() {
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    return fs;
}

// OpenUpStringGrid leaves the cursor RowCount at 0, which is the title row. Setting it to 1 makes
// the first append fill the row below the titles.
ResultsTable freshTable() {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    return t;
}

std::vector<std::string> rowOf(const ResultsTable& t, int32_t r) {
    std::vector<std::string> row;
    for (int c = 0; c < kColCount; ++c) row.emplace_back(t.cell(c, r));
    return row;
}

TEST(FrequencyPlan, EdgeTable) {
    struct Case {
        const char* crystal;
        const char* multiplier;
        int32_t comboNo;
        const char* lower;
        const char* upper;
        std::array<std::string, 5> fields;
    };
    // The fields are crystal times multiplier, then that product +10.7, -10.7, +21.4 and -21.4.
    // Mode 1 ignores the band; the other modes show a field only strictly between the edges. The
    // band test sees unrounded values: 35.83337 x 12 = 430.00044 passes and prints 430, while
    // exactly 430 is left out. For 430.0005, mode 1 rounds to 430 before subtracting 21.4 and
    // gives 408.6, but the band modes subtract first, reach 408.6005 and give 408.601.
    const Case cases[] = {
        {"36.83333", "12", -1, "430", "450", {"442", NA, "431.3", NA, NA}},
        {"36.83333", "12", 0, "430", "450", {"442", NA, "431.3", NA, NA}},
        {"36.83333", "12", 1, "430", "450", {"442", "452.7", "431.3", "463.4", "420.6"}},
        {"12.5", "12", -1, "430", "450", {NA, NA, NA, NA, NA}},
        {"12.5", "12", 1, "430", "450", {"150", "160.7", "139.3", "171.4", "128.6"}},
        {"35.83337", "12", -1, "430", "450", {"430", "440.7", NA, NA, NA}},
        {"430", "1", -1, "430", "450", {NA, "440.7", NA, NA, NA}},
        {"450", "1", -1, "430", "450", {NA, NA, "439.3", NA, NA}},
        {"36.83333", "12.5", -1, "430", "450", {NA, NA, "449.717", NA, "439.017"}},
        {"440.0625", "1", -1, "430", "450", {"440.062", NA, NA, NA, NA}},
        {"440.1875", "1", -1, "430", "450", {"440.188", NA, NA, NA, NA}},
        {"430.0005", "1", 1, "430", "450", {"430", "440.7", "419.3", "451.4", "408.6"}},
        {"430.0005", "1", -1, "400", "420", {NA, NA, "419.3", NA, "408.601"}},
        {"0", "12", 1, "430", "450", {"0", "10.7", "-10.7", "21.4", "-21.4"}},
        {"-36.83333", "12", 1, "430", "450", {"-442", "-431.3", "-452.7", "-420.6", "-463.4"}},
        {"1e14",
         "16",
         1,
         "430",
         "450",
         {"1.6E15", "1.60000000000001E15", "1.59999999999999E15", "1.60000000000002E15",
          "1.59999999999998E15"}},
        {"36.83333", "12", -1, "450", "430", {NA, NA, NA, NA, NA}},
        {"  36.83333  ", "12", -1, "430", "450", {"442", NA, "431.3", NA, NA}},
        {"36.83333", "12", 2, "430", "450", {"442", NA, "431.3", NA, NA}},  // only 1 shows all
    };
    const TFormatSettings fs = dot();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.crystal) + " x " + c.multiplier + " mode " +
                     std::to_string(c.comboNo) + " band " + c.lower + ".." + c.upper);
        ResultsTable t = freshTable();
        // The input order is crystal, lower, upper, multiplier, mode, unlike the order of the Case
        // fields. The four numbers are texts, so a swap would still compile.
        const PlanResult r =
            calculateSingle({c.crystal, c.lower, c.upper, c.multiplier, c.comboNo}, t, fs);
        EXPECT_EQ(r.fields, c.fields);
        // One shown field is enough to set OKtoPrint and to append a row.
        const bool anyShown = std::any_of(c.fields.begin(), c.fields.end(),
                                          [](const std::string& f) { return f != NA; });
        EXPECT_EQ(r.OKtoPrint, anyShown);
        if (anyShown) {
            // The crystal cell keeps the text as typed, blanks included.
            EXPECT_EQ(rowOf(t, 1),
                      (std::vector<std::string>{c.crystal, c.fields[0], c.fields[1], c.fields[2],
                                                c.fields[3], c.fields[4]}));
            // An append moves the cursor from 1 to 2 and grows the table from five rows to six, so
            // the empty rows below stay.
            EXPECT_EQ(t.RowCount, 2);
            EXPECT_EQ(t.rowCount(), 6);
        } else {
            EXPECT_EQ(t.RowCount, 1);
            EXPECT_EQ(t.rowCount(), 5);
            EXPECT_EQ(t.cell(0, 1), "");
        }
    }
}

TEST(FrequencyPlan, CommaSeparator) {
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    const PlanResult r = calculatePlan({"36,83333", "430", "450", "12", -1}, comma);
    // 36,83333 x 12 = 441,99996 is written as 442, and 431,29996 as 431,3: the separator used for
    // reading also appears in the output.
    EXPECT_EQ(r.fields, (std::array<std::string, 5>{"442", NA, "431,3", NA, NA}));
    // The initial crystal text with a full stop is refused under a comma separator.
    EXPECT_THROW(calculatePlan({"36.83333", "430", "450", "12", -1}, comma), EConvertError);
}

TEST(FrequencyPlan, ErrorsNameTheFirstBadTextAndChangeNothing) {
    struct Case {
        PlanInput in;
        const char* message;
        bool overflow;
    };
    // The crystal is read first and the lower edge next: with four bad texts the message names
    // 'bad', and with a good crystal it names 'lo'. The text is quoted untrimmed, as ' 12x' shows.
    // 1e300 x 1e10 = 1e310 exceeds the largest double, about 1.8e308, although each factor fits.
    const Case cases[] = {
        {{"36,83333", "430", "450", "12", -1},
         "'36,83333' is not a valid floating point value",
         false},
        {{"36.83333", "430", "", "12", -1}, "'' is not a valid floating point value", false},
        {{"bad", "x", "", "y", -1}, "'bad' is not a valid floating point value", false},
        {{"36.8", "lo", "", "y", -1}, "'lo' is not a valid floating point value", false},
        {{"36.8", "430", "450", " 12x", -1}, "' 12x' is not a valid floating point value", false},
        {{"1e309", "430", "450", "12", 1}, "Floating point overflow", true},
        {{"36.8", "430", "1e400", "12", 1}, "Floating point overflow", true},
        // The product, not only a text, can overflow.
        {{"1e300", "430", "450", "1e10", 1}, "Floating point overflow", true},
        // An overflow in the crystal comes before a bad text later in the order.
        {{"1e309", "x", "450", "12", 1}, "Floating point overflow", true},
    };
    const TFormatSettings fs = dot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ResultsTable t = freshTable();
        // A good row goes in first so that the failing call has something to disturb. Cursor 2 and
        // six rows must survive it, and row 2, the next to be filled, must stay empty.
        calculateSingle({"36.83333", "430", "450", "12", -1}, t, fs);
        try {
            calculateSingle(c.in, t, fs);
            ADD_FAILURE() << "no error";
        } catch (const EOverflow& e) {
            EXPECT_TRUE(c.overflow);
            EXPECT_STREQ(e.what(), c.message);
        } catch (const EConvertError& e) {
            EXPECT_FALSE(c.overflow);
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(t.RowCount, 2);
        EXPECT_EQ(t.rowCount(), 6);
        EXPECT_EQ(t.cell(0, 2), "");
    }
}

TEST(FrequencyPlan, TinyNumbersAreNotErrors) {
    // 1e-400 lies below the smallest double and becomes 0, so mode 1 shows the plain shifts, such
    // as 0 + 10.7.
    const PlanResult r = calculatePlan({"1e-400", "430", "450", "12", 1}, dot());
    EXPECT_EQ(r.fields[0], "0");
    EXPECT_EQ(r.fields[1], "10.7");
}

TEST(FrequencyPlan, HugeValuesStayInRange) {
    // Near the largest double: the sums and the rounding must not fail.
    const PlanResult r = calculatePlan({"1.7976931348623157e308", "430", "450", "1", 1}, dot());
    EXPECT_EQ(r.fields[0], "1.79769313486232E308");
    // Doubles of this size lie about 2e292 apart, so subtracting 21.4 changes nothing and the text
    // equals that of the product.
    EXPECT_EQ(r.fields[4], "1.79769313486232E308");
}

TEST(CalcFreq, SumsInExtendedAndStoresDouble) {
    // The shift is signed, and the comparison is exact: the sum has to land on the very double the
    // literal stands for.
    EXPECT_EQ(CalcFreq(442.0, 10.7), 452.7);
    EXPECT_EQ(CalcFreq(442.0, -21.4), 420.6);
    EXPECT_EQ(CalcFreq(0.0, -10.7), -10.7);
}

}  // namespace
}  // namespace xtal

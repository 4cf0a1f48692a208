// The row writer: what each format makes of awkward cells, and of the not-applicable text.
#include "row_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace xtal {
namespace {

constexpr std::array<RowColumn, 3> kColumns = {{{"A b", "a"}, {"C,d", "c"}, {"E", "e"}}};

TEST(RowWriter, FormatsHeaderAndAwkwardCells) {
    struct Case {
        RowFormat format;
        std::array<std::string_view, 3> cells;
        const char* header;
        const char* row;
    };
    const Case cases[] = {
        // TSV writes the texts as they stand, the not-applicable text included.
        {RowFormat::Tsv, {"36,8", " N/A ", "x y"}, "A b\tC,d\tE\n", "36,8\t N/A \tx y\n"},
        // CSV: quotes where a comma, quote or line end needs them; the missing value empty.
        {RowFormat::Csv,
         {"36,8", " N/A ", "say \"hi\""},
         "A b,\"C,d\",E\r\n",
         "\"36,8\",,\"say \"\"hi\"\"\"\r\n"},
        {RowFormat::Csv, {" 37.2 ", "a\nb", ""}, "A b,\"C,d\",E\r\n", " 37.2 ,\"a\nb\",\r\n"},
        // JSON Lines: strings escaped, null for the missing value, no header.
        {RowFormat::Json,
         {"q\"\\", " N/A ", "\t\x01\xc3\xa9"},
         "",
         "{\"a\":\"q\\\"\\\\\",\"c\":null,\"e\":\"\\u0009\\u0001\xc3\xa9\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const RowWriter w(c.format, kColumns, " N/A ");
        std::string out;
        w.header(out, true);
        EXPECT_EQ(out, c.header);
        out.clear();
        w.header(out, false);  // only TSV leaves its titles out unless asked
        EXPECT_EQ(out, c.format == RowFormat::Tsv ? "" : c.header);
        out.clear();
        w.row(out, c.cells);
        EXPECT_EQ(out, c.row);
    }
}

TEST(RowWriter, WithoutANotApplicableTextEveryCellIsAValue) {
    const RowWriter w(RowFormat::Json, kColumns);
    std::string out;
    w.row(out, std::array<std::string_view, 3>{" N/A ", "", "1"});
    EXPECT_EQ(out, "{\"a\":\" N/A \",\"c\":\"\",\"e\":\"1\"}\n");
}

// JSON for programs: a number column's cells are JSON numbers with a full stop, whatever
// separator they were written with; TSV and CSV keep the texts; a text column stays a string.
TEST(RowWriter, NumberColumnsAreJsonNumbers) {
    constexpr std::array<RowColumn, 2> columns = {{{"Crystal", "c", false}, {"Value", "v", true}}};
    struct Case {
        std::string_view cell, separator, json;
    };
    const Case cases[] = {
        {"431,3", ",", "431.3"},
        {"+0,09", ",", "0.09"},
        {"-1100,000", ",", "-1100.000"},
        {"442", ".", "442"},
        {"1.6E15", ".", "1.6E15"},
        {"1,60000000000001E15", ",", "1.60000000000001E15"},
        {"1E-5", ".", "1E-5"},
        {"12\xd9\xab" "5", "\xd9\xab", "12.5"},  // a separator of two bytes
        {"007", ".", "\"007\""},                   // no JSON number: kept as a string
        {"", ".", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const RowWriter json(RowFormat::Json, columns, " N/A ", c.separator);
        std::string out;
        json.row(out, std::array<std::string_view, 2>{"36,8", c.cell});
        EXPECT_EQ(out, "{\"c\":\"36,8\",\"v\":" + std::string(c.json) + "}\n");
        const RowWriter tsv(RowFormat::Tsv, columns, " N/A ", c.separator);
        out.clear();
        tsv.row(out, std::array<std::string_view, 2>{"36,8", c.cell});
        EXPECT_EQ(out, "36,8\t" + std::string(c.cell) + "\n");
    }
    const RowWriter json(RowFormat::Json, columns, " N/A ", ",");
    std::string out;
    json.row(out, std::array<std::string_view, 2>{" N/A ", " N/A "});
    EXPECT_EQ(out, "{\"c\":null,\"v\":null}\n");
}

TEST(RowWriter, FormatNames) {
    EXPECT_EQ(rowFormatByName("tsv"), RowFormat::Tsv);
    EXPECT_EQ(rowFormatByName("csv"), RowFormat::Csv);
    EXPECT_EQ(rowFormatByName("json"), RowFormat::Json);
    EXPECT_EQ(rowFormatByName("CSV"), std::nullopt);
    EXPECT_EQ(rowFormatByName(""), std::nullopt);
}

}  // namespace
}  // namespace xtal

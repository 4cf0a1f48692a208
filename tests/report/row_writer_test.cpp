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

TEST(RowWriter, FormatNames) {
    EXPECT_EQ(rowFormatByName("tsv"), RowFormat::Tsv);
    EXPECT_EQ(rowFormatByName("csv"), RowFormat::Csv);
    EXPECT_EQ(rowFormatByName("json"), RowFormat::Json);
    EXPECT_EQ(rowFormatByName("CSV"), std::nullopt);
    EXPECT_EQ(rowFormatByName(""), std::nullopt);
}

}  // namespace
}  // namespace xtal

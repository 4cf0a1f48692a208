// "Save results...": which type a chosen name is written as, and the CSV and TSV it writes.
#include "results_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace xtal {
namespace {

TEST(ResultsSave, TypeByNameThenFilter) {
    struct Case {
        std::string_view suffix, filter;
        SaveType type;
    };
    const std::string_view csv = kSaveFilters[0].filter, tsv = kSaveFilters[1].filter,
                           pdf = kSaveFilters[2].filter;
    const Case cases[] = {
        // The name's extension decides, whatever filter is chosen.
        {"csv", pdf, SaveType::Csv},
        {"tsv", csv, SaveType::Tsv},
        {"txt", pdf, SaveType::Tsv},
        {"pdf", tsv, SaveType::Pdf},
        // Any other extension, or none: the chosen filter's type.
        {"", pdf, SaveType::Pdf},
        {"dat", tsv, SaveType::Tsv},
        {"pdf.bak", pdf, SaveType::Pdf},
        {"csvx", tsv, SaveType::Tsv},
        // Neither: the first filter's, CSV.
        {"", "All files (*)", SaveType::Csv},
        {"doc", "", SaveType::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " / " + std::string(c.filter));
        EXPECT_EQ(saveTypeFor(c.suffix, c.filter), c.type);
    }
}

TEST(ResultsSave, EachFilterReadsBackItsOwnSuffix) {
    // The suffix a filter adds to a typed name must make the name ask for that filter's type,
    // or switching the filter would rename the file to something read as another type.
    for (const SaveFilter& f : kSaveFilters) {
        SCOPED_TRACE(std::string(f.filter));
        EXPECT_EQ(saveFilterNamed(f.filter), &f);
        EXPECT_EQ(saveTypeOfSuffix(f.suffix), f.type);
    }
    EXPECT_EQ(saveFilterNamed("CSV files"), nullptr);
}

struct Written {
    std::vector<std::string> pieces;
    std::string all() const {
        std::string s;
        for (const std::string& p : pieces) s += p;
        return s;
    }
};

ResultsTable tableOf(const std::vector<RowTexts>& rows) {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    for (const RowTexts& r : rows) AddRowToStringGrid(t, r);
    return t;
}

TEST(ResultsSave, TextOfBothTypesUpToTheCursor) {
    ResultsTable t = tableOf({{"36,8", "441,6", " N/A ", "431", "420,2", " N/A "},
                              {"37.2", "446.4", " N/A ", "435.7", " N/A ", " N/A "},
                              {"hidden", "", "", "", "", ""}});
    t.RowCount = 3;  // the third row stays in the table but lies past the cursor
    struct Case {
        SaveType type;
        std::string_view separator;
        std::string text;
    };
    const Case cases[] = {
        {SaveType::Csv, ",",
         "XTAL Freq,TX Freq,RX 10.7 low,RX 10.7 High,RX 21.4 Low,RX 21.4 High\r\n"
         "\"36,8\",\"441,6\",,431,\"420,2\",\r\n"
         "37.2,446.4,,435.7,,\r\n"},
        {SaveType::Tsv, ".",
         "XTAL Freq\tTX Freq\tRX 10.7 low\tRX 10.7 High\tRX 21.4 Low\tRX 21.4 High\n"
         "36,8\t441,6\t N/A \t431\t420,2\t N/A \n"
         "37.2\t446.4\t N/A \t435.7\t N/A \t N/A \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Written w;
        EXPECT_TRUE(writeResultsText(t, c.type, c.separator, [&](std::string_view p) {
            w.pieces.emplace_back(p);
            return true;
        }));
        ASSERT_EQ(w.pieces.size(), 1u);
        EXPECT_EQ(w.all(), c.text);
    }
}

TEST(ResultsSave, LongTableGoesOutInPiecesAndStopsAtARefusal) {
    constexpr int kRows = 40000;  // about 1.5 MiB of TSV: two pieces
    const std::vector<RowTexts> rows(kRows, {"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "});
    const ResultsTable t = tableOf(rows);

    Written w;
    EXPECT_TRUE(writeResultsText(t, SaveType::Tsv, ".", [&](std::string_view p) {
        w.pieces.emplace_back(p);
        return true;
    }));
    ASSERT_EQ(w.pieces.size(), 2u);
    EXPECT_GE(w.pieces[0].size(), std::size_t{1} << 20);
    EXPECT_LT(w.pieces[0].size(), (std::size_t{1} << 20) + 64);  // cut after the row that filled it
    EXPECT_EQ(w.pieces[0].back(), '\n');
    const std::string all = w.all();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), kRows + 1);  // the titles and each row

    int calls = 0;
    EXPECT_FALSE(writeResultsText(t, SaveType::Tsv, ".", [&](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace xtal

// The crystal list run: file contents -> rows appended, the crystal and result fields, the
// error that ends the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_test_util.h"
#include "crystal_list.h"

namespace xtal {
namespace {

using test::TempDir;
using Row = std::array<std::string, kColCount>;
using test::Fields;
using test::kBefore;
using test::kCrystalBefore;
using test::stateBefore;

const std::string NA(kNotApplicable);

// Results with the default settings (band 430..450, multiplier 12, "Show useful").
const Fields F36 = {"442", NA, "431.3", NA, NA};    // 36.83333 x 12 = 441.99996
const Fields F37 = {"446.4", NA, "435.7", NA, NA};  // 37.2 x 12 = 446.4
const Fields F12 = {NA, NA, NA, NA, NA};            // 12.5 x 12 = 150: nothing shown

// The full stop as decimal separator, whatever the process's locale gave.
TFormatSettings fullStop() {
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    return fs;
}
const TFormatSettings kStop = fullStop();

Row row(const std::string& crystal, const Fields& f) {
    return {crystal, f[0], f[1], f[2], f[3], f[4]};
}

enum class Kind { None, Convert, Overflow, InOut };

struct Outcome {
    Kind kind = Kind::None;
    std::string message;
};

// A table as the window holds it after its set-up: titles, five rows, cursor at row 1.
ResultsTable setUpTable() {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    return t;
}

Outcome run(const std::string& path, const ListRunSettings& settings, ResultsTable& table,
            ListRunState& state, const TFormatSettings& fs = kStop) {
    Outcome o;
    try {
        runCrystalList(path, settings, table, state, fs);
    } catch (const EConvertError& e) {
        o = {Kind::Convert, e.what()};
    } catch (const EOverflow& e) {
        o = {Kind::Overflow, e.what()};
    } catch (const EInOutError& e) {
        o = {Kind::InOut, e.what()};
    }
    return o;
}

// The rows 1.. the table holds, read back cell by cell up to the cursor.
std::vector<Row> tableRows(const ResultsTable& t) {
    std::vector<Row> rows;
    for (int32_t r = 1; r < t.RowCount; ++r) {
        Row x;
        for (int c = 0; c < kColCount; ++c)
            x[static_cast<std::size_t>(c)] = std::string(t.cell(c, r));
        rows.push_back(x);
    }
    return rows;
}

std::string notANumber(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

TEST(ListRun, Table) {
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    ListRunSettings showAll;
    showAll.comboNo = 1;
    ListRunSettings badMultiplier;
    badMultiplier.multiplier = "x12";
    const std::string Z = "\x1A";                        // Ctrl-Z
    const std::string BOM = "\xEF\xBB\xBF";              // a UTF-8 byte-order mark ...
    const std::string bom = "\xC3\xAF\xC2\xBB\xC2\xBF";  // ... read as Windows-1252: "ï»¿"
    const Row r36 = row("36.83333", F36);
    const Row r37 = row("37.2", F37);

    struct Case {
        const char* name;
        std::string file;
        std::vector<Row> rows;  // rows appended, in order from row 1
        std::string crystal;    // the crystal field afterwards
        Fields fields;          // the result fields afterwards
        Kind kind = Kind::None;
        std::string message = {};
        ListRunSettings settings = {};
        const TFormatSettings* fs = nullptr;  // the full stop when not given
    };
    // clang-format off
    const Case cases[] = {
        {"CR LF", "36.83333\r\n37.2\r\n", {r36, r37}, "37.2", F37},
        {"LF", "36.83333\n37.2\n", {r36, r37}, "37.2", F37},
        {"empty line in the middle, CR LF", "36.83333\r\n\r\n37.2\r\n", {r36}, "36.83333", F36},
        {"empty line in the middle, LF", "36.83333\n\n37.2\n", {r36}, "36.83333", F36},
        {"last line without line end", "36.83333\n37.2", {r36, r37}, "37.2", F37},
        {"Ctrl-Z after the last line end", "36.83333\r\n" + Z + "37.2\r\n", {r36}, "36.83333", F36},
        {"Ctrl-Z inside a line", "36.83333" + Z + "37.2\r\n", {r36}, "36.83333", F36},
        {"blanks around a number", "  36.83333  \r\n", {row("  36.83333  ", F36)}, "  36.83333  ", F36},
        {"a line of blanks", "36.83333\n   \n37.2\n", {r36}, "   ", F36,
         Kind::Convert, notANumber("   ")},
        {"a tab before the number", "\t36.83333\n", {}, "\t36.83333", kBefore,
         Kind::Convert, notANumber("\t36.83333")},
        {"UTF-8 byte-order mark", BOM + "36.83333\r\n37.2\r\n", {}, bom + "36.83333", kBefore,
         Kind::Convert, notANumber(bom + "36.83333")},
        {"comma list, full stop", "36,83333\r\n37,2\r\n", {}, "36,83333", kBefore,
         Kind::Convert, notANumber("36,83333")},
        {"comma list, comma", "36,83333\r\n37,2\r\n",
         {{"36,83333", "442", NA, "431,3", NA, NA}, {"37,2", "446,4", NA, "435,7", NA, NA}},
         "37,2", {"446,4", NA, "435,7", NA, NA}, Kind::None, "", {}, &comma},
        {"full-stop list, comma", "36.83333\r\n", {}, "36.83333", kBefore,
         Kind::Convert, notANumber("36.83333"), {}, &comma},
        {"middle line shows no value", "36.83333\n12.5\n37.2\n", {r36, r37}, "37.2", F37},
        {"last line shows no value", "36.83333\n12.5\n", {r36}, "12.5", F12},
        {"show all", "12.5\n", {{"12.5", "150", "160.7", "139.3", "171.4", "128.6"}}, "12.5",
         {"150", "160.7", "139.3", "171.4", "128.6"}, Kind::None, "", showAll},
        {"fourth line not a number", "36.83333\r\n37.2\r\n36.83333\r\nabc\r\n37.2\r\n",
         {r36, r37, r36}, "abc", F36, Kind::Convert, notANumber("abc")},
        {"fourth line not a number, one line without row", "36.83333\n12.5\n37.2\n36.8 3\n37.2\n",
         {r36, r37}, "36.8 3", F37, Kind::Convert, notANumber("36.8 3")},
        {"overflow", "36.83333\n1e309\n", {r36}, "1e309", F36,
         Kind::Overflow, "Floating point overflow"},
        {"a setting not a number", "36.83333\n", {}, "36.83333", kBefore,
         Kind::Convert, notANumber("x12"), badMultiplier},
        {"lone CR dropped", "36.8\r3333\r\n", {r36}, "36.83333", F36},
        {"empty file", "", {}, kCrystalBefore, kBefore},
        {"first line empty", "\r\n36.83333\r\n", {}, kCrystalBefore, kBefore},
        {"only Ctrl-Z", Z, {}, kCrystalBefore, kBefore},
    };
    // clang-format on
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("list.txt", c.file);
        ResultsTable table = setUpTable();
        ListRunState state = stateBefore();
        const int fds = test::openFdCount();
        const Outcome o = run(path, c.settings, table, state, c.fs ? *c.fs : kStop);

        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(tableRows(table), c.rows);
        EXPECT_EQ(table.RowCount, 1 + static_cast<int32_t>(c.rows.size()));
        EXPECT_EQ(table.rowCount(), kDefaultTableRows + static_cast<int32_t>(c.rows.size()));
        EXPECT_EQ(table.cell(0, table.RowCount), "");  // nothing below the cursor
        EXPECT_EQ(table.cell(0, 0), "XTAL Freq");
        EXPECT_EQ(state.crystal, c.crystal);
        EXPECT_EQ(state.fields, c.fields);
        EXPECT_EQ(state.anyLineRun, c.crystal != kCrystalBefore);
        EXPECT_EQ(state.anyResults, c.fields != kBefore);
        if (c.kind == Kind::None) {
            EXPECT_EQ(state.rowsAppended, static_cast<int64_t>(c.rows.size()));
        }
        EXPECT_EQ(test::openFdCount(), fds);  // the list is closed, also after an error
    }
}

TEST(ListRun, LineNumberOfTheCrystalField) {
    TempDir dir;
    ResultsTable table = setUpTable();
    ListRunState state;
    EXPECT_EQ(run(dir.write("l.txt", "36.83333\n12.5\nx\n37.2\n"), {}, table, state).kind,
              Kind::Convert);
    EXPECT_EQ(state.lineNo, 3);
    EXPECT_EQ(state.rowsAppended, 1);
    EXPECT_EQ(run(dir.write("l.txt", "36.83333\n12.5\n"), {}, table, state).kind, Kind::None);
    EXPECT_EQ(state.lineNo, 2);
}

// The run says where an empty line ended the list and, from the file's size, how many bytes
// follow it, read by nobody; an end at Ctrl-Z or at the end of the file reports nothing.
TEST(ListRun, EmptyLineEndIsReported) {
    constexpr std::size_t kBlock = CrystalListReader::kBlockSize;
    // A first line that fills a read block up to its last byte or two (leading zeros keep it
    // the number 36.8), so the empty line's line end meets the block's end.
    const std::string toBlockEnd = std::string(kBlock - 6, '0') + "36.8\n";
    const std::string after = std::string(3000, '7') + "\n";
    struct Case {
        const char* name;
        std::string in;
        int64_t emptyLineNo;
        std::optional<uint64_t> bytesAfter;
        int64_t rows;
    };
    const Case cases[] = {
        {"lines after", "36.83333\n12.5\n\n37.2\n\nx\n", 3, 8, 1},
        {"CR LF", "36.83333\r\n\r\n37.2\r\n", 2, 6, 1},
        {"nothing after", "36.83333\n\n", 2, 0, 1},
        {"the first line empty", "\n36.83333\n", 1, 9, 0},
        {"end of the file", "36.83333\n", 0, std::nullopt, 1},
        {"Ctrl-Z, then an empty line", "36.83333\n\x1a\n\n37.2\n", 0, std::nullopt, 1},
        {"LF the block's last byte", toBlockEnd + "\n" + after, 2, after.size(), 1},
        {"CR LF across the block's end", toBlockEnd + "\r\n" + after, 2, after.size(), 1},
        {"in the second block", toBlockEnd + "36.83333\n\n" + after, 3, after.size(), 2},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable table = setUpTable();
        ListRunState state;
        EXPECT_EQ(run(dir.write("l.txt", c.in), {}, table, state).kind, Kind::None);
        EXPECT_EQ(state.emptyLineNo, c.emptyLineNo);
        EXPECT_EQ(state.bytesAfterEnd, c.bytesAfter);
        EXPECT_EQ(state.rowsAppended, c.rows);
    }
}

// The committed fixture: three crystals with CR LF, the second showing nothing.
const std::string kThree = std::string(XTAL_BATCH_DATA_DIR) + "/three_crystals_crlf.txt";

TEST(ListRun, SameFileTwiceAppendsTwiceBelow) {
    ResultsTable table = setUpTable();
    ListRunState state;
    ASSERT_EQ(run(kThree, {}, table, state).kind, Kind::None);
    ASSERT_EQ(run(kThree, {}, table, state).kind, Kind::None);
    const std::vector<Row> twice = {row("36.83333", F36), row("37.2", F37), row("36.83333", F36),
                                    row("37.2", F37)};
    EXPECT_EQ(tableRows(table), twice);
    EXPECT_EQ(table.rowCount(), kDefaultTableRows + 4);

    // After "Clear grid" a run fills from row 1 again.
    ClearStringGrid(table);
    ASSERT_EQ(run(kThree, {}, table, state).kind, Kind::None);
    EXPECT_EQ(tableRows(table), (std::vector<Row>{row("36.83333", F36), row("37.2", F37)}));
    EXPECT_EQ(table.rowCount(), 4);
}

TEST(ListRun, AppendsBelowRowsAlreadyThere) {
    ResultsTable table = setUpTable();
    calculateSingle({"36.83333", "430", "450", "12", -1}, table, kStop);
    ListRunState state;
    ASSERT_EQ(run(kThree, {}, table, state).kind, Kind::None);
    EXPECT_EQ(tableRows(table),
              (std::vector<Row>{row("36.83333", F36), row("36.83333", F36), row("37.2", F37)}));
}

TEST(ListRun, AnErrorEndsTheRunAndANewRunStartsAtTheTop) {
    TempDir dir;
    const std::string path = dir.write("l.txt", "36.83333\nabc\n37.2\n");
    ResultsTable table = setUpTable();
    ListRunState state;
    EXPECT_EQ(run(path, {}, table, state).kind, Kind::Convert);
    EXPECT_EQ(run(path, {}, table, state).kind, Kind::Convert);
    EXPECT_EQ(tableRows(table), (std::vector<Row>{row("36.83333", F36), row("36.83333", F36)}));
    EXPECT_EQ(state.crystal, "abc");
}

TEST(ListRun, OpenErrorChangesNothing) {
    TempDir dir;
    ResultsTable table = setUpTable();
    ListRunState state = stateBefore();
    const Outcome o = run(dir.file("missing.txt"), {}, table, state);
    EXPECT_EQ(o.kind, Kind::InOut);
    EXPECT_EQ(o.message, "The specified file was not found");
    EXPECT_EQ(errorBoxText(o.message), "The specified file was not found.");
    EXPECT_EQ(state.crystal, kCrystalBefore);
    EXPECT_EQ(state.fields, kBefore);
    EXPECT_FALSE(state.anyLineRun);
    EXPECT_EQ(table.RowCount, 1);
}

// Each appended row is reported once, in order, with its row number, as the run goes.
TEST(ListRun, RowCallbackSeesEachAppendedRow) {
    ResultsTable table = setUpTable();
    calculateSingle({"37.2", "430", "450", "12", -1}, table, kStop);
    ListRunState state;
    std::vector<std::pair<int32_t, std::string>> seen;
    runCrystalList(kThree, {}, table, state, kStop, [&](ResultsTable& t, int32_t r) {
        seen.emplace_back(r, std::string(t.cell(0, r)));
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{{2, "36.83333"}, {3, "37.2"}}));
}

// A streaming front end may empty the table as it goes; the run goes on appending at the
// cursor, so memory stays flat.
TEST(ListRun, RowCallbackMayEmptyTheTable) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 1000; ++i) list += i % 2 ? "36.83333\r\n" : "37.2\r\n";
    ResultsTable table = setUpTable();
    ListRunState state;
    int rows = 0;
    runCrystalList(dir.write("l.txt", list), {}, table, state, kStop,
                   [&](ResultsTable& t, int32_t r) {
                       EXPECT_EQ(r, 1);
                       EXPECT_EQ(t.cell(0, r), rows % 2 ? "36.83333" : "37.2");
                       ++rows;
                       ClearStringGrid(t);
                   });
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(state.rowsAppended, 1000);
    EXPECT_EQ(table.RowCount, 1);
}

// Files no list should be: each ends the run with a clear message, nothing hangs.
TEST(ListRun, HostileFiles) {
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    const std::string nul(4096, '\0');
    // clang-format off
    const std::string utf16("\xFF\xFE" "3\0" "6\0" ".\0" "8\0" "\r\0\n\0", 14);
    // clang-format on
    std::string bigLine(3 * CrystalListReader::kBlockSize + 17, '7');
    bigLine[100] = 'x';

    struct Case {
        const char* name;
        std::string path;
        Kind kind;
        std::string crystal;  // the crystal field afterwards
    };
    const Case cases[] = {
        {"NUL bytes", dir.write("nul.txt", nul), Kind::Convert, nul},
        {"UTF-16", dir.write("u16.txt", utf16), Kind::Convert,
         cp1252ToUtf8(utf16.substr(0, 10) + '\0')},
        {"a long line", dir.write("long.txt", "36.83333\n" + bigLine + "\n37.2\n"), Kind::Convert,
         bigLine},
        {"a FIFO", dir.file("fifo"), Kind::InOut, kCrystalBefore},
        {"/dev/zero", "/dev/zero", Kind::InOut, kCrystalBefore},
        {"a directory", dir.path().string(), Kind::InOut, kCrystalBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable table = setUpTable();
        ListRunState state = stateBefore();
        const int fds = test::openFdCount();
        EXPECT_EQ(run(c.path, {}, table, state).kind, c.kind);
        EXPECT_EQ(state.crystal, c.crystal);
        EXPECT_EQ(test::openFdCount(), fds);
    }
}

}  // namespace
}  // namespace xtal

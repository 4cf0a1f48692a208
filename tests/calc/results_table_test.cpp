// The results table: set-up, appends, clear, and the cursor against the row count.
#include "results_table.h"

#include <gtest/gtest.h>

#include <string>

namespace xtal {
namespace {

// Checks how a results table grows, empties and reports its changes. Two counts must be kept
// apart: rowCount() is the number of table rows, titles included, while the field RowCount is the
// cursor, the row the next append fills. OpenUpStringGrid writes the titles, the caller sets the
// cursor to 1, and from then on each AddRowToStringGrid moves both counts up by one.
// ClearStringGrid brings them back to two rows and cursor 1, ready for appends without another
// set-up.
RowTexts row(const char* crystal) {
    return {crystal, "442", " N/A ", "431.3", " N/A ", " N/A "};
}

TEST(ResultsTable, StartsUntitledWithFiveRowsAndDefaultWidths) {
    ResultsTable t;
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.RowCount, 0);
    for (int c = 0; c < kColCount; ++c) {
        EXPECT_EQ(t.colWidth(c), 85);
        EXPECT_EQ(t.cell(c, 0), "");
    }
    EXPECT_EQ(t.font().Name, "Tahoma");
    EXPECT_EQ(t.font().Orientation, 10);
}

TEST(ResultsTable, SetUpWritesTitlesAndWidthsOnly) {
    ResultsTable t;
    OpenUpStringGrid(t);
    const char* titles[] = {"XTAL Freq",    "TX Freq",     "RX 10.7 low",
                            "RX 10.7 High", "RX 21.4 Low", "RX 21.4 High"};
    const int widths[] = {75, 70, 90, 90, 90, 90};
    for (int c = 0; c < kColCount; ++c) {
        EXPECT_EQ(t.cell(c, 0), titles[c]);
        EXPECT_EQ(t.colWidth(c), widths[c]);
    }
    EXPECT_EQ(t.rowCount(), 5);
    // Set-up leaves the cursor on the title row, which is why the other tests set RowCount to 1
    // before they append.
    EXPECT_EQ(t.RowCount, 0);
}

// The lifecycle: counts of table rows and the cursor through appends and clears.
TEST(ResultsTable, CursorAndRowCountThroughAppendsAndClears) {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    AddRowToStringGrid(t, row("36.83333"));
    EXPECT_EQ(t.rowCount(), 6);
    EXPECT_EQ(t.RowCount, 2);
    EXPECT_EQ(t.cell(0, 1), "36.83333");
    EXPECT_EQ(t.cell(2, 1), " N/A ");
    // The text went into the first empty row and the table grew by one, so four empty rows remain
    // below it.
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(t.cell(0, r), "") << r;

    AddRowToStringGrid(t, row("36.830"));
    EXPECT_EQ(t.rowCount(), 7);
    EXPECT_EQ(t.cell(0, 2), "36.830");  // as typed, not reformatted

    ClearStringGrid(t);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.RowCount, 1);
    EXPECT_EQ(t.cell(0, 0), "XTAL Freq");  // titles survive
    // Reads as far as row 7 although only two rows are left. Texts outside the row count stay
    // readable, so this shows that clearing erases them and does not merely hide them.
    for (int r = 1; r <= 7; ++r) {
        for (int c = 0; c < kColCount; ++c) EXPECT_EQ(t.cell(c, r), "") << c << "," << r;
    }

    // From two rows and cursor 1, an append gives three rows and cursor 2, leaving one empty row
    // under the data.
    AddRowToStringGrid(t, row("37.2"));
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.RowCount, 2);
    EXPECT_EQ(t.cell(0, 1), "37.2");
    EXPECT_EQ(t.cell(0, 2), "");

    ClearStringGrid(t);
    ClearStringGrid(t);  // on header + one empty row
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.RowCount, 1);
}

TEST(ResultsTable, ClearBeforeAnyCalculationShrinksToTwoRows) {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    ClearStringGrid(t);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.RowCount, 1);
}

TEST(ResultsTable, HiddenRowsKeepTheirTexts) {
    ResultsTable t;
    // Row 9 lies outside the initial five rows. setCell stores the text anyway, and setRowCount
    // changes only the count, so growing to 12 or shrinking to 3 loses nothing.
    t.setCell(3, 9, "beyond");
    EXPECT_EQ(t.cell(3, 9), "beyond");
    EXPECT_EQ(t.cell(2, 9), "");
    t.setRowCount(12);
    EXPECT_EQ(t.cell(3, 9), "beyond");
    t.setRowCount(3);
    EXPECT_EQ(t.cell(3, 9), "beyond");
    // Out-of-range reads are empty, never a crash.
    EXPECT_EQ(t.cell(-1, 1), "");
    // Valid columns run from 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(t.cell(6, 1), "");
    EXPECT_EQ(t.cell(0, 1000000), "");
    // Overwriting one cell keeps the others of its row.
    t.setCell(0, 9, "x");
    EXPECT_EQ(t.cell(3, 9), "beyond");
    EXPECT_EQ(t.cell(0, 9), "x");
}

TEST(ResultsTable, ReportsChangesForViews) {
    ResultsTable t;
    OpenUpStringGrid(t);
    TableChanges ch = t.takeChanges();
    EXPECT_TRUE(ch.header);
    EXPECT_TRUE(ch.widths);
    EXPECT_EQ(ch.firstRow, -1);
    t.RowCount = 1;
    for (int i = 0; i < 3; ++i) AddRowToStringGrid(t, row("1"));
    // Taking the changes also resets them. The three appends merge into one range, rows 1 to 3,
    // and the next take reports -1, no changed row.
    ch = t.takeChanges();
    EXPECT_FALSE(ch.header);
    EXPECT_EQ(ch.firstRow, 1);
    EXPECT_EQ(ch.lastRow, 3);
    EXPECT_EQ(t.takeChanges().firstRow, -1);
}

TEST(ResultsTable, ManyRowsStayReadable) {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    for (int i = 0; i < 100000; ++i) {
        // The padding makes the crystal texts vary from 1 to 304 bytes, so stored lengths fall on
        // both sides of 127, the most a one-byte varint holds.
        const std::string s =
            std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), ' ');
        AddRowToStringGrid(
            t, {s, "a", "", "long text with varint length", " N/A ", std::to_string(-i)});
    }
    // A row larger than the storage's chunks (a very long crystal line) and rows after it.
    const std::string huge(3u << 20, '7');
    AddRowToStringGrid(t, {huge, "x", "", "", "", "y"});
    AddRowToStringGrid(t, row("after"));
    EXPECT_EQ(t.cell(0, 100001), huge);
    EXPECT_EQ(t.cell(5, 100001), "y");
    EXPECT_EQ(t.cell(0, 100002), "after");
    // Five initial rows plus 100002 appends.
    EXPECT_EQ(t.rowCount(), 100007);
    for (int i : {0, 1, 127, 128, 299, 99999}) {
        // Text i sits in row i + 1, because row 0 holds the titles.
        EXPECT_EQ(t.cell(0, i + 1),
                  std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), ' '));
        EXPECT_EQ(t.cell(2, i + 1), "");
        EXPECT_EQ(t.cell(5, i + 1), std::to_string(-i));
    }
}

}  // namespace
}  // namespace xtal

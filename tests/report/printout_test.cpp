// The printout layout against a recording fake printer.
#include "printout.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "recording_printer.h"
#include "results_table.h"

namespace xtal::test {
namespace {

const std::string kHeadingNoFile = "VESK crystal combinations  ";

// The table as the window's set-up leaves it: titles and widths, cursor at row 1, 5 rows.
ResultsTable setUpTable() {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    return t;
}

// Appends n rows whose crystal cell reads "row <k>", k counting from first.
void appendRows(ResultsTable& t, int n, int first = 1, const std::string& prefix = "row ") {
    for (int i = 0; i < n; ++i) {
        const std::string crystal = prefix + std::to_string(first + i);
        AddRowToStringGrid(t, {crystal, "442", " N/A ", "431.3", " N/A ", " N/A "});
    }
}

// A drawn cell: a TextOut right after the TextHeight of the same text. Headings are drawn
// without a measurement, which is how the two are told apart.
struct Drawn {
    std::vector<Call> cells;
    std::vector<Call> headings;
};

Drawn split(const RecordingPrinter& p) {
    Drawn d;
    for (std::size_t i = 0; i < p.calls.size(); ++i) {
        const Call& c = p.calls[i];
        if (c.kind != CallKind::TextOut) continue;
        const bool measured =
            i > 0 && p.calls[i - 1].kind == CallKind::TextHeight && p.calls[i - 1].text == c.text;
        (measured ? d.cells : d.headings).push_back(c);
    }
    return d;
}

// One printed row: its six cells, in drawing order.
struct Row {
    int y;
    int page;
    std::vector<std::string> texts;
    std::vector<int> xs;
};

std::vector<Row> rowsOf(const RecordingPrinter& p) {
    const auto cells = split(p).cells;
    EXPECT_EQ(cells.size() % kColCount, 0u);
    std::vector<Row> rows;
    for (std::size_t i = 0; i + kColCount <= cells.size(); i += kColCount) {
        Row r{cells[i].y, cells[i].page, {}, {}};
        for (int c = 0; c < kColCount; ++c) {
            EXPECT_EQ(cells[i + c].y, r.y) << "a row is drawn on one y";
            r.texts.push_back(cells[i + c].text);
            r.xs.push_back(cells[i + c].x);
        }
        rows.push_back(r);
    }
    return rows;
}

// Checks that the job was opened once and ended once, and that nothing is left open.
void expectOneWholeJob(const RecordingPrinter& p) {
    EXPECT_EQ(p.count(CallKind::BeginDoc), 1);
    EXPECT_EQ(p.count(CallKind::EndDoc) + p.count(CallKind::Abort), 1);
    EXPECT_FALSE(p.printing);
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.calls.front().kind, CallKind::BeginDoc);
}

TEST(Printout, ColumnPositions) {
    struct Case {
        int pageWidth;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {4760, {200, 848, 1452, 2229, 3006, 3783}},
        {2380, {200, 494, 768, 1121, 1474, 1827}},
        // Landscape A4 at 600 dpi: only the spread changes, not the first column.
        {6814, {200, 1153, 2042, 3185, 4328, 5471}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageWidth);
        ResultsTable t = setUpTable();
        appendRows(t, 150);
        RecordingPrinter p;
        p.pageWidth = c.pageWidth;
        PrintTheStringList(t, "", p);
        const auto rows = rowsOf(p);
        ASSERT_EQ(rows.size(), 155u);
        // The same on every row and every page.
        for (const auto& r : rows) EXPECT_EQ(r.xs, c.xs);
        EXPECT_GE(p.count(CallKind::NewPage), 2);
    }
}

TEST(Printout, ColumnStepRoundsEachProductHalfToEven) {
    struct Case {
        int width;
        double ratio;
        int32_t step;
    };
    const Case cases[] = {
        {1, 0.5, 0},
        {3, 0.5, 2},
        {5, 0.5, 2},
        {7, 0.5, 4},
        {2, 0.75, 2},
        {-1, 0.5, 0},
        {-3, 0.5, -2},
        {0, 1e300, 0},
        {75, 4360.0 / 505, 648},
        {70, 4360.0 / 505, 604},
        {90, 1980.0 / 505, 353},
        {1, 0.4999, 0},
        {1, 0.5001, 1},
        {1, 1.5, 2},
        {1, 2.5, 2},
        {1, -2.5, -2},
        {1, -0.7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.ratio));
        EXPECT_EQ(columnStep(c.width, c.ratio), c.step);
    }
}

TEST(Printout, ColumnPositionsAreRoundedStepByStepNotAsARunningSum) {
    struct Case {
        std::vector<int> widths;
        int pageWidth;
        std::vector<int> xs;
    };
    const Case cases[] = {
        // Ratio 0.5: every step is round(0.5) = 0; a rounded running sum would move on.
        {{1, 1, 1, 1, 1, 1}, 403, {200, 200, 200, 200, 200, 200}},
        // Ratio 0.5, halves everywhere: 1.5 -> 2, 0.5 -> 0, 2.5 -> 2, 3.5 -> 4, 0.5 -> 0.
        {{3, 1, 5, 7, 1, 1}, 409, {200, 202, 202, 204, 208, 208}},
        // The last column's width is never added.
        {{10, 10, 10, 10, 10, 1000}, 1450, {200, 210, 220, 230, 240, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageWidth);
        ResultsTable t = setUpTable();
        for (int i = 0; i < kColCount; ++i) t.setColWidth(i, c.widths[i]);
        RecordingPrinter p;
        p.pageWidth = c.pageWidth;
        PrintTheStringList(t, "", p);
        for (const auto& r : rowsOf(p)) EXPECT_EQ(r.xs, c.xs);
    }
}

TEST(Printout, ColumnPositionsDoNotDependOnTheCallersRoundingMode) {
    const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        ResultsTable t = setUpTable();
        RecordingPrinter p;
        ResultsTable halves = setUpTable();
        for (int i = 0; i < kColCount; ++i) halves.setColWidth(i, 1);
        RecordingPrinter q;
        q.pageWidth = 403;  // Ratio 0.5: every product an exact half

        ASSERT_EQ(std::fesetround(mode), 0);
        PrintTheStringList(t, "", p);
        PrintTheStringList(halves, "", q);
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);

        EXPECT_EQ(after, mode) << "the caller's rounding mode is restored";
        for (const auto& r : rowsOf(p))
            EXPECT_EQ(r.xs, (std::vector<int>{200, 848, 1452, 2229, 3006, 3783}));
        for (const auto& r : rowsOf(q))
            EXPECT_EQ(r.xs, (std::vector<int>{200, 200, 200, 200, 200, 200}));
    }
}

TEST(Printout, PagingWithEveryHeight97) {
    ResultsTable t = setUpTable();
    appendRows(t, 195);  // 200 rows: pages 1 and 2 full, a third begun
    RecordingPrinter p;  // PageHeight 6814, every height 97
    PrintTheStringList(t, "", p);
    expectOneWholeJob(p);

    const auto rows = rowsOf(p);
    ASSERT_EQ(rows.size(), 200u);
    for (int r = 0; r <= 64; ++r) {
        EXPECT_EQ(rows[r].page, 1) << r;
        EXPECT_EQ(rows[r].y, 300 + 97 * r) << r;
    }
    EXPECT_EQ(rows[63].y, 6411);
    EXPECT_EQ(rows[64].y, 6508);
    for (int r = 65; r <= 129; ++r) {
        EXPECT_EQ(rows[r].page, 2) << r;
        EXPECT_EQ(rows[r].y, 297 + 97 * (r - 65)) << r;
    }
    EXPECT_EQ(rows[65].y, 297);
    EXPECT_EQ(rows[65].texts[0], "row 65");
    EXPECT_EQ(rows[129].y, 6505);
    EXPECT_EQ(rows[130].page, 3);
    EXPECT_EQ(rows[130].y, 297);
    EXPECT_EQ(p.count(CallKind::NewPage), 3);  // the last after row 194 (y 6505 on page 3)

    // The header row only once, at the top of page 1.
    EXPECT_EQ(rows[0].texts[0], "XTAL Freq");
    EXPECT_EQ(rows[0].y, 300);
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_NE(rows[r].texts[0], "XTAL Freq");

    // One heading per page, each drawn first on its page.
    for (int page = 1; page <= 4; ++page) {
        const auto on = p.textOutsOnPage(page);
        ASSERT_FALSE(on.empty()) << page;
        EXPECT_EQ(on.front().x, 200);
        EXPECT_EQ(on.front().y, 100);
        EXPECT_EQ(on.front().text, kHeadingNoFile);
    }
}

TEST(Printout, RowsAreSpacedByTheLastColumnsHeight) {
    ResultsTable t = setUpTable();
    AddRowToStringGrid(t, {"1", "2", "3", "4", "5", "short"});
    AddRowToStringGrid(t, {"1", "2", "3", "4", "5", "tall"});
    AddRowToStringGrid(t, {"1", "2", "3", "4", "5", "6"});
    RecordingPrinter p;
    p.height = [](std::string_view s) -> int {
        if (s == "short") return 10;
        if (s == "tall") return 150;
        return 97;
    };
    PrintTheStringList(t, "", p);
    const auto rows = rowsOf(p);
    ASSERT_EQ(rows.size(), 8u);  // the header row, 3 data rows, 4 empty rows
    EXPECT_EQ(rows[0].y, 300);
    EXPECT_EQ(rows[1].y, 397);
    EXPECT_EQ(rows[2].y, 407);  // + the height of "short" only
    EXPECT_EQ(rows[3].y, 557);  // + the height of "tall"
    EXPECT_EQ(rows[4].y, 654);
}

TEST(Printout, PageBreakIsTestedAfterDrawingAndOnlyBeyondTheLimit) {
    struct Case {
        int pageHeight;
        int lastRowOnPage1;
    };
    const Case cases[] = {
        {6811, 64},            // row 63 at exactly 6411 = limit: no break; row 64 at 6508 breaks
        {6810, 63},            // row 63 one unit beyond the limit: drawn, then the break
        {6814, 64}, {700, 1},  // row 1 at 397 is the first beyond 300
        {300, 0},              // the header row itself breaks page 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageHeight);
        ResultsTable t = setUpTable();
        appendRows(t, 80);
        RecordingPrinter p;
        p.pageHeight = c.pageHeight;
        PrintTheStringList(t, "", p);
        const auto rows = rowsOf(p);
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.lastRowOnPage1 + 1));
        EXPECT_EQ(rows[c.lastRowOnPage1].page, 1);
        EXPECT_EQ(rows[c.lastRowOnPage1 + 1].page, 2);
        EXPECT_EQ(rows[c.lastRowOnPage1 + 1].y, 297);
    }
}

TEST(Printout, RowWhoseCrystalTextIsExactlyZeroIsSkipped) {
    ResultsTable t = setUpTable();
    ClearStringGrid(t);
    const char* crystals[] = {"1", "0", "0.0", " 0", "00", "0", "0 ", "2"};
    for (const char* x : crystals) AddRowToStringGrid(t, {x, "a", "b", "c", "d", "e"});
    RecordingPrinter p;
    PrintTheStringList(t, "", p);

    const auto rows = rowsOf(p);
    std::vector<std::string> printed;
    for (const auto& r : rows) printed.push_back(r.texts[0]);
    EXPECT_EQ(printed,
              (std::vector<std::string>{"XTAL Freq", "1", "0.0", " 0", "00", "0 ", "2", ""}));
    // No gap where the skipped rows were, and nothing of them measured or drawn.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].y, 300 + 97 * int(i));
    for (const auto& c : p.calls) EXPECT_NE(c.text, "0");
}

TEST(Printout, FinalPageWithOnlyTheContinuationHeading) {
    struct Case {
        const char* name;
        bool cleared;
        int appends;
        int visibleRowsOnLastPage;  // rows drawn on the last page (empty texts)
    };
    const Case cases[] = {
        // 65 rows: the empty row 64 passes the limit, the last page gets only its heading.
        {"start-up table, limit passed by an empty row", false, 60, 0},
        {"cleared table, limit passed by the empty row", true, 63, 0},
        // The last data row passes it: the trailing empty row follows on the last page.
        {"cleared table, limit passed by the last data row", true, 64, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable t = setUpTable();
        if (c.cleared) ClearStringGrid(t);
        appendRows(t, c.appends);
        RecordingPrinter p;
        PrintTheStringList(t, "", p);
        expectOneWholeJob(p);
        ASSERT_EQ(p.count(CallKind::NewPage), 1);

        const auto last = p.textOutsOnPage(2);
        ASSERT_EQ(last.size(), 1u + kColCount * c.visibleRowsOnLastPage);
        EXPECT_EQ(last[0].text, kHeadingNoFile);
        for (std::size_t i = 1; i < last.size(); ++i) EXPECT_EQ(last[i].text, "");
        EXPECT_EQ(p.calls.back().kind, CallKind::EndDoc);
    }
}

TEST(Printout, HeadingAndBodyFonts) {
    ResultsTable t = setUpTable();
    appendRows(t, 70);
    RecordingPrinter p;
    PrintTheStringList(t, "list.txt", p);
    const auto d = split(p);

    ASSERT_EQ(d.headings.size(), 2u);
    const PrinterFont first = d.headings[0].font;
    EXPECT_EQ(first.Name, "Times New Roman");
    EXPECT_EQ(first.Size, 12);
    EXPECT_EQ(first.Style, (FontStyles{.Bold = true, .Italic = false, .Underline = true}));
    EXPECT_EQ(first.Orientation, 0);  // the surface's initial font: upright

    const PrinterFont cont = d.headings[1].font;
    EXPECT_EQ(d.headings[1].page, 2);
    EXPECT_EQ(cont.Name, "Tahoma");
    EXPECT_EQ(cont.Size, 12);
    EXPECT_EQ(cont.Style, (FontStyles{.Bold = false, .Italic = false, .Underline = true}));
    EXPECT_EQ(cont.Orientation, 10);
    EXPECT_EQ(d.headings[1].brush, BrushStyle::bsClear);

    const PrinterFont body{"Tahoma", 10, {}, 10};
    for (const auto& c : d.cells) {
        EXPECT_EQ(c.font, body);
        EXPECT_EQ(c.brush, BrushStyle::bsClear);
    }
    // Measured in the font it is drawn in.
    for (const auto& c : p.calls)
        if (c.kind == CallKind::TextHeight) {
            EXPECT_EQ(c.font, body);
        }
}

TEST(Printout, SurfaceFontCarriesOverToTheNextPrintout) {
    ResultsTable t = setUpTable();
    appendRows(t, 3);
    RecordingPrinter p;  // one surface for the whole run

    PrintTheStringList(t, "", p);
    EXPECT_EQ(split(p).headings.at(0).font.Orientation, 0);
    EXPECT_EQ(p.Font(), (PrinterFont{"Tahoma", 10, {}, 10}));  // left as the body font

    p.calls.clear();
    PrintTheStringList(t, "", p);
    const PrinterFont second = split(p).headings.at(0).font;
    EXPECT_EQ(second, (PrinterFont{"Times New Roman", 12, {true, false, true}, 10}));
}

TEST(Printout, FirstHeadingSetsOnlyFaceSizeAndStyle) {
    // A surface whose first font is italic and turned: the style is replaced as a set, the
    // orientation kept.
    RecordingPrinter p(PrinterFont{"Courier", 7, {false, true, false}, 450});
    ResultsTable t = setUpTable();
    PrintTheStringList(t, "", p);
    EXPECT_EQ(split(p).headings.at(0).font,
              (PrinterFont{"Times New Roman", 12, {true, false, true}, 450}));
}

TEST(Printout, HeadingText) {
    struct Case {
        std::string filename;
        std::string heading;
    };
    const Case cases[] = {
        {"", "VESK crystal combinations  "},
        {"/home/ham/crystals/list.txt", "VESK crystal combinations  /home/ham/crystals/list.txt"},
        {"C:\\Lists\\old radios.txt", "VESK crystal combinations  C:\\Lists\\old radios.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        ResultsTable t = setUpTable();
        appendRows(t, 70);
        RecordingPrinter p;
        PrintTheStringList(t, c.filename, p);
        EXPECT_EQ(p.Title(), "VESK crystal combinations");
        EXPECT_EQ(p.calls.front().title, "VESK crystal combinations");  // set before BeginDoc
        const auto d = split(p);
        ASSERT_EQ(d.headings.size(), 2u);
        for (const auto& h : d.headings) {
            EXPECT_EQ(h.text, c.heading);
            EXPECT_EQ(h.x, 200);
            EXPECT_EQ(h.y, 100);
        }
    }
}

TEST(Printout, StartUpAndClearedTables) {
    struct Case {
        const char* name;
        bool cleared;
        std::size_t rows;
    };
    const Case cases[] = {{"start-up", false, 5}, {"after Clear grid", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable t = setUpTable();
        if (c.cleared) ClearStringGrid(t);
        RecordingPrinter p;
        PrintTheStringList(t, "", p);
        expectOneWholeJob(p);
        EXPECT_EQ(p.count(CallKind::NewPage), 0);
        EXPECT_EQ(p.calls.back().kind, CallKind::EndDoc);

        const auto rows = rowsOf(p);
        ASSERT_EQ(rows.size(), c.rows);
        std::vector<Call> visible;
        for (const auto& o : p.textOuts())
            if (!o.text.empty()) visible.push_back(o);
        ASSERT_EQ(visible.size(), 7u);  // the heading and the six titles, nothing else
        EXPECT_EQ(visible[0].text, kHeadingNoFile);
        const std::vector<int> xs{200, 848, 1452, 2229, 3006, 3783};
        for (int i = 0; i < kColCount; ++i) {
            EXPECT_EQ(visible[i + 1].text, kColumnTitles[i]);
            EXPECT_EQ(visible[i + 1].x, xs[i]);
            EXPECT_EQ(visible[i + 1].y, 300);
        }
    }
}

TEST(Printout, NotApplicableTextIsPrintedWithItsBlanks) {
    ResultsTable t = setUpTable();
    ClearStringGrid(t);
    AddRowToStringGrid(t, {"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "});
    RecordingPrinter p;
    PrintTheStringList(t, "", p);
    const auto rows = rowsOf(p);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].texts,
              (std::vector<std::string>{"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "}));
}

TEST(Printout, EveryJobBegunIsEndedWhenSomethingThrows) {
    struct Case {
        CallKind kind;
        int nth;
        const char* message;
    };
    const Case cases[] = {
        {CallKind::TextOut, 1, "Printer is not currently printing"},  // the first heading
        {CallKind::PageWidth, 1, "Printer selected is not valid"},
        {CallKind::TextHeight, 100, "out of paper"},
        {CallKind::TextOut, 200, "out of paper"},
        {CallKind::PageHeight, 40, "out of paper"},
        {CallKind::NewPage, 1, "out of paper"},
        {CallKind::EndDoc, 1, "spooler gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ResultsTable t = setUpTable();
        appendRows(t, 100);
        RecordingPrinter p;
        p.fail = RecordingPrinter::Failure{c.kind, c.nth, c.message};
        try {
            PrintTheStringList(t, "", p);
            ADD_FAILURE() << "no exception";
        } catch (const EPrinter& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        expectOneWholeJob(p);
        if (c.kind != CallKind::EndDoc) {
            EXPECT_EQ(p.calls.back().kind, CallKind::Abort);
        }
    }
}

TEST(Printout, FailedBeginDocEndsNothing) {
    // A job of an earlier request is still open (its NewPage let the window run): the second
    // request fails at BeginDoc and must not end the other job.
    ResultsTable t = setUpTable();
    RecordingPrinter p;
    p.printing = true;
    p.pageNo = 3;
    try {
        PrintTheStringList(t, "", p);
        ADD_FAILURE() << "no exception";
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "Printing in progress");
    }
    EXPECT_TRUE(p.printing);
    EXPECT_TRUE(p.calls.empty());
}

TEST(Printout, SecondPrintFromInsideNewPageFailsAndTheFirstJobGoesOn) {
    ResultsTable t = setUpTable();
    appendRows(t, 100);
    RecordingPrinter p;
    std::string inner;
    p.onNewPage = [&] {
        // What the window's error wrapper would do with a second "Print results".
        try {
            PrintTheStringList(t, "", p);
        } catch (const EPrinter& e) {
            inner = e.what();
        }
    };
    PrintTheStringList(t, "", p);
    EXPECT_EQ(inner, "Printing in progress");
    expectOneWholeJob(p);
    EXPECT_EQ(rowsOf(p).size(), 105u);
    EXPECT_EQ(split(p).headings.at(1).font, (PrinterFont{"Tahoma", 12, {false, false, true}, 10}));
}

TEST(Printout, TableChangedDuringThePrintout) {
    struct Case {
        const char* name;
        std::function<void(ResultsTable&)> change;
        std::function<std::string(int)> expected;  // crystal text expected for rows 65..104
    };
    const Case cases[] = {
        {"cleared: the remaining rows print as empty texts",
         [](ResultsTable& t) { ClearStringGrid(t); }, [](int) { return std::string(); }},
        {"cleared and refilled: rows print as they then stand, beyond the count empty",
         [](ResultsTable& t) {
             ClearStringGrid(t);
             appendRows(t, 3000, 1, "new ");  // enough to move the table's storage
         },
         [](int r) { return "new " + std::to_string(r); }},
        {"refilled with fewer rows: rows beyond the new count print empty",
         [](ResultsTable& t) {
             ClearStringGrid(t);
             appendRows(t, 70, 1, "new ");  // rows 1..70 written, 71 empty, count 72
         },
         [](int r) { return r <= 70 ? "new " + std::to_string(r) : std::string(); }},
        {"shortened without erasing: hidden rows no longer exist for the printout",
         [](ResultsTable& t) { t.setRowCount(80); },
         [](int r) { return r < 80 ? "row " + std::to_string(r) : std::string(); }},
        {"grown: new rows up to the count taken at the start print, the rest not",
         [](ResultsTable& t) { appendRows(t, 50, 101, "more "); },
         [](int r) { return (r <= 100 ? "row " : "more ") + std::to_string(r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable t = setUpTable();
        appendRows(t, 100);  // 105 rows: 0..64 on page 1, 65..104 on page 2
        RecordingPrinter p;
        bool changed = false;
        p.onNewPage = [&] {
            if (!changed) c.change(t);
            changed = true;
        };
        PrintTheStringList(t, "", p);
        expectOneWholeJob(p);
        const auto rows = rowsOf(p);
        ASSERT_EQ(rows.size(), 105u);
        EXPECT_EQ(rows[64].texts[0], "row 64");
        for (int r = 65; r < 105; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(rows[r].texts[0], c.expected(r));
            EXPECT_EQ(rows[r].y, 297 + 97 * (r - 65));
        }
    }
}

TEST(Printout, FileNameIsReadWhenEachHeadingIsDrawn) {
    ResultsTable t = setUpTable();
    appendRows(t, 70);
    std::string FilenameX = "first.txt";
    RecordingPrinter p;
    p.onNewPage = [&] { FilenameX = "second.txt"; };  // a crystal list run during the job
    PrintTheStringList(t, FilenameX, p);
    const auto d = split(p);
    ASSERT_EQ(d.headings.size(), 2u);
    EXPECT_EQ(d.headings[0].text, "VESK crystal combinations  first.txt");
    EXPECT_EQ(d.headings[1].text, "VESK crystal combinations  second.txt");
}

TEST(Printout, CallOrder) {
    ResultsTable t = setUpTable();
    ClearStringGrid(t);
    RecordingPrinter p;
    p.pageHeight = 300;  // a break after every row
    PrintTheStringList(t, "", p);
    std::vector<CallKind> kinds;
    for (const auto& c : p.calls) kinds.push_back(c.kind);
    using K = CallKind;
    std::vector<K> expected{K::BeginDoc, K::TextOut, K::PageWidth};
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < kColCount; ++c) {
            expected.push_back(K::TextHeight);
            expected.push_back(K::TextOut);
        }
        expected.push_back(K::PageHeight);
        expected.push_back(K::NewPage);  // both rows lie beyond the limit of -100
        expected.push_back(K::TextOut);
    }
    expected.push_back(K::EndDoc);
    EXPECT_EQ(kinds, expected);
}

}  // namespace
}  // namespace xtal::test

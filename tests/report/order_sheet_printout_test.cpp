// The order sheet's page layout against a recording surface that measures every character
// alike: where the texts go, the page breaks with the titles again, the summary last, and
// texts cut to their column.
#include "order_sheet_printout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xtal;

namespace {

struct Drawn {
    int page;
    int x, y;
    std::string text;
    bool bold;
};

// 10 units a character (a UTF-8 character counts once), lines of 100.
class MeasuringFake : public MeasuringSurface {
public:
    int width = 2000, height = 1500;
    int pages = 0;
    bool open = false, aborted = false;
    int failAtText = 0;  // the nth TextOut throws; 0: none
    std::vector<Drawn> drawn;

    void BeginDoc() override {
        open = true;
        pages = 1;
    }
    void NewPage() override { ++pages; }
    void EndDoc() override { open = false; }
    void Abort() noexcept override {
        open = false;
        aborted = true;
    }
    int PageWidth() override { return width; }
    int PageHeight() override { return height; }
    void TextOut(int x, int y, std::string_view text) override {
        if (failAtText && static_cast<int>(drawn.size()) + 1 == failAtText)
            throw std::runtime_error("paper jam");
        drawn.push_back({pages, x, y, std::string(text), Font().Style.Bold});
    }
    int TextHeight(std::string_view) override { return 100; }
    int TextWidth(std::string_view text) override {
        int chars = 0;
        for (const char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
        return 10 * chars;
    }
};

OrderSheetPrintout sheetOf(int rows) {
    OrderSheetPrintout s;
    s.title = "70 cm portable";
    s.heading = {"TX f = 24x, RX f = 24x + 21.4; pull within 30 ppm", "Holder HC-25/U"};
    s.columns = {"Name", "Channel", "Role", "Label"};
    for (int r = 0; r < rows; ++r)
        s.rows.push_back({"ch" + std::to_string(r), "430." + std::to_string(r), r % 2 ? "RX" : "TX",
                          r == 0 ? "" : "drawer 1"});
    s.summary = "6 channels, 12 needs: 9 served from the box, 3 to order";
    return s;
}

std::vector<Drawn> onPage(const std::vector<Drawn>& drawn, int page) {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn)
        if (d.page == page) out.push_back(d);
    return out;
}

}  // namespace

TEST(OrderSheetPrintout, HeadingTableAndSummaryOnOnePage) {
    MeasuringFake p;
    printOrderSheet(sheetOf(3), p);
    EXPECT_FALSE(p.open);
    EXPECT_EQ(p.Title(), "Order sheet: 70 cm portable");
    ASSERT_EQ(p.pages, 1);
    // Title, two heading lines, four titles, 3 rows of 4 cells but for row 0's empty label,
    // the summary.
    ASSERT_EQ(p.drawn.size(), 1u + 2 + 4 + 11 + 1);
    const Drawn& title = p.drawn[0];
    EXPECT_EQ(title.text, "70 cm portable");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.x, kSheetMarginX);
    EXPECT_EQ(title.y, kSheetMarginY);
    EXPECT_EQ(p.drawn[1].y, kSheetMarginY + 100);
    EXPECT_EQ(p.drawn[2].text, "Holder HC-25/U");
    // A blank line, then the titles in bold; each column as wide as its widest text
    // ("Channel" and "drawer 1" are 70 and 80 units) and a gap.
    struct Cell {
        std::size_t at;
        const char* text;
        int x, y;
        bool bold;
    };
    const int titles = kSheetMarginY + 400;
    const int x1 = kSheetMarginX + 40 + kSheetColumnGap;  // "Name" and "ch0" are 40 and 30
    const int x2 = x1 + 70 + kSheetColumnGap;
    const int x3 = x2 + 40 + kSheetColumnGap;
    const Cell cells[] = {
        {3, "Name", kSheetMarginX, titles, true},
        {4, "Channel", x1, titles, true},
        {5, "Role", x2, titles, true},
        {6, "Label", x3, titles, true},
        {7, "ch0", kSheetMarginX, titles + 100, false},
        {9, "TX", x2, titles + 100, false},
        {10, "ch1", kSheetMarginX, titles + 200, false},
        {13, "drawer 1", x3, titles + 200, false},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        const Drawn& d = p.drawn[c.at];
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.bold, c.bold);
    }
    // The summary a blank line under the last row.
    EXPECT_EQ(p.drawn.back().text, "6 channels, 12 needs: 9 served from the box, 3 to order");
    EXPECT_EQ(p.drawn.back().y, titles + 500);
}

TEST(OrderSheetPrintout, PagesBreakWithTheTitlesAgainAndEveryRowInOrder) {
    MeasuringFake p;
    const OrderSheetPrintout sheet = sheetOf(40);
    printOrderSheet(sheet, p);
    // Rows fit while they end above the foot (1300): page 1's after its heading and titles,
    // the later pages' after their titles.
    ASSERT_GE(p.pages, 3);
    std::vector<std::string> names;
    for (int page = 1; page <= p.pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<Drawn> d = onPage(p.drawn, page);
        // Every page starts its table with the titles, in bold.
        const std::size_t first = page == 1 ? 3 : 0;
        ASSERT_GT(d.size(), first + 4);
        EXPECT_EQ(d[first].text, "Name");
        EXPECT_TRUE(d[first].bold);
        if (page > 1) {
            EXPECT_EQ(d[first].y, kSheetMarginY);
        }
        for (const Drawn& t : d) {
            EXPECT_LE(t.y + 100, p.height - kSheetBottom) << t.text;
            if (t.x == kSheetMarginX && t.text.rfind("ch", 0) == 0) names.push_back(t.text);
        }
    }
    ASSERT_EQ(names.size(), sheet.rows.size());
    for (std::size_t r = 0; r < names.size(); ++r) EXPECT_EQ(names[r], sheet.rows[r][0]);
    EXPECT_EQ(p.drawn.back().text, sheet.summary);
    EXPECT_EQ(p.drawn.back().page, p.pages);
}

TEST(OrderSheetPrintout, SummaryOnANewPageUnderTheTitlesWhenNoRoomIsLeft) {
    // Page 1 holds six rows, from y 650 to 1250; the summary's blank line and line would end
    // below the foot at 1300.
    MeasuringFake p;
    printOrderSheet(sheetOf(6), p);
    ASSERT_EQ(p.pages, 2);
    const std::vector<Drawn> last = onPage(p.drawn, 2);
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last[0].text, "Name");
    EXPECT_EQ(last[4].text, sheetOf(6).summary);
    EXPECT_EQ(last[4].y, kSheetMarginY + 100);
}

TEST(OrderSheetPrintout, TheLastColumnTakesWhatIsLeftAndLongTextsAreCut) {
    MeasuringFake p;
    p.width = 900;  // the table may reach 700
    OrderSheetPrintout sheet = sheetOf(2);
    sheet.rows[1][3] = "a label much longer than the page is wide";
    printOrderSheet(sheet, p);
    // The label column starts at 530 (after Name, Channel and Role) and keeps 170 units:
    // 14 characters and the ellipsis.
    std::vector<std::string> labels;
    for (const Drawn& d : p.drawn)
        if (d.x == 530) labels.push_back(d.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"Label", "a label much l..."}));
}

TEST(OrderSheetPrintout, NumbersEndAtTheirColumnsRightEdge) {
    MeasuringFake p;
    OrderSheetPrintout sheet = sheetOf(11);
    sheet.rightAligned = {false, true};
    printOrderSheet(sheet, p);
    // "Channel" (70 units) is the widest of its column: "430.0" (50) ends with it, and so
    // does "430.10" (60), on the second page under the titles again.
    const int x1 = kSheetMarginX + 40 + kSheetColumnGap;
    std::vector<std::pair<std::string, int>> channel;
    for (const Drawn& d : p.drawn)
        if (d.text == "Channel" || d.text == "430.0" || d.text == "430.10")
            channel.emplace_back(d.text, d.x);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Channel", x1}, {"430.0", x1 + 20}, {"Channel", x1}, {"430.10", x1 + 10}};
    EXPECT_EQ(channel, expected);
}

TEST(OrderSheetPrintout, FitTextCutsWholeCharactersAndEndsInAnEllipsis) {
    MeasuringFake p;
    struct Case {
        const char* text;
        int width;
        const char* fitted;
    };
    const Case cases[] = {
        {"HC-25/U", 70, "HC-25/U"},  // fits exactly
        {"HC-25/U", 69, "HC-..."},   // 3 characters and the ellipsis: 60
        {"±10 ppm", 50, "±1..."},    // the ± is one character
        {"abc", 20, "..."},          // not even one character fits beside the ellipsis
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fitText(c.text, c.width, p), c.fitted);
    }
}

TEST(OrderSheetPrintout, AFailureAbortsTheJobAndPassesThrough) {
    MeasuringFake p;
    p.failAtText = 5;
    EXPECT_THROW(printOrderSheet(sheetOf(3), p), std::runtime_error);
    EXPECT_TRUE(p.aborted);
    EXPECT_FALSE(p.open);
}

// The order sheet's pages.
#include "order_sheet_printout.h"

#include <algorithm>
#include <cstddef>

namespace xtal {

namespace {

// Lays out a titled table on pages in one downward pass, every text going out at the running
// height y_, which then moves down. run() opens the job and closes or aborts it around draw(),
// which writes the heading, fixes the columns and then draws titles, rows and summary. Drawing
// cells relies on lineHeight_, widths_ and xs_, so these are set before the first titles.
// Measuring and drawing both use the surface's current font, so the font is set ahead of each
// step.
class SheetLayout {
public:
    SheetLayout(const OrderSheetPrintout& sheet, MeasuringSurface& printer)
        : sheet_(sheet), p_(printer) {}

    void run() {
        p_.setTitle("Order sheet: " + sheet_.title);
        p_.setBrushStyle(BrushStyle::bsClear);
        // Stays outside the try: when this throws no job is open, so there is nothing to abort.
        p_.BeginDoc();
        try {
            draw();
            p_.EndDoc();
        } catch (...) {
            p_.Abort();
            throw;
        }
    }

private:
    // Sets all four fields because the surface keeps its font between printouts, and an underline
    // or a rotation left by an earlier one would show here.
    void setFont(int size, bool bold) {
        PrinterFont& f = p_.Font();
        f.Name = "Tahoma";
        f.Size = size;
        f.Style = FontStyles{bold, false, false};
        f.Orientation = 0;
    }

    void draw() {
        bottom_ = p_.PageHeight() - kSheetBottom;
        y_ = kSheetMarginY;
        setFont(kSheetTitleSize, true);
        p_.TextOut(kSheetMarginX, y_, sheet_.title);
        y_ += p_.TextHeight(sheet_.title);
        setFont(kSheetTextSize, false);
        for (const std::string& line : sheet_.heading) {
            p_.TextOut(kSheetMarginX, y_, line);
            y_ += p_.TextHeight(line);
        }
        lineHeight_ = p_.TextHeight("Hg");
        y_ += lineHeight_;  // a blank line before the table
        sizeColumns();
        drawTitles();
        setFont(kSheetTextSize, false);
        for (const std::vector<std::string>& row : sheet_.rows) {
            // Tested before drawing, so a row may end exactly on bottom_: with bottom_ 6400 and
            // lines of 100, a row at 6300 stays and one at 6301 moves on.
            if (y_ + lineHeight_ > bottom_) nextPage();
            drawRow(row);
        }
        // The summary stands a blank line under the last row.
        if (y_ + 2 * lineHeight_ > bottom_)
            nextPage();
        else
            y_ += lineHeight_;
        setFont(kSheetTextSize, false);
        p_.TextOut(kSheetMarginX, y_, sheet_.summary);
    }

    void sizeColumns() {
        const std::size_t n = sheet_.columns.size();
        widths_.assign(n, 0);
        // Titles are measured in bold, as they are drawn; the cells below are measured in the
        // regular face.
        setFont(kSheetTextSize, true);
        for (std::size_t c = 0; c < n; ++c) widths_[c] = p_.TextWidth(sheet_.columns[c]);
        setFont(kSheetTextSize, false);
        for (const std::vector<std::string>& row : sheet_.rows)
            for (std::size_t c = 0; c < n && c < row.size(); ++c)
                if (!row[c].empty()) widths_[c] = std::max(widths_[c], p_.TextWidth(row[c]));
        xs_.assign(n, kSheetMarginX);
        // Widths of 300 and 500 put the first three columns at 200, 560 and 1120.
        for (std::size_t c = 1; c < n; ++c) xs_[c] = xs_[c - 1] + widths_[c - 1] + kSheetColumnGap;
        // The last column takes what is left of the page when the table is wider than it.
        const int right = p_.PageWidth() - kSheetMarginX;
        if (n > 0 && xs_[n - 1] + widths_[n - 1] > right)
            widths_[n - 1] = std::max(0, right - xs_[n - 1]);
    }

    void drawTitles() {
        setFont(kSheetTextSize, true);
        drawCells(sheet_.columns);
        setFont(kSheetTextSize, false);
    }

    void drawRow(const std::vector<std::string>& row) { drawCells(row); }

    void drawCells(const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size() && c < xs_.size(); ++c) {
            if (cells[c].empty()) continue;
            const int width = p_.TextWidth(cells[c]);
            const bool right = c < sheet_.rightAligned.size() && sheet_.rightAligned[c];
            // A cut text starts at the column's left edge even in a right-aligned column.
            if (width > widths_[c])
                p_.TextOut(xs_[c], y_, fitText(cells[c], widths_[c], p_));
            else if (right)
                p_.TextOut(xs_[c] + widths_[c] - width, y_, cells[c]);
            else
                p_.TextOut(xs_[c], y_, cells[c]);
        }
        y_ += lineHeight_;
    }

    // drawTitles() leaves the regular font set, so the interrupted rows go on unchanged.
    void nextPage() {
        p_.NewPage();
        y_ = kSheetMarginY;
        drawTitles();
    }

    const OrderSheetPrintout& sheet_;
    MeasuringSurface& p_;
    std::vector<int> widths_, xs_;
    int y_ = 0, bottom_ = 0, lineHeight_ = 0;
};

}  // namespace

std::string fitText(std::string_view text, int width, MeasuringSurface& printer) {
    if (printer.TextWidth(text) <= width) return std::string(text);
    // Where each character starts; a start of k characters is text[0, ends[k]).
    std::vector<std::size_t> ends{0};
    // Bytes of the form 10xxxxxx continue a character and are no place to cut: "aé" gives ends 0,
    // 1, 3.
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    const auto cutAt = [&](std::size_t k) {
        std::string cut(text.substr(0, ends[k]));
        cut += kSheetEllipsis;
        return cut;
    };
    // Widths grow with the characters taken: the longest start that fits with the ellipsis
    // after it is found by halving (none at all when not even the ellipsis fits).
    std::size_t lo = 0, hi = ends.size() - 1;
    while (lo < hi) {
        // Rounded up so the range always shrinks: with lo 3 and hi 4, rounding down would try 3
        // forever.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (printer.TextWidth(cutAt(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return cutAt(lo);
}

void printOrderSheet(const OrderSheetPrintout& sheet, MeasuringSurface& printer) {
    SheetLayout(sheet, printer).run();
}

}  // namespace xtal

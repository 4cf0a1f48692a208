// The order sheet as printed pages: a heading (the radio, its formulas, its order notes), the
// table with its column titles on every page, and the summary last, drawn through the abstract
// printing surface (printout.h) with text widths measured by it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printout.h"

namespace xtal {

// A printing surface that also measures how wide a text is: columns are as wide as their
// widest text, which only the surface's fonts can tell.
class MeasuringSurface : public PrinterSurface {
public:
    using PrinterSurface::PrinterSurface;
    // The width of `text` in the current font, in device units.
    virtual int TextWidth(std::string_view text) = 0;
};

// What the pages show, as texts: the layout knows nothing of radios or crystals.
struct OrderSheetPrintout {
    std::string title;                           // the first line of the heading, larger
    std::vector<std::string> heading;            // the lines under it: formulas, order notes
    std::vector<std::string> columns;            // the table's titles
    std::vector<bool> rightAligned;              // per column: numbers, set flush right
    std::vector<std::vector<std::string>> rows;  // its cells, one vector per row
    std::string summary;                         // the last line
};

// The layout's fixed values, in device units of a 600 dpi page.
inline constexpr int kSheetMarginX = 200;   // left of every text
inline constexpr int kSheetMarginY = 150;   // above the first line of every page
inline constexpr int kSheetBottom = 200;    // kept free at the foot of every page
inline constexpr int kSheetColumnGap = 60;  // between two columns
inline constexpr std::string_view kSheetEllipsis = "...";

// The fonts: the title, the heading's lines and the rows, the column titles.
inline constexpr int kSheetTitleSize = 14;
inline constexpr int kSheetTextSize = 9;

// One job on `printer` titled "Order sheet: TITLE": the heading on the first page, then the
// rows, a new page whenever the next row would reach the foot, each page beginning with the
// column titles; the summary after the last row (on a page of its own when no room is left,
// under the titles again). A column is as wide as its widest text and its title; when the
// columns are wider than the page the last one takes what is left, and a text longer than
// its column is cut and ends in "...". A right-aligned column's texts and title end at its
// right edge. Every job begun is ended; a failure aborts it and
// passes through.
void printOrderSheet(const OrderSheetPrintout& sheet, MeasuringSurface& printer);

// `text` cut to fit `width` in the printer's current font, ending in "..." when cut; whole
// UTF-8 characters only. Exposed for tests.
std::string fitText(std::string_view text, int width, MeasuringSurface& printer);

}  // namespace xtal

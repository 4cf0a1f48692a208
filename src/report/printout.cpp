// The results printout's page layout, step by step over a PrinterSurface.
#include "printout.h"

#include <cmath>
#include <limits>

#include "fp_env.h"

namespace xtal {

namespace {

// Integer addition that wraps on overflow instead of being undefined.
int32_t addWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Nearest integer, an exact half to the even neighbour. floor and the subtraction below are
// exact, so no rounding mode is involved.
int32_t roundHalfEven(Extended v) {
    if (isnan(v)) return 0;  // only with a zero total width, which the table never has
    constexpr Extended lo = std::numeric_limits<int32_t>::min();
    constexpr Extended hi = std::numeric_limits<int32_t>::max();
    if (v <= lo) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    Extended f = floor(v);
    const Extended frac = v - f;
    if (frac > Extended(0.5) || (frac == Extended(0.5) && fmod(f, Extended(2)) != 0)) f += 1;
    return static_cast<int32_t>(f);
}

// The cell text as it stands now, copied: the surface may run handlers that append rows and
// move the table's storage, so no view into it is kept across a surface call. A row at or
// beyond the table's current row count no longer exists and reads as empty.
void readCell(const ResultsTable& t, int c, int32_t r, std::string& out) {
    if (r < t.rowCount())
        out.assign(t.cell(c, r));
    else
        out.clear();
}

void bodyFont(const ResultsTable& t, PrinterSurface& p) {
    p.Font().Assign(t.font());
    p.Font().Size = 10;
}

std::string headingText(const PrinterSurface& p, const std::string& FilenameX) {
    return p.Title() + "  " + FilenameX;
}

void printRows(const ResultsTable& table, const std::string& FilenameX, PrinterSurface& printer) {
    // Step 2: the first-page heading; only face, size and style change.
    printer.Font().Name = "Times New Roman";
    printer.Font().Size = 12;
    printer.Font().Style = FontStyles{.Bold = true, .Italic = false, .Underline = true};
    printer.TextOut(kHeadingX, kHeadingY, headingText(printer, FilenameX));

    // Step 3.
    int32_t HeightProgress = kFirstRowY;
    int32_t lastHeight = 0;

    // Steps 4 and 5.
    double TotalPwidth = 0.0;
    for (int c = 0; c < table.colCount(); ++c) TotalPwidth += table.colWidth(c);
    const double Ratio = columnRatio(printer.PageWidth(), TotalPwidth);

    // Step 6.
    bodyFont(table, printer);
    printer.setBrushStyle(BrushStyle::bsClear);

    // Step 7: the row count once, every row read as it stands when it is drawn.
    const int32_t rows = table.rowCount();
    std::string text;
    for (int32_t r = 0; r < rows; ++r) {
        readCell(table, 0, r, text);
        if (text == "0") continue;

        HeightProgress = addWrapped(HeightProgress, lastHeight);
        int32_t x = kFirstColumnX;
        int prevWidth = 0;
        const int cols = table.colCount();
        for (int c = 0; c < cols; ++c) {
            x = addWrapped(x, columnStep(prevWidth, Ratio));
            prevWidth = table.colWidth(c);
            readCell(table, c, r, text);
            lastHeight = printer.TextHeight(text);
            printer.TextOut(x, HeightProgress, text);
        }

        if (HeightProgress > printer.PageHeight() - kPageMargin) {
            printer.NewPage();
            // The continuation heading keeps the body font's face and orientation.
            printer.Font().Size = 12;
            printer.Font().Style = FontStyles{.Bold = false, .Italic = false, .Underline = true};
            printer.TextOut(kHeadingX, kHeadingY, headingText(printer, FilenameX));
            HeightProgress = kContinuationBaseY;
            bodyFont(table, printer);
        }
    }
}

}  // namespace

double columnRatio(int pageWidth, double totalWidth) {
    const ExtendedScope scope;
    const Extended q =
        (static_cast<Extended>(pageWidth) - kPageMargin) / static_cast<Extended>(totalWidth);
    return static_cast<double>(q);
}

int32_t columnStep(int prevWidth, double ratio) {
    const ExtendedScope scope;
    return roundHalfEven(static_cast<Extended>(prevWidth) * static_cast<Extended>(ratio));
}

void PrintTheStringList(const ResultsTable& table, const std::string& FilenameX,
                        PrinterSurface& printer) {
    printer.setTitle(kJobTitle);
    printer.BeginDoc();  // nothing to end when this throws
    try {
        printRows(table, FilenameX, printer);
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        throw;
    }
}

}  // namespace xtal

// The results printout: its page layout, drawn through an abstract printing surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "results_table.h"

namespace xtal {

// A font style set: any combination of the three.
struct FontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const FontStyles&) const = default;
};

// The drawing surface's font. Character set and colour are left out: the program only ever
// uses the default character set and the window-text colour, in the table font and in the
// surface's own first font alike.
struct PrinterFont {
    std::string Name = "Tahoma";
    int Size = 8;         // points; the adapter turns it into device units by its resolution
    FontStyles Style;     // replaced as a whole by an assignment to Style
    int Orientation = 0;  // tenths of a degree, counter-clockwise

    // The whole-font copy (TFont.Assign): face, point size, style and orientation.
    void Assign(const TableFont& f) {
        Name = f.Name;
        Size = f.Size;
        Style = {f.Bold, f.Italic, f.Underline};
        Orientation = f.Orientation;
    }

    bool operator==(const PrinterFont&) const = default;
};

// The text background of the drawing surface (Brush.Style): filled or not.
enum class BrushStyle { bsSolid, bsClear };

// The process-wide printer and its drawing surface, as the printout asks for them. One object
// lives for the whole run, so its job title, font and background persist from one printout to
// the next; each change names what it changes and leaves the rest as it was.
//
// An adapter (the Qt one over QPrinter/QPainter, a test's recording fake) implements the pure
// virtual operations and reads Title(), Font() and brushStyle() when it begins a job, measures
// or draws. Failures are thrown as EPrinter with their own messages ("Printing in progress",
// "Printer selected is not valid", "Printer is not currently printing", ...).
//
// Re-entrance: NewPage() is where an adapter may let the window handle waiting input (the
// printing service's abort callback). Handlers run there may change the results table, and
// may try to print again; the adapter refuses a second BeginDoc while its job is open. The
// layout keeps no reference into the table across any call on this interface.
//
// For a Qt adapter: Size is points, so a QFont pixel size of round(Size x resolution / 72)
// on the printer; Orientation turns the text counter-clockwise about (x, y), so the painter
// is translated to (x, y) and rotated by -Orientation / 10.0 degrees before drawing at the
// top-left (baseline at the font's ascent); bsSolid fills the text's cell, bsClear does not.
class PrinterSurface {
public:
    explicit PrinterSurface(PrinterFont initialFont = {}) : font_(std::move(initialFont)) {}
    virtual ~PrinterSurface() = default;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    // The job title, also the job's name for the printing service (read at BeginDoc).
    const std::string& Title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Opens a job on the current printer under Title(); page 1 begins. Throws EPrinter
    // (then no job is open).
    virtual void BeginDoc() = 0;
    // Ends the current page and begins the next; may let the window handle waiting input.
    virtual void NewPage() = 0;
    // Ends the last page and hands the job over. Leaves no job open, also when it throws.
    virtual void EndDoc() = 0;
    // Ends the open job after a failure, quietly: the layout calls it when anything threw
    // after a successful BeginDoc, then rethrows. The adapter may hand over what was drawn
    // (as EndDoc) or cancel the job (QPrinter::abort); either way no job is open afterwards.
    // Does nothing when no job is open. Must not throw.
    virtual void Abort() noexcept = 0;

    // The printable area of one page, in device units (dots; origin top-left, y down).
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;

    // The surface's font (Canvas.Font): change its fields to change what is drawn next.
    PrinterFont& Font() { return font_; }
    const PrinterFont& Font() const { return font_; }

    // The text background (Canvas.Brush.Style). bsClear: text is drawn without filling.
    BrushStyle brushStyle() const { return brush_; }
    void setBrushStyle(BrushStyle s) { brush_ = s; }

    // Draws UTF-8 text in the current font with the top-left corner of its first character
    // cell at (x, y), unclipped; a non-zero orientation turns it about that corner.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // The height of the text in the current font, in device units, as the printer measures it.
    virtual int TextHeight(std::string_view text) = 0;

private:
    std::string title_;
    PrinterFont font_;
    BrushStyle brush_ = BrushStyle::bsSolid;
};

// The layout's fixed values.
inline constexpr const char* kJobTitle = "VESK crystal combinations";
inline constexpr int kHeadingX = 200;
inline constexpr int kHeadingY = 100;
inline constexpr int kFirstColumnX = 200;
inline constexpr int kFirstRowY = 300;
inline constexpr int kContinuationBaseY = 200;
inline constexpr int kPageMargin = 400;  // subtracted from PageWidth and from PageHeight

// One print job of the whole table: the heading with FilenameX (read each time a heading is
// drawn, so pass the live variable), then rows 0 to the row count taken at the start, each
// read from the table as it stands when the row is drawn. Every job begun is ended; errors
// come from the surface and pass through unchanged.
void PrintTheStringList(const ResultsTable& table, const std::string& FilenameX,
                        PrinterSurface& printer);

// One step of the column positions: prevWidth x Ratio in extended precision, rounded to the
// nearest integer with an exact half to the even neighbour, whatever the caller's rounding
// mode. Exposed for tests.
int32_t columnStep(int prevWidth, double ratio);

// Ratio = (pageWidth - 400) / totalWidth, formed in extended precision and stored as double.
double columnRatio(int pageWidth, double totalWidth);

}  // namespace xtal

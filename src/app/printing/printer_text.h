// How the printout's texts are set on a painter: the surface's font at a resolution, a line
// of it as the printer measures it, and a text drawn at its cell's corner. Shared by the
// printer and the saved PDF, so both set every text alike.
#pragma once

#include <QFont>
#include <string_view>

#include "app_fonts.h"
#include "printout.h"

class QPainter;

namespace xtal {

class PrinterText {
public:
    // The QFont for `font` at `dpi`, rebuilt only when either changes: a long table draws
    // tens of thousands of texts in a handful of fonts.
    const QFont& font(const PrinterFont& font, int dpi);
    // A line of `font` at `dpi` as the printer measures it: the same for every text, the
    // empty one included.
    int lineHeight(const PrinterFont& font, int dpi);
    // How far `text` in `font` at `dpi` advances, as it is drawn.
    int width(const PrinterFont& font, int dpi, std::string_view text);
    // Draws `text` with the top-left corner of its first character cell at (x, y), turned
    // by the font's orientation about that corner; bsSolid fills the cell white first.
    void draw(QPainter& painter, const PrinterFont& font, BrushStyle brush, int dpi, int x, int y,
              std::string_view text);

private:
    PrinterFont key_;
    int dpi_ = 0;
    bool valid_ = false;
    QFont font_;
    LineMetrics line_;
};

// Points to device pixels, rounded to the nearest pixel with halves away from zero.
int pointsToPixels(int points, int dpi);

}  // namespace xtal

// The printout's texts on a painter.
#include "printer_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace xtal {

int pointsToPixels(int points, int dpi) {
    // Widened before multiplying, so a large size at a high dpi cannot overflow int.
    const long long num = static_cast<long long>(points) * dpi;
    // Adds half a divisor before the truncating division and mirrors negatives: 1 point at 36 dpi
    // gives 144 / 144 = 1, and -1 point gives -1.
    const long long px = num >= 0 ? (2 * num + 72) / 144 : -((-2 * num + 72) / 144);
    return static_cast<int>(px);
}

const QFont& PrinterText::font(const PrinterFont& f, int dpi) {
    // Holds one font only: a call with another font or dpi overwrites what an earlier returned
    // reference shows.
    if (!valid_ || dpi_ != dpi || !(key_ == f)) {
        QFont q(QString::fromStdString(f.Name));
        // A negative size counts by its magnitude, and zero becomes 1, as Qt rejects pixel sizes
        // below one.
        q.setPixelSize(std::max(1, std::abs(pointsToPixels(f.Size, dpi))));
        q.setBold(f.Style.Bold);
        q.setItalic(f.Style.Italic);
        q.setUnderline(f.Style.Underline);
        key_ = f;
        dpi_ = dpi;
        font_ = q;
        line_ = windowsLineMetrics(q);
        valid_ = true;
    }
    return font_;
}

int PrinterText::lineHeight(const PrinterFont& f, int dpi) {
    // Called for its side effect: it brings line_ up to date.
    font(f, dpi);
    return line_.height();
}

int PrinterText::width(const PrinterFont& f, int dpi, std::string_view text) {
    const QFontMetrics metrics(font(f, dpi));
    return metrics.horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void PrinterText::draw(QPainter& p, const PrinterFont& f, BrushStyle brush, int dpi, int x, int y,
                       std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    p.save();
    // Must precede the uses of line_ below, which this call refreshes.
    p.setFont(font(f, dpi));
    // Moving before rotating makes (x, y) the pivot; an Orientation of 900 then turns by -90
    // degrees.
    p.translate(x, y);
    // Orientation is counter-clockwise; the painter turns clockwise for positive angles.
    if (f.Orientation != 0) p.rotate(-f.Orientation / 10.0);
    // The character cell is a line as the printer measures it, the baseline one ascent down.
    if (brush == BrushStyle::bsSolid && !s.isEmpty())
        p.fillRect(QRect(0, 0, p.fontMetrics().horizontalAdvance(s), line_.height()), Qt::white);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, line_.ascent), s);
    // Without this, each text's shift and turn would carry over to the next.
    p.restore();
}

}  // namespace xtal

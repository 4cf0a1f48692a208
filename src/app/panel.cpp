// The raised panel.
#include "panel.h"

#include <QPainter>

namespace xtal {

Panel::Panel(QWidget* parent) : QFrame(parent) {
    // The frame's width still sets the contents rect; the lines are drawn below.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Work in the device's own pixels. A widget's area there runs from its edges rounded
    // to the nearest pixel edge, and so does its fill.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF area = toDevice.mapRect(QRectF(rect()));
    const int left = qRound(area.left());
    const int top = qRound(area.top());
    const int right = qRound(area.right()) - 1;
    const int bottom = qRound(area.bottom()) - 1;
    // Each line is one row or column of device pixels, given back in logical coordinates:
    // an unsmoothed fill covers exactly the pixels whose centres lie inside.
    const QTransform toLogical = toDevice.inverted();
    const auto line = [&](int x, int y, int w, int h, const QColor& colour) {
        painter.fillRect(toLogical.mapRect(QRectF(x, y, w, h)), colour);
    };
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // As Qt's shaded panel: the dark lines take the two far corners.
    line(left, top, right - left, 1, light);
    line(left, top, 1, bottom - top, light);
    line(left, bottom, right - left + 1, 1, dark);
    line(right, top, 1, bottom - top + 1, dark);
}

}  // namespace xtal

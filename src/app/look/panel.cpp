// The raised panel.
#include "panel.h"

#include <QPainter>

#include "device_pixels.h"

namespace xtal {

Panel::Panel(QWidget* parent) : QFrame(parent) {
    // The frame's width still sets the contents rect; the lines are drawn below.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Work in the device's own pixels, where the panel's area and its fill end.
    const QRect area = toDevicePixels(painter, rect());
    const int left = area.left(), top = area.top(), right = area.right(), bottom = area.bottom();
    // Each line is one row or column of device pixels.
    const auto line = [&](int x, int y, int w, int h, const QColor& colour) {
        painter.fillRect(fromDevicePixels(painter, QRect(x, y, w, h)), colour);
    };
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // As Qt's shaded panel: the dark lines take the two far corners.
    line(left, top, right - left, 1, light);
    line(left, top, 1, bottom - top, light);
    line(left, bottom, right - left + 1, 1, dark);
    line(right, top, 1, bottom - top + 1, dark);
}

QColor panelColour() {
    return {0xC8, 0xC8, 0xC8};
}

void fillWithPanelColour(QWidget* panel) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, panelColour());
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

}  // namespace xtal

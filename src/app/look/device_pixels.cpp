// Painting on whole device pixels.
#include "device_pixels.h"

#include <QPainter>

namespace xtal {

QRect toDevicePixels(const QPainter& painter, const QRectF& logical) {
    const QRectF d = painter.deviceTransform().mapRect(logical);
    // QRect's right and bottom name the last pixel inside, hence the - 1: edges at 0 and 12.5
    // round to 0 and 13, which is pixels 0 to 12.
    return QRect(QPoint(qRound(d.left()), qRound(d.top())),
                 QPoint(qRound(d.right()) - 1, qRound(d.bottom()) - 1));
}

QRectF fromDevicePixels(const QPainter& painter, const QRect& device) {
    return painter.deviceTransform().inverted().mapRect(QRectF(device));
}

}  // namespace xtal

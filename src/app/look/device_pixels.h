// Painting on whole device pixels at any scale.
#pragma once

#include <QRect>
#include <QRectF>

class QPainter;

namespace xtal {

// The device pixels that `logical` covers when filled with `painter`: each edge rounded to
// the nearest pixel edge, as the raster engine rounds a fill and as a widget's own area is
// rounded on the screen. At a scale of 1.25 a logical pixel is one or two device pixels.
QRect toDevicePixels(const QPainter& painter, const QRectF& logical);

// The logical rectangle whose fill covers exactly the device pixels `device`.
QRectF fromDevicePixels(const QPainter& painter, const QRect& device);

}  // namespace xtal

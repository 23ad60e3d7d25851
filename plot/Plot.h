#pragma once

#include <QRectF>
#include <string>

#include "PlotData.h"

class QPainter;

namespace plot {

// Draws Input into Area of any paint device.
void Draw(const PlotInput& input, QPainter& painter, const QRectF& area);

// The picture's size in pixels (and SVG user units).
inline constexpr int kWidth = 800, kHeight = 500;

// Draws Input as SVG or PNG, by Path's extension, into a temporary file in
// Path's folder renamed to Path at the end; throws std::runtime_error with
// the reason when it cannot, leaving no file behind.
void WritePlot(const PlotInput& input, const std::string& path);

}  // namespace plot

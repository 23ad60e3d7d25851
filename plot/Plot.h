#pragma once

#include <QByteArray>
#include <string>

#include "PlotData.h"

class QPainter;

namespace plot {

// The picture's width in pixels (and SVG user units); its height follows
// from what it shows, since rows keep their height and the caption wraps.
inline constexpr int kWidth = 800;
int Height(const PlotInput& input);

// Draws Input onto any paint device, kWidth by Height(Input) from its origin.
void Draw(const PlotInput& input, QPainter& painter);

// The picture's bytes; the same input gives the same bytes.
QByteArray SvgBytes(const PlotInput& input);
QByteArray PngBytes(const PlotInput& input);

// Draws Input as SVG or PNG, by Path's extension ("-": SVG on standard
// output), and writes it there as WriteTarget does; throws WriteError.
void WritePlot(const PlotInput& input, const std::string& path);

}  // namespace plot

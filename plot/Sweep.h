#pragma once

#include "PlotData.h"

class QPainter;

// The picture of a sweep: time per read against tail size, both on log
// scales, each method's medians with their interquartile spread and its
// fitted line, the crossover with its interval; below, B's time over A's
// with its interval band.
namespace plot {

double SweepHeight(const PlotInput& input);
void DrawSweep(const PlotInput& input, QPainter& painter);

}  // namespace plot

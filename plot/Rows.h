#pragma once

#include <QColor>
#include <QRectF>
#include <cstddef>

#include "PlotData.h"

class QPainter;

// The marks of one row: the box of its measured runs and a dot a run.
namespace plot {

class Axis;

// The most dots a row shows when the picture has Rows rows.
std::size_t DotsPerRow(std::size_t rows);

struct DotCounts {
  std::size_t measured = 0, warmup = 0;
  std::size_t Total() const { return measured + warmup; }
};
// How many of Group's runs are dots with at most Cap in its row; warm-up runs
// keep up to half of it.
DotCounts DotsShown(const Group& group, std::size_t cap);

// Draws the marks in Row: the box in its top band, the dots below. A row
// with more runs than Cap shows an even sample across their sorted times, the fastest and the
// slowest included.
void DrawMarks(QPainter& painter, const Axis& axis, const Group& group, const QRectF& row,
               std::size_t cap);

// A dot as the rows and the legend draw it.
void Dot(QPainter& painter, double x, double y, const QColor& color, bool hollow);

}  // namespace plot

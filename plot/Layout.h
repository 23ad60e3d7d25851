#pragma once

#include <cstddef>

// The picture's proportions, in pixels unless said otherwise.
namespace plot {

struct Layout {
  static constexpr double kMargin = 16;
  static constexpr double kFontPixels = 12;
  static constexpr double kTitlePixels = 15;
  static constexpr double kTitleGap = 14;  // below the title, above the first row

  // Rows share this much height when few; more rows make the picture taller.
  static constexpr double kRowsHeight = 360;
  static constexpr double kMinRowHeight = 56;  // two label lines, a box, a band of dots
  static constexpr double kMaxRowHeight = 180;
  static constexpr double kRowPadding = 6;
  static constexpr double kBoxHeight = 16;
  static constexpr double kBoxToDots = 4;
  static constexpr double kMedianPen = 2.4;
  static constexpr double kBoxPen = 1.2;
  static constexpr double kWhiskerEnds = 0.5;      // of the box's height, centred
  static constexpr double kShortestWhisker = 0.5;  // shorter and SVG shows a stray square
  static constexpr int kBoxFillAlpha = 50;
  static constexpr int kDotAlpha = 150;

  static constexpr double kMaxLabelShare = 0.4;  // of the inner width, for the row labels
  static constexpr double kLabelToPlot = 12;

  static constexpr double kDotRadius = 2.2;
  // More dots than these and a row shows an even sample across its sorted
  // times: a picture cannot show more, and the SVG stays small.
  static constexpr std::size_t kDotsPerRow = 1000;
  static constexpr std::size_t kDotsPerPicture = 20000;
  static constexpr std::size_t kMinDotsPerRow = 50;

  static constexpr double kTickLength = 4;
  static constexpr double kTickLabelGap = 10;  // the least room between two tick labels
  static constexpr double kAxisTitleGap = 2;
  static constexpr double kCaptionGap = 10;

  static constexpr double kLegendMarkGap = 4;
  static constexpr double kLegendEntryGap = 14;

  // Wider than this, from the fastest run to the slowest, and the axis is
  // logarithmic, padded by this factor at both ends.
  static constexpr double kLogSpread = 8;
  static constexpr double kLogPad = 1.15;
  // A linear axis is padded by a share of the spread, or of the times
  // themselves where they hardly spread.
  static constexpr double kLinearPad = 0.08;
  static constexpr double kFlatPad = 0.002;
  static constexpr double kLeastPadUs = 0.005;  // five nanoseconds, the times' own grain
  static constexpr int kMostTicks = 12;
};

}  // namespace plot

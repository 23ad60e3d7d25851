#pragma once

#include <QString>
#include <vector>

class QFontMetricsF;

namespace plot {

struct Tick {
  double us;
  QString text;
};

// Microseconds to x, linearly or, when the times spread widely, logarithmically.
class Axis {
 public:
  // LowUs..HighUs are the fastest and slowest times shown; Left..Right the
  // pixels they span.
  Axis(double lowUs, double highUs, double left, double right);
  bool Log() const { return log_; }
  double X(double us) const;

  // Ticks at 1-2-5 steps (whole decades and their 2 and 5 on a logarithmic
  // axis), as many as fit with no two labels, in Metrics' font, closer than
  // the least gap; labels placed by LabelLeft within MinX..MaxX.
  std::vector<Tick> Ticks(const QFontMetricsF& metrics, double minX, double maxX) const;

 private:
  std::vector<Tick> LinearTicks(int mantissa, int exponent) const;
  std::vector<Tick> LogTicks(int decadeStride, bool twoAndFive) const;

  double left_, right_;
  double low_ = 0, high_ = 1;  // in log10(µs) when logarithmic
  bool log_ = false;
};

// Where a label Width wide for the tick at X starts: centred under it, moved
// in where it would cross MinX or MaxX.
double LabelLeft(double x, double width, double minX, double maxX);

}  // namespace plot

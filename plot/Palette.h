#pragma once

#include <QColor>
#include <QFont>

namespace plot {

inline const QColor kWarm(31, 119, 180);
inline const QColor kCold(214, 39, 40);
inline const QColor kWarmup(127, 127, 127);
inline const QColor kInk(40, 40, 40);
inline const QColor kGrid(225, 225, 225);

// Named, not left to the platform, so that the same input gives the same bytes.
inline QFont Font(double pixels, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(pixels));
  font.setBold(bold);
  return font;
}

}  // namespace plot

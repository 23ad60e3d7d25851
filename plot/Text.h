#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

class QFontMetricsF;

// The words and figures of the picture, fitted to the room they have.
namespace plot {

// 1,234.5: English grouping, Decimals after the point.
QString Number(double value, int decimals);
QString Count(std::size_t count);

// Path cut at the start to fit Width, whole folders first ("…/after/runs.json"),
// then characters, so that the end that tells files apart stays.
QString ShortenAtStart(const QString& path, const QFontMetricsF& metrics, double width);

// Text broken into lines that fit Width, at spaces where it can be, inside a
// word only where a word alone is wider.
QStringList Wrap(const QString& text, const QFontMetricsF& metrics, double width);

}  // namespace plot

/*
 * Turns figures into English-formatted text and fits strings to a width by measuring each
 * candidate with the caller's font metrics. Shortening tries ever shorter tails of a path, while
 * wrapping fills lines greedily and has FittingPrefix cut a word no line can hold. Nothing is kept
 * between calls.
 */
#include "Text.h"

#include <QFontMetricsF>
#include <QLocale>

namespace plot {
namespace {

const QString kEllipsis = QStringLiteral("…");

// The longest start of Word that fits Width, at least one character so
// that every line moves on.
qsizetype FittingPrefix(const QString& word, const QFontMetricsF& metrics, double width) {
  qsizetype length = 1;
  while (length < word.size() && metrics.horizontalAdvance(word.left(length + 1)) <= width)
    ++length;
  // A cut after the first half of a surrogate pair takes the second half too, even past the width,
  // so that no character is split between lines.
  if (length < word.size() && word[length - 1].isHighSurrogate()) ++length;
  return length;
}

}  // namespace

QString Number(double value, int decimals) {
  return QLocale(QLocale::English).toString(value, 'f', decimals);
}

QString Count(std::size_t count) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
}

QString ShortenAtStart(const QString& path, const QFontMetricsF& metrics, double width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  // The search starts at 1 to pass over a leading slash: "/home/a/runs.json" is tried as
  // "…/a/runs.json", then as "…/runs.json".
  for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1)) {
    const QString shorter = kEllipsis + path.mid(slash);
    if (metrics.horizontalAdvance(shorter) <= width) return shorter;
  }
  return metrics.elidedText(path, Qt::ElideLeft, width);
}

QStringList Wrap(const QString& text, const QFontMetricsF& metrics, double width) {
  QStringList lines;
  QString line;
  for (QString word : text.split(u' ')) {
    const QString joined = line.isEmpty() ? word : line + u' ' + word;
    if (metrics.horizontalAdvance(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    while (metrics.horizontalAdvance(word) > width) {
      const qsizetype length = FittingPrefix(word, metrics, width);
      lines << word.left(length);
      word.remove(0, length);
    }
    // The rest of a cut word opens the next line, where later words may join it.
    line = word;
  }
  // Empty text still gives one empty line, but a trailing space adds none after a full one.
  if (!line.isEmpty() || lines.isEmpty()) lines << line;
  return lines;
}

}  // namespace plot

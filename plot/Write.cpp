/*
 * Renders the picture wholly in memory, as SVG or PNG by the path's ending, and only then hands
 * the bytes to WriteTarget. A failure while drawing or encoding is therefore thrown before the
 * target is touched. Both formats go through the same Draw at the same width and height.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <string_view>

#include "Plot.h"
#include "Target.h"

namespace plot {

QByteArray SvgBytes(const PlotInput& input) {
  const int height = Height(input);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(kWidth, height));
  generator.setViewBox(QRect(0, 0, kWidth, height));
  generator.setTitle(QStringLiteral("tailbench runs"));
  generator.setDescription(QStringLiteral("Elapsed time of each run, in microseconds"));
  QPainter painter(&generator);
  Draw(input, painter);
  // Ending the painter makes the generator finish the document, so the buffer must not be read
  // before this.
  painter.end();
  return buffer.data();
}

QByteArray PngBytes(const PlotInput& input) {
  // A new QImage has uninitialised pixels, so Draw has to paint the whole area, background
  // included.
  QImage image(kWidth, Height(input), QImage::Format_RGB32);
  if (image.isNull())
    throw WriteError({WriteReason::Drawing, 0, "cannot draw the picture: it is too large"});
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Draw(input, painter);
  painter.end();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG"))
    throw WriteError({WriteReason::Drawing, 0, "cannot draw the picture: the PNG writer failed"});
  return buffer.data();
}

void WritePlot(const PlotInput& input, const std::string& path) {
  const std::string_view name = path;
  // The last four bytes are compared without regard to case, so "runs.PNG" gives a PNG; a shorter
  // path such as "-" gives SVG.
  const bool png =
      name.size() >= 4 && QByteArray(name.data() + name.size() - 4, 4).toLower() == ".png";
  const QByteArray bytes = png ? PngBytes(input) : SvgBytes(input);
  WriteTarget(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), path);
}

}  // namespace plot

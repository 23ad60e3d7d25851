#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <string_view>

#include <QFile>
#include <QSaveFile>
#include <stdexcept>
#include "Plot.h"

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
  painter.end();
  return buffer.data();
}

QByteArray PngBytes(const PlotInput& input) {
  QImage image(kWidth, Height(input), QImage::Format_RGB32);
  if (image.isNull()) throw std::runtime_error("cannot draw the picture: it is too large");
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Draw(input, painter);
  painter.end();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG"))
    throw std::runtime_error("cannot draw the picture: the PNG writer failed");
  return buffer.data();
}

void WritePlot(const PlotInput& input, const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  const QByteArray bytes =
      name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? PngBytes(input) : SvgBytes(input);
  const auto fail = [&](const QString& reason) {
    throw std::runtime_error("cannot write " + path + ": " + reason.toStdString());
  };
  // A temporary file beside the target, renamed over it only when whole.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    fail(reason);
  }
  if (!file.commit()) fail(file.errorString());
}

}  // namespace plot

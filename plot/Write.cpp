#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <stdexcept>

#include "Plot.h"

namespace plot {
namespace {

void Fail(const std::string& path, const QString& reason) {
  throw std::runtime_error("cannot write " + path + ": " + reason.toStdString());
}

QByteArray Svg(const PlotInput& input) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(kWidth, kHeight));
  generator.setViewBox(QRect(0, 0, kWidth, kHeight));
  generator.setTitle(QStringLiteral("tailbench runs"));
  generator.setDescription(QStringLiteral("Elapsed time of each run, in microseconds"));
  QPainter painter(&generator);
  Draw(input, painter, QRectF(0, 0, kWidth, kHeight));
  painter.end();
  return buffer.data();
}

QByteArray Png(const PlotInput& input, const std::string& path) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Draw(input, painter, QRectF(0, 0, kWidth, kHeight));
  painter.end();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) Fail(path, QStringLiteral("the PNG writer failed"));
  return buffer.data();
}

}  // namespace

void WritePlot(const PlotInput& input, const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  const QByteArray bytes =
      name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? Png(input, path) : Svg(input);
  // A temporary file beside the target, renamed over it only when whole.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) Fail(path, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    Fail(path, reason);
  }
  if (!file.commit()) Fail(path, file.errorString());
}

}  // namespace plot

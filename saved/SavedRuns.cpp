#include "SavedRuns.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace saved {
namespace {

class LineReader {
 public:
  LineReader(std::string path, int line) : path_(std::move(path)), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw InputError(path_ + ":" + std::to_string(line_) + ": " + what);
  }

  QJsonValue Field(const QJsonObject& object, const char* name) const {
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined()) Fail(std::string("no \"") + name + "\" field");
    return value;
  }

  [[noreturn]] void WrongType(const char* name, const QJsonValue& value,
                              const char* expected) const {
    Fail(std::string("\"") + name + "\" is " + TypeName(value) + ", not " + expected);
  }

  bool Bool(const QJsonObject& object, const char* name) const {
    const QJsonValue value = Field(object, name);
    if (!value.isBool()) WrongType(name, value, "true or false");
    return value.toBool();
  }

  std::string String(const QJsonObject& object, const char* name) const {
    const QJsonValue value = Field(object, name);
    if (!value.isString()) WrongType(name, value, "a string");
    return value.toString().toStdString();
  }

  // A count or a size: a whole number not below zero, or null.
  std::optional<std::int64_t> Count(const QJsonObject& object, const char* name,
                                    bool negativeAllowed = false) const {
    const QJsonValue value = Field(object, name);
    if (value.isNull()) return std::nullopt;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || (!negativeAllowed && number < 0))
      WrongType(name, value, negativeAllowed ? "a whole number" : "a whole number from 0");
    return static_cast<std::int64_t>(number);
  }

  std::optional<double> Microseconds(const QJsonObject& object, const char* name) const {
    const QJsonValue value = Field(object, name);
    if (value.isNull()) return std::nullopt;
    if (!value.isDouble() || !(value.toDouble() > 0))
      WrongType(name, value, "a positive number of microseconds");
    return value.toDouble();
  }

  SavedRun Run(const QJsonObject& object) const {
    SavedRun run;
    run.line = line_;
    run.action = String(object, "action");
    run.ok = Bool(object, "ok");
    run.elapsedUs = Microseconds(object, "elapsed_us");
    run.heapGrowth = Count(object, "heap_growth_bytes", true);
    run.cold = Bool(object, "cold");
    run.dataFile = String(object, "data_file");
    run.fileSize = Count(object, "file_size");
    // Outputs made before rounds and warm-up runs existed have neither.
    if (object.contains(QLatin1String("warmup"))) run.warmup = Bool(object, "warmup");
    if (object.contains(QLatin1String("round"))) run.round = Count(object, "round");
    if (run.ok && !run.elapsedUs) Fail("a run that ended well has no \"elapsed_us\"");
    return run;
  }

  SavedComparison Comparison(const QJsonObject& object) const {
    SavedComparison comparison;
    comparison.a = String(object, "a");
    comparison.b = String(object, "b");
    // Too few rounds for the confidence: no interval and no verdict.
    if (!Field(object, "verdict").isNull()) comparison.verdict = String(object, "verdict");
    comparison.ratio = Number(object, "ratio");
    if (!Field(object, "ci_low").isNull()) comparison.ciLow = Number(object, "ci_low");
    if (!Field(object, "ci_high").isNull()) comparison.ciHigh = Number(object, "ci_high");
    if (object.contains(QLatin1String("cold"))) comparison.cold = Bool(object, "cold");
    return comparison;
  }

 private:
  double Number(const QJsonObject& object, const char* name) const {
    const QJsonValue value = Field(object, name);
    if (!value.isDouble()) WrongType(name, value, "a number");
    return value.toDouble();
  }

  static std::string TypeName(const QJsonValue& value) {
    switch (value.type()) {
      case QJsonValue::Null:
        return "null";
      case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
      case QJsonValue::Double:
        return "the number " + QString::number(value.toDouble()).toStdString();
      case QJsonValue::String:
        return "a string";
      case QJsonValue::Array:
        return "an array";
      default:
        return "an object";
    }
  }

  std::string path_;
  int line_;
};

bool Flag(const QJsonObject& object, const char* name) {
  return object.value(QLatin1String(name)).toBool(false);
}

void ReadLine(const QByteArray& text, bool lastUnended, const LineReader& reader,
              SavedOutput& output) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    if (lastUnended) reader.Fail("the last line is cut short (no line break, not whole JSON)");
    reader.Fail("not JSON (" + error.errorString().toStdString() +
                "); compare and plot read what --format json writes");
  }
  if (!document.isObject()) reader.Fail("not a JSON object; tailbench writes one a line");
  const QJsonObject object = document.object();
  if (Flag(object, "summary")) return;
  if (Flag(object, "comparison")) {
    output.comparisons.push_back(reader.Comparison(object));
    return;
  }
  // Lines of other kinds (none yet) are not runs.
  if (!object.contains(QLatin1String("action"))) return;
  output.runs.push_back(reader.Run(object));
}

}  // namespace

SavedOutput ReadSavedOutput(const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  if (QFileInfo(name).isDir()) throw InputError(path + ": a folder, not a saved output");
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw InputError(path + ": cannot read it: " + file.errorString().toStdString());
  SavedOutput output;
  output.path = path;
  int line = 0;
  while (!file.atEnd()) {
    QByteArray text = file.readLine();
    ++line;
    const bool ended = text.endsWith('\n');
    if (ended) text.chop(1);
    ReadLine(text, !ended, LineReader(path, line), output);
  }
  if (file.error() != QFileDevice::NoError)
    throw InputError(path + ": cannot read it: " + file.errorString().toStdString());
  if (line == 0) throw InputError(path + ": an empty file, not a saved output");
  if (output.runs.empty())
    throw InputError(path + ": no runs in it; not an output of tailbench --format json");
  return output;
}

}  // namespace saved

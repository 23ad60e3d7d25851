#include "Output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <map>
#include <optional>

#include "SysUtils.h"

namespace cli {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

template <class T>
QJsonValue JsonOf(const std::optional<T>& value) {
  if (!value) return QJsonValue(QJsonValue::Null);
  return QJsonValue(static_cast<double>(*value));
}
template <>
QJsonValue JsonOf(const std::optional<std::string>& value) {
  return value ? QJsonValue(Q(*value)) : QJsonValue(QJsonValue::Null);
}
template <>
QJsonValue JsonOf(const std::optional<std::int64_t>& value) {
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

std::string JsonLine(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

std::string JsonLine(const Run& run) {
  QJsonObject object{
      {"action", Q(std::string(NameOf(run.action)))},
      {"run", run.run},
      {"runs", run.runs},
      {"ok", run.ok},
      {"time_text", Q(run.timeText)},
      {"heap_text", JsonOf(run.heapText)},
      {"elapsed_us", JsonOf(run.elapsedUs)},
      {"heap_growth_bytes", JsonOf(run.heapGrowth)},
      {"cold", run.cold},
      {"data_file", Q(run.dataFile)},
      {"file_size", JsonOf(run.fileSize)},
  };
  object.insert("error", run.error.empty() ? QJsonValue(QJsonValue::Null) : Q(run.error));
  return JsonLine(object);
}

std::string JsonLine(const Summary& summary) {
  return JsonLine(QJsonObject{
      {"action", Q(std::string(NameOf(summary.action)))},
      {"summary", true},
      {"runs", summary.runs},
      {"ok_runs", summary.okRuns},
      {"min_us", JsonOf(summary.minUs)},
      {"median_us", JsonOf(summary.medianUs)},
      {"mean_us", JsonOf(summary.meanUs)},
      {"max_us", JsonOf(summary.maxUs)},
      {"heap_growth_bytes", JsonOf(summary.heapGrowth)},
  });
}

// A field quoted where it holds what would end it early: a comma, a quote
// (doubled inside) or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

template <class T>
std::string CsvField(const std::optional<T>& value) {
  if (!value) return "";
  if constexpr (std::is_same_v<T, std::string>) {
    return CsvField(*value);
  } else {
    return std::to_string(*value);
  }
}

std::string CsvLine(const Run& run) {
  const std::string fields[] = {
      std::string(NameOf(run.action)), std::to_string(run.run),  std::to_string(run.runs),
      run.ok ? "true" : "false",       CsvField(run.timeText),   CsvField(run.heapText),
      CsvField(run.elapsedUs),         CsvField(run.heapGrowth), run.cold ? "true" : "false",
      CsvField(run.dataFile),          CsvField(run.fileSize),   CsvField(run.error),
  };
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
  return line + "\r\n";
}

QString Number(double value, const std::string& separator, const char* picture = "#,##0") {
  return Q(rtl::FormatFloat(picture, value, separator));
}

QString Kibibytes(std::int32_t bytes, const std::string& separator) {
  return Number(bytes / 1024.0, separator, "#,##0 kbyte");
}

// stream  run  3/10       1 msec   1,064 kbyte       612 µs  cold
std::string TextLine(const Run& run, const std::string& separator, int runDigits) {
  const int digits = std::max(runDigits, static_cast<int>(std::to_string(run.runs).size()));
  QString line = QStringLiteral("%1  run %2/%3  %4  %5  ")
                     .arg(Q(std::string(NameOf(run.action))), -6)
                     .arg(run.run, digits)
                     .arg(run.runs, -digits)
                     .arg(Q(run.timeText), 11)
                     .arg(run.heapText ? Q(*run.heapText) : QString(), 13);
  if (run.elapsedUs) {
    line += Number(static_cast<double>(*run.elapsedUs), separator, "#,##0 µs").rightJustified(12);
  } else {
    line += QStringLiteral("failed");
  }
  if (run.cold) line += QStringLiteral("  cold");
  return line.trimmed().toStdString() + "\n";
}

// stream  10 runs  min 580  median 612  mean 630  max 800 µs  heap 1,064 kbyte in every run  cold
std::string TextLine(const Summary& summary, const std::string& separator) {
  QString line = QStringLiteral("%1  %2 runs")
                     .arg(Q(std::string(NameOf(summary.action))), -6)
                     .arg(summary.runs);
  if (summary.okRuns < summary.runs) line += QStringLiteral(", %1 completed").arg(summary.okRuns);
  if (summary.okRuns > 0) {
    line += QStringLiteral("  min %1  median %2  mean %3  max %4 µs")
                .arg(Number(static_cast<double>(*summary.minUs), separator),
                     Number(*summary.medianUs, separator), Number(*summary.meanUs, separator),
                     Number(static_cast<double>(*summary.maxUs), separator));
    // The figure as the window shows it: a few bytes of allocator slack that
    // come and go do not change it.
    const QString least = Kibibytes(*summary.minHeap, separator);
    const QString most = Kibibytes(*summary.maxHeap, separator);
    if (least == most) {
      line += QStringLiteral("  heap %1 in every run").arg(least);
    } else {
      line += QStringLiteral("  heap %1 to %2, not the same in every run").arg(least, most);
    }
  }
  if (summary.runs > 0 && summary.coldRuns == summary.runs) line += QStringLiteral("  cold");
  return line.toStdString() + "\n";
}

}  // namespace

std::string GroupSeparator() { return QLocale::system().groupSeparator().toStdString(); }

std::string Header(Format format) {
  if (format != Format::Csv) return "";
  return "action,run,runs,ok,time_text,heap_text,elapsed_us,heap_growth_bytes,cold,data_file,"
         "file_size,error\r\n";
}

std::string Line(Format format, const Run& run, const std::string& separator, int runDigits) {
  switch (format) {
    case Format::Json:
      return JsonLine(run);
    case Format::Csv:
      return CsvLine(run);
    case Format::Text:
      break;
  }
  return TextLine(run, separator, runDigits);
}

std::string Line(Format format, const Summary& summary, const std::string& separator) {
  switch (format) {
    case Format::Json:
      return JsonLine(summary);
    case Format::Csv:
      return "";
    case Format::Text:
      break;
  }
  return TextLine(summary, separator);
}

std::string TextReport(std::vector<Run> runs, const std::string& separator) {
  std::map<Action, std::vector<Run>> byAction;
  for (Run& run : runs) {
    auto& done = byAction[run.action];
    run.run = static_cast<int>(done.size()) + 1;
    done.push_back(run);
  }
  std::size_t most = 0;
  for (const auto& [action, done] : byAction) most = std::max(most, done.size());
  const int runDigits = static_cast<int>(std::to_string(most).size());
  std::string report;
  for (Run& run : runs) {
    run.runs = static_cast<int>(byAction[run.action].size());
    std::string line = TextLine(run, separator, runDigits);
    if (!run.error.empty()) line.insert(line.size() - 1, "  " + run.error);
    report += line;
  }
  for (const auto& [action, done] : byAction) {
    if (done.size() > 1) report += TextLine(Summarize(action, done), separator);
  }
  return report;
}

}  // namespace cli

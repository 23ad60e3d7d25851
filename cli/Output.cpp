#include "Output.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <map>
#include <optional>

#include "SysUtils.h"

namespace cli {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Number(double value, const std::string& separator, const char* picture = "#,##0") {
  return Q(rtl::FormatFloat(picture, value, separator));
}

QString Kibibytes(std::int32_t bytes, const std::string& separator) {
  return Number(bytes / 1024.0, separator, "#,##0 kbyte");
}

}  // namespace

// stream  run  3/10       1 msec   1,064 kbyte       612 µs  cold
std::string TextLine(const Run& run, const std::string& separator, int runDigits) {
  const int digits = std::max(runDigits, static_cast<int>(std::to_string(run.runs).size()));
  // Runs that go on until a time is spent have no count to show.
  const QString runs = run.runs > 0 ? QString::number(run.runs) : QStringLiteral("?");
  QString line = QStringLiteral("%1  run %2/%3  %4  %5  ")
                     .arg(Q(std::string(NameOf(run.action))), -6)
                     .arg(run.run, digits)
                     .arg(runs, -digits)
                     .arg(Q(run.timeText), 11)
                     .arg(run.heapText ? Q(*run.heapText) : QString(), 13);
  if (run.elapsedUs) {
    line += Number(static_cast<double>(*run.elapsedUs), separator, "#,##0 µs").rightJustified(12);
  } else {
    line += QStringLiteral("failed");
  }
  if (!run.ok && run.elapsedUs) line += QStringLiteral("  failed");
  if (run.cold) line += QStringLiteral("  cold");
  if (run.warmup) line += QStringLiteral("  warm-up");
  return line.trimmed().toStdString() + "\n";
}

namespace {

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
    report += TextLine(run, separator, runDigits);
  }
  for (const auto& [action, done] : byAction) {
    if (done.size() > 1) report += TextLine(Summarize(action, done), separator);
  }
  return report;
}

}  // namespace cli

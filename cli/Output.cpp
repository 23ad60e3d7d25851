/*
 * Lays out measured runs as text columns, one line for a run, and joins such lines into a report.
 * The report goes over the runs twice, because a line shows the final count of its action and is
 * padded to the widest count, and neither is known until the last run has been numbered. Summaries
 * are built afterwards from the runs grouped by action.
 */
#include "Output.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <map>
#include <optional>

#include "Formats.h"
#include "SysUtils.h"
#include "Tally.h"

namespace cli {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Number(double value, const std::string& separator, const char* picture = "#,##0") {
  return Q(rtl::FormatFloat(picture, value, separator));
}

}  // namespace

// stream  run  3/10       1 msec   1,064 kbyte       612 µs  cold
std::string TextLine(const Run& run, const std::string& separator, int runDigits) {
  // The wider of the two wins: a total of 10 with RunDigits 3 takes 3 columns, a total of 1000
  // takes 4.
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
  // A run can raise after its figures were taken. The word then follows the time, while a run
  // without figures has it in the time's place, so it appears once either way.
  if (!run.ok && run.elapsedUs) line += QStringLiteral("  failed");
  if (run.cold) line += QStringLiteral("  cold");
  if (run.warmup) line += QStringLiteral("  warm-up");
  return line.trimmed().toStdString() + "\n";
}

std::string GroupSeparator() { return QLocale::system().groupSeparator().toStdString(); }

std::string TextReport(std::vector<Run> runs, const std::string& separator) {
  std::map<Action, std::vector<Run>> byAction;
  for (Run& run : runs) {
    auto& done = byAction[run.action];
    // The runs of the action so far, plus one: stream, record, stream are numbered 1, 1, 2.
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
    // TextLine ends its line with a newline, so the error goes in just before that last character.
    if (!run.error.empty()) line.insert(line.size() - 1, "  " + run.error);
    report += line;
  }
  for (const auto& [action, done] : byAction) {
    if (done.size() < 2) continue;
    Tally tally(action, done.size());
    for (const Run& run : done) tally.Add(run);
    report += SummaryLine(Format::Text, Summarize(tally, 0), separator);
  }
  return report;
}

}  // namespace cli

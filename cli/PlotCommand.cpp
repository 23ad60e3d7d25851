#include "PlotCommand.h"

#include <signal.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>

#include "CommandLine.h"
#include "Compare.h"
#include "Failure.h"
#include "Module.h"
#include "SignalHandling.h"
#include "Subcommands.h"

namespace cli {
namespace {

std::string BaseName(const std::string& path) {
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName().toStdString();
}

std::string Grouped(std::int64_t value) {
  return QLocale(QLocale::English).toString(static_cast<qint64>(value)).toStdString();
}

plot::Group& GroupFor(std::vector<plot::Group>& groups, const SavedRun& run,
                      const std::string& file) {
  for (plot::Group& group : groups)
    if (group.action == run.action && group.cold == run.cold) return group;
  groups.push_back({run.action, file, run.cold, {}, {}});
  return groups.back();
}

// "runs.json: stream 200 warm, record 200 warm; data file 52,428,800 bytes"
std::string Facts(const SavedOutput& output, const std::vector<plot::Group>& groups) {
  std::string text = BaseName(output.path) + ":";
  for (const plot::Group& group : groups) {
    text += (&group == &groups.front() ? " " : ", ") + group.action + " " +
            std::to_string(group.measuredUs.size()) + (group.cold ? " cold" : " warm");
  }
  std::set<std::int64_t> sizes;
  for (const SavedRun& run : output.runs)
    if (run.fileSize) sizes.insert(*run.fileSize);
  if (sizes.size() == 1) text += "; data file " + Grouped(*sizes.begin()) + " bytes";
  return text;
}

std::string Ratio(double value) { return QString::number(value, 'f', 3).toStdString(); }

// The saved verdict is a token; the caption says it in words.
std::string VerdictWords(const SavedComparison& c) {
  if (c.verdict == "a_faster") return c.a + " is faster";
  if (c.verdict == "b_faster") return c.b + " is faster";
  if (c.verdict == "no_difference") return "no difference at 95%";
  return c.verdict;
}

std::string ComparisonLine(const SavedOutput& output, const SavedComparison& c) {
  const std::string kind = !c.cold ? "" : *c.cold ? ", cold" : ", warm";
  return BaseName(output.path) + kind + ": " + c.b + " took " + Ratio(c.ratio) + "× as long as " +
         c.a + " (95% CI " + Ratio(c.ciLow) + "–" + Ratio(c.ciHigh) + "): " + VerdictWords(c);
}

// Two outputs: NEW (the second) against BASE, where they can be compared.
void AddComparison(const SavedOutput& base, const SavedOutput& next, plot::PlotInput& input) {
  try {
    for (const ActionComparison& c : CompareOutputs(base, next)) {
      input.caption.push_back(BaseName(next.path) + " against " + BaseName(base.path) + ", " +
                              c.action + (c.cold ? " cold: " : " warm: ") + Ratio(c.result.ratio) +
                              "× (95% CI " + Ratio(c.result.ciLow) + "–" + Ratio(c.result.ciHigh) +
                              "): " + VerdictText(c.result.verdict));
    }
  } catch (const InputError& error) {
    input.caption.push_back(std::string("no comparison: ") + error.what());
  }
}

// A FIFO or a character device such as /dev/stdout takes SVG whatever its name.
bool IsStream(const QString& output) {
  struct stat status {};
  return ::stat(LocalPath(output).c_str(), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

QString PlotHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nDraws the runs of one or more outputs of tailbench --format json: for each\n"
             "file, action and kind (warm or cold), a box from the first to the third\n"
             "quartile with the median and whiskers to the furthest runs within 1.5\n"
             "interquartile ranges, and every run as a dot (an even sample in order of\n"
             "time where a row has more than it can show); warm-up runs are hollow grey\n"
             "dots. The axis is in microseconds, logarithmic when the runs spread widely.\n"
             "The caption gives the runs, the data file's size and the comparisons (with\n"
             "two files, the second against the first, as tailbench compare says it).\n"
             "The same input gives the same bytes. A regular file is replaced whole; a\n"
             "FIFO or a device is written to; a link in a sticky folder others may write\n"
             "to is followed only when it is yours or the folder owner's.\n"
             "Exit status: 0 drawn, 1 the picture could not be written (no file is left),\n"
             "2 a usage error or input that cannot be read.\n");
}

}  // namespace

plot::PlotInput PlotInputOf(const std::vector<SavedOutput>& outputs) {
  plot::PlotInput input;
  for (const SavedOutput& output : outputs) {
    std::vector<plot::Group> groups;
    for (const SavedRun& run : output.runs) {
      if (run.action == "make" || !run.ok) continue;
      plot::Group& group = GroupFor(groups, run, BaseName(output.path));
      (run.warmup ? group.warmupUs : group.measuredUs).push_back(*run.elapsedUs);
    }
    input.caption.push_back(Facts(output, groups));
    for (const SavedComparison& c : output.comparisons)
      input.caption.push_back(ComparisonLine(output, c));
    input.groups.insert(input.groups.end(), groups.begin(), groups.end());
  }
  if (outputs.size() == 2) AddComparison(outputs[0], outputs[1], input);
  return input;
}

int PlotMain(int argc, char** argv) {
  QStringList files;
  QString output;
  {
    // Only for the parsing: the drawing module makes the application it needs.
    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws saved runs as a picture, SVG or PNG by the output's extension."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The picture to write: FILE.svg or FILE.png, or - for standard output;\n"
                       "standard output, a FIFO or a device not named .png gets SVG."),
        QStringLiteral("FILE"));
    parser.addOption(outputOption);
    parser.addPositionalArgument(QStringLiteral("RUNS.json"),
                                 QStringLiteral("Outputs of tailbench --format json."),
                                 QStringLiteral("RUNS.json..."));
    if (const std::optional<int> done = ParseSubcommand(parser, "plot", argc, argv, PlotHelp))
      return *done;
    files = parser.positionalArguments();
    output = parser.value(outputOption);
  }
  if (files.isEmpty()) return UsageError("plot", "needs at least one saved output, RUNS.json");
  if (output.isEmpty()) return UsageError("plot", "needs the picture to write, -o FILE");
  if (output != QLatin1String(plot::kStandardOutput) && !IsStream(output) &&
      !output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
      !output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
    return UsageError("plot", "-o " + LocalPath(output) + ": the name must end in .svg or .png");
  std::vector<SavedOutput> outputs;
  try {
    for (const QString& file : files) outputs.push_back(ReadSavedOutput(LocalPath(file)));
  } catch (const InputError& error) {
    return InputFailure("plot", error.what());
  }
  const plot::PlotInput input = PlotInputOf(outputs);
  // A reader that left and a file past its size limit are failed writes
  // with their cause, not an end with no word.
  ::signal(SIGPIPE, SIG_IGN);
  rtl::IgnoreFileSizeLimitSignal();
  plot::WriteFailure failure;
  try {
    const auto write = reinterpret_cast<plot::WritePlotFunction>(
        LoadModuleSymbol("tailbench-plot", plot::kWritePlotSymbol));
    if (write(input, LocalPath(output), failure)) return kExitOk;
  } catch (const std::exception& e) {
    failure = {plot::WriteReason::Drawing, 0, e.what()};
  }
  if (failure.reason == plot::WriteReason::Write && failure.errorNumber == EPIPE)
    return kExitBrokenPipe;
  std::fprintf(stderr, "tailbench plot: %s\n", ReportText(failure.message).c_str());
  return kExitFailed;
}

}  // namespace cli

#include <signal.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#include "Compare.h"
#include "Console.h"
#include "Failure.h"
#include "Module.h"
#include "PlotCommand.h"
#include "SavedRuns.h"
#include "SignalHandling.h"
#include "Subcommands.h"

// `tailbench compare` and `tailbench plot`: the commands over saved outputs.
namespace cli {
namespace {

using saved::ActionComparison;
using saved::InputError;
using saved::SavedGroups;

void Note(const char* command, const std::string& text) {
  std::fprintf(stderr, "tailbench %s: %s\n", command, text.c_str());
}

QString CompareHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nReads two outputs of tailbench --format json (a file, a pipe, or - for\n"
             "standard input; warm-up runs left out) and, for each read action in both,\n"
             "warm with warm and cold with cold, says how long NEW took against BASE: the\n"
             "Hodges-Lehmann estimate of the ratio with its 95% Mann-Whitney interval, the\n"
             "verdict (\"NEW is faster\", \"BASE is faster\" or \"no difference at 95%\")\n"
             "and the difference of the least heap growth. Each action needs at least 5 ok\n"
             "runs above 0 µs on each side; one that has not is skipped with a line on stderr.\n"
             "Exit status: 0 compared, 1 the output could not be written, 2 a usage error or\n"
             "input that cannot be read or has nothing to compare.\n");
}

QString PlotHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nDraws the runs of one or more outputs of tailbench --format json (files,\n"
             "pipes, or - for standard input): for each\n"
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
             "Exit status: 0 drawn, 1 the picture could not be written (no file is left)\n"
             "or an input has nothing to draw, 2 a usage error or input that cannot be read.\n");
}

// A FIFO or a character device such as /dev/stdout takes SVG whatever its name.
bool IsStream(const QString& output) {
  struct stat status {};
  return ::stat(LocalPath(output).c_str(), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

}  // namespace

int CompareMain(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Compares the runs of two saved outputs: is NEW faster than BASE?"));
  const QCommandLineOption format(QStringLiteral("format"),
                                  QStringLiteral("text (default) or json (a JSON object a line)."),
                                  QStringLiteral("format"), QStringLiteral("text"));
  parser.addOption(format);
  parser.addPositionalArgument(QStringLiteral("BASE.json"),
                               QStringLiteral("The runs compared with (tailbench --format json)."));
  parser.addPositionalArgument(QStringLiteral("NEW.json"), QStringLiteral("The runs compared."));
  const std::optional<int> done = ParseSubcommand(parser, "compare", argc, argv, CompareHelp);
  if (done) return *done;
  const QString formatName = parser.value(format);
  if (formatName != QLatin1String("text") && formatName != QLatin1String("json"))
    return UsageError("compare",
                      "unknown --format " + formatName.toStdString() + " (text or json)");
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("compare", "needs two files, BASE.json and NEW.json");
  if (files[0] == QLatin1String("-") && files[1] == QLatin1String("-"))
    return UsageError("compare", "standard input (-) can be read only once");
  const bool json = formatName == QLatin1String("json");
  try {
    const saved::CompareResult result =
        saved::CompareFiles(LocalPath(files[0]), LocalPath(files[1]));
    const report::Numbers numbers = UserNumbers();
    for (const saved::SkippedKind& skipped : result.comparisons.skipped)
      Note("compare", saved::SkippedText(skipped, numbers));
    if (result.comparisons.compared.empty()) {
      throw InputError(saved::InputFault::NothingToCompare,
                       "nothing to compare: " + saved::InputName(result.base.path) + " and " +
                           saved::InputName(result.next.path) +
                           " have no read action of one kind with enough runs in both");
    }
    std::string text;
    for (const ActionComparison& c : result.comparisons.compared) {
      if (const std::string zero = saved::ZeroRunsText(c, numbers); !zero.empty())
        Note("compare", zero);
      text +=
          json ? ComparisonJson(c, result.base, result.next, numbers) : ComparisonText(c, numbers);
    }
    return WriteOutput(text);
  } catch (const InputError& error) {
    return InputFailure("compare", error.what());
  }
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
  if (files.count(QStringLiteral("-")) > 1)
    return UsageError("plot", "standard input (-) can be read only once");
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(LocalPath(file));
  if (const std::optional<std::string> input = saved::InputAtOutput(paths, LocalPath(output)))
    return InputFailure("plot", "-o " + LocalPath(output) + " is the input " +
                                    saved::InputName(*input) + "; the picture would overwrite it");
  std::vector<SavedGroups> outputs;
  try {
    for (const std::string& path : paths) {
      outputs.push_back(saved::ReadGroups(path, true));
      if (saved::NothingToDraw(outputs.back())) {
        Note("plot", saved::InputName(path) + ": nothing to draw, no read run that ended well");
        return kExitFailed;
      }
    }
  } catch (const InputError& error) {
    return InputFailure("plot", error.what());
  }
  const plot::PlotInput input = saved::PlotInputOf(outputs);
  outputs.clear();
  // A reader that left and a file past its size limit are failed writes
  // with their cause, not an end with no word.
  ::signal(SIGPIPE, SIG_IGN);
  rtl::IgnoreFileSizeLimitSignal();
  plot::WriteFailure failure;
  try {
    const auto write = reinterpret_cast<plot::WritePlotFunction>(
        rtl::LoadModuleSymbol("tailbench-plot", plot::kWritePlotSymbol));
    if (write(input, LocalPath(output), failure)) return kExitOk;
  } catch (const std::exception& e) {
    failure = {plot::WriteReason::Drawing, 0, e.what()};
  }
  if (failure.reason == plot::WriteReason::Write && failure.errorNumber == EPIPE)
    return kExitBrokenPipe;
  std::fprintf(stderr, "tailbench plot: %s\n", session::ReportText(failure.message).c_str());
  return kExitFailed;
}

}  // namespace cli

/*
 * Turns saved outputs into a picture: it parses the command line, reads each input into groups of
 * runs, describes them in captions and boxes, and passes these to a drawing function found in a
 * separately loaded module. Arguments are checked before any input is read, and the inputs before
 * the drawing module is loaded. Paths, names and outputs run in parallel, so one index means the
 * same input in all three. Building the boxes empties the groups of their run times, so whatever
 * needs those times has to come earlier.
 */
#include "PlotCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <optional>

#include "CommandLine.h"
#include "Escape.h"
#include "Module.h"
#include "Subcommands.h"
#include "SysUtils.h"

namespace cli {
namespace {

// A path's parts, the file's name last; "." parts and doubled slashes say nothing.
std::vector<std::string_view> Parts(std::string_view path) {
  // The parts are views into the caller's text, which must outlive them. "./a//b.json" gives "a"
  // and "b.json"; a ".." part is kept.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    path = slash == path.npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

// The last Count parts of Parts, or all of them when there are fewer.
std::vector<std::string_view> Last(const std::vector<std::string_view>& parts, std::size_t count) {
  // The smaller of the two counts keeps the start from falling before the first part.
  return {parts.end() - static_cast<std::ptrdiff_t>(std::min(count, parts.size())), parts.end()};
}

// A leading slash is not restored: the parts of /a/b come back as a/b.
std::string Joined(const std::vector<std::string_view>& parts) {
  std::string text;
  for (const std::string_view part : parts) text += (text.empty() ? "" : "/") + std::string(part);
  return text;
}

// The comma is fixed, not taken from the user's locale, in keeping with the help's promise that
// the same input gives the same bytes.
std::string Ratio(double value) { return RatioText(value, ","); }

// The saved verdict is a token; the caption says it in words.
std::string VerdictWords(const SavedComparison& c) {
  if (c.verdict == "a_faster") return c.a + " is faster";
  if (c.verdict == "b_faster") return c.b + " is faster";
  return "no difference at 95%";
}

std::string ComparisonLine(const std::string& name, const SavedComparison& c) {
  // The first test asks whether the kind was saved at all, the second which one it is. A
  // comparison without a kind gets no word for it.
  const std::string kind = !c.cold ? "" : *c.cold ? ", cold" : ", warm";
  return name + kind + ": " + c.b + " took " + Ratio(c.ratio) + "× as long as " + c.a +
         " (95% CI " + Ratio(c.ciLow) + "–" + Ratio(c.ciHigh) + "): " + VerdictWords(c);
}

// "runs.json: stream 200 warm, record 200 warm; data file 52,428,800 bytes"
std::string Facts(const std::string& name, const SavedGroups& output) {
  std::string text = name + ":";
  for (const RunGroup& group : output.groups) {
    // The first group is recognised by its address, not its contents, so two groups that look
    // alike still get the right separator.
    text += (&group == &output.groups.front() ? " " : ", ") + group.action + " " +
            std::to_string(group.measuredUs.size()) + (group.cold ? " cold" : " warm");
  }
  // One size can stand for the output only when it is known and the runs are not marked as having
  // several.
  if (output.fileSize && !output.manyFileSizes)
    text += "; data file " + rtl::FormatFloat("#,##0", *output.fileSize, ",") + " bytes";
  return text;
}

// Two outputs: NEW (the second) against BASE, where they can be compared.
void AddComparison(SavedGroups& base, SavedGroups& next, const std::vector<std::string>& names,
                   plot::PlotInput& input) {
  const Comparisons comparisons = CompareGroups(base, next);
  for (const ActionComparison& c : comparisons.compared) {
    input.caption.push_back(names[1] + " against " + names[0] + ", " + c.action +
                            (c.cold ? " cold: " : " warm: ") + Ratio(c.result.ratio) +
                            "× (95% CI " + Ratio(c.result.ciLow) + "–" + Ratio(c.result.ciHigh) +
                            "): " + VerdictText(c.result.verdict));
  }
  if (comparisons.compared.empty())
    input.caption.push_back("no comparison: " + names[0] + " and " + names[1] +
                            " have no read action of one kind with enough runs in both");
}

// Warm-up runs alone are enough for a picture, since they are drawn as dots. An output with no
// groups, or with groups that hold only failed runs, has nothing.
bool NothingToDraw(const SavedGroups& output) {
  for (const RunGroup& group : output.groups)
    if (!group.measuredUs.empty() || !group.warmupUs.empty()) return false;
  return true;
}

QString PlotHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nDraws the runs of one or more outputs of tailbench --format json (files,\n"
             "pipes, or - for standard input): for each file, action and kind (warm or\n"
             "cold), a box from the first to the third quartile with the median and\n"
             "whiskers to the furthest runs within 1.5 interquartile ranges, and every run\n"
             "as a dot; warm-up runs are hollow grey dots. The axis is in microseconds,\n"
             "logarithmic when the runs spread widely. The caption gives the runs, the data\n"
             "file's size and the comparisons (with two files, the second against the\n"
             "first, as tailbench compare says it). The same input gives the same bytes.\n"
             "Exit status: 0 drawn, 1 the picture could not be written (no file is left)\n"
             "or an input has nothing to draw, 2 a usage error or input that cannot be read.\n");
}

}  // namespace

// Gives each path the shortest end that no other path shares, growing it from the file name one
// part at a time. For a/x/runs.json, b/x/runs.json and c/runs.json, the first two need all three
// parts and the last needs two. The names come back in the order of the paths, which the callers
// index by.
std::vector<std::string> DistinctNames(const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string_view>> parts;
  for (const std::string& path : paths) parts.push_back(Parts(path));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Standard input has no directories to add. Its entry in the parts stays, so that parts and
    // paths keep the same indexes.
    if (paths[i] == "-") {
      names.push_back(InputName(paths[i]));
      continue;
    }
    std::size_t count = 1;
    // A path with fewer than Count parts is compared whole. For runs.json and a/runs.json, the
    // second is told apart at two parts, while the first runs out of parts still clashing and is
    // shown as it was given.
    const auto clashes = [&] {
      for (std::size_t j = 0; j < paths.size(); ++j)
        if (j != i && Last(parts[j], count) == Last(parts[i], count)) return true;
      return false;
    };
    while (count < parts[i].size() && clashes()) ++count;
    // Paths that no end tells apart (the same file twice) are shown whole.
    names.push_back(ShownText(clashes() ? paths[i] : Joined(Last(parts[i], count))));
  }
  return names;
}

// Returns the first input that is the same file as the output. Files are matched by device and
// inode, so links, other spellings of a path and redirected standard streams are recognised. An
// output that does not exist yet matches no named input.
std::optional<std::string> InputAtOutput(const std::vector<std::string>& inputs,
                                         const std::string& output) {
  struct stat target {};
  const bool exists =
      output == "-" ? ::fstat(STDOUT_FILENO, &target) == 0 : ::stat(output.c_str(), &target) == 0;
  for (const std::string& input : inputs) {
    // Decided without looking at what the two streams are, even when neither is a regular file.
    if (input == "-" && output == "-") return input;
    struct stat source {};
    const bool read =
        input == "-" ? ::fstat(STDIN_FILENO, &source) == 0 : ::stat(input.c_str(), &source) == 0;
    // Only regular files count: two streams can share one terminal or device without the picture
    // replacing what is read.
    if (exists && read && S_ISREG(target.st_mode) && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino)
      return input;
  }
  return std::nullopt;
}

// Takes the run times out of the outputs, which are therefore not fit for another comparison or
// picture afterwards. The caption lists each input's facts with its saved comparisons, input by
// input, and the fresh comparison of two inputs comes last.
plot::PlotInput PlotInputOf(std::vector<SavedGroups>& outputs) {
  std::vector<std::string> paths;
  for (const SavedGroups& output : outputs) paths.push_back(output.path);
  const std::vector<std::string> names = DistinctNames(paths);
  plot::PlotInput input;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    input.caption.push_back(Facts(names[i], outputs[i]));
    for (const SavedComparison& c : outputs[i].comparisons)
      input.caption.push_back(ComparisonLine(names[i], c));
  }
  // This has to stay ahead of the loop below, which moves away the times that the comparison works
  // on.
  if (outputs.size() == 2) AddComparison(outputs[0], outputs[1], names, input);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (RunGroup& group : outputs[i].groups) {
      plot::Group box{group.action,
                      names[i],
                      group.cold,
                      std::move(group.measuredUs),
                      std::move(group.warmupUs),
                      group.failedRuns};
      input.groups.push_back(std::move(box));
    }
  }
  return input;
}

int PlotMain(int argc, char** argv) {
  // These outlive the block below, where the parser and its application end.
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
        QStringLiteral("The picture to write: FILE.svg or FILE.png."), QStringLiteral("FILE"));
    parser.addOption(outputOption);
    parser.addPositionalArgument(QStringLiteral("RUNS.json"),
                                 QStringLiteral("Outputs of tailbench --format json."),
                                 QStringLiteral("RUNS.json..."));
    // A value means the command is already settled and is its exit status; without one, the parsed
    // arguments are used.
    if (const std::optional<int> done = ParseSubcommand(parser, "plot", argc, argv, PlotHelp))
      return *done;
    files = parser.positionalArguments();
    output = parser.value(outputOption);
  }
  if (files.isEmpty()) return UsageError("plot", "needs at least one saved output, RUNS.json");
  if (output.isEmpty()) return UsageError("plot", "needs the picture to write, -o FILE");
  if (!output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
      !output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
    return UsageError("plot", "-o " + LocalPath(output) + ": the name must end in .svg or .png");
  // The first read uses standard input up, so a second one would find nothing left.
  if (files.count(QStringLiteral("-")) > 1)
    return UsageError("plot", "standard input (-) can be read only once");
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(LocalPath(file));
  // Checked before reading, so that a mistyped -o costs no work and no saved runs.
  if (const std::optional<std::string> input = InputAtOutput(paths, LocalPath(output)))
    return InputFailure("plot", "-o " + LocalPath(output) + " is the input " + InputName(*input) +
                                    "; the picture would overwrite it");
  std::vector<SavedGroups> outputs;
  try {
    for (const std::string& path : paths) {
      outputs.push_back(ReadGroups(path, true));
      // Each input is checked as soon as it is read, so the first one with nothing to draw ends
      // the command and the later ones are not opened.
      if (NothingToDraw(outputs.back())) {
        std::fprintf(stderr, "tailbench plot: %s: nothing to draw, no read run that ended well\n",
                     InputName(path).c_str());
        return kExitFailed;
      }
    }
  } catch (const InputError& error) {
    return InputFailure("plot", error.what());
  }
  const plot::PlotInput input = PlotInputOf(outputs);
  outputs.clear();
  std::string error;
  try {
    // The symbol comes without a type, so the cast is unchecked: WritePlotFunction must match the
    // function the module exports.
    const auto write = reinterpret_cast<plot::WritePlotFunction>(
        LoadModuleSymbol("tailbench-plot", plot::kWritePlotSymbol));
    // When writing returns false, the cause is in error. An exception from loading or drawing is
    // put there as well, so both end in the same message and status.
    if (write(input, LocalPath(output), error)) return kExitOk;
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::fprintf(stderr, "tailbench plot: %s\n", error.c_str());
  return kExitFailed;
}

}  // namespace cli

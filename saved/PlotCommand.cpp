#include "PlotCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#include "Escape.h"
#include "Sweep.h"
#include "Units.h"
#include "Words.h"
#include "posix/Sys.h"

namespace saved {
namespace {

// Pictures are the same bytes for the same input, whatever the locale.
const report::Numbers kPictureNumbers;

// A comparison a measuring run saved, in the words it was printed with.
std::string ComparisonLine(const std::string& name, const SavedComparison& c) {
  const std::string kind = !c.cold ? "" : *c.cold ? ", cold" : ", warm";
  const std::string took = name + kind + ": " + c.b + " took ";
  const auto verdict = report::VerdictOfToken(c.verdict);
  if (!c.ciLow || !c.ciHigh || !verdict) {
    return took + report::Ratio(c.ratio, kPictureNumbers) + "× as long as " + c.a + ": " +
           std::string(words::kTooFewRuns) + " for a " +
           report::ConfidenceText(stats::kConfidence) + " interval";
  }
  const report::RatioText shown =
      report::RatioWithInterval(c.ratio, *c.ciLow, *c.ciHigh, kPictureNumbers);
  return took + shown.ratio + "× as long as " + c.a + " (" +
         report::ConfidenceText(stats::kConfidence) + " CI " + shown.low + "–" + shown.high +
         "): " + report::VerdictSentence(*verdict, c.a, c.b, stats::kConfidence);
}

std::string Size(double bytes) { return report::SizeText(bytes, kPictureNumbers); }

// "runs.json: stream 200 warm, record 200 warm; data file 52,428,800 bytes",
// with each group's tail where the inputs read more than one.
std::string Facts(const std::string& name, const SavedGroups& output, bool tailShown) {
  std::string text = name + ":";
  for (const RunGroup& group : output.groups) {
    text += (&group == &output.groups.front() ? " " : ", ") + group.action + " " +
            report::Count(group.measuredUs.size(), kPictureNumbers) + " " +
            std::string(words::KindName(group.cold));
    if (tailShown) text += " of a " + Size(static_cast<double>(group.tailSize)) + " tail";
    if (group.failedRuns > 0)
      text += ", " + report::Count(group.failedRuns, kPictureNumbers) + " failed";
    if (!group.firstApartUs.empty()) {
      text += " (first run " +
              report::SignificantMicroseconds(group.firstApartUs.front(), kPictureNumbers) +
              " set apart, as its summary did)";
    }
  }
  if (output.fileSize && !output.manyFileSizes) {
    text += "; data file " +
            report::Grouped(static_cast<double>(*output.fileSize), kPictureNumbers) + " bytes";
  }
  return text;
}

// Two outputs: NEW (the second) against BASE, where they can be compared.
void AddComparison(SavedGroups& base, SavedGroups& next, const std::vector<std::string>& names,
                   plot::PlotInput& input) {
  const Comparisons comparisons = CompareGroups(base, next);
  for (const ActionComparison& c : comparisons.compared) {
    std::string kind = c.action + " " + std::string(words::KindName(c.cold));
    if (c.tailShown) kind += ", tail " + Size(static_cast<double>(c.tailSize));
    input.caption.push_back(names[1] + " against " + names[0] + ", " + kind + ": " +
                            report::ComparisonSentence("BASE", "NEW", c.result, stats::kConfidence,
                                                       {}, words::CountUnit::RunsEach,
                                                       kPictureNumbers));
  }
  if (comparisons.compared.empty())
    input.caption.push_back("no comparison: " +
                            NothingComparedText(names[0], names[1], base, next, kPictureNumbers));
}

// Where each output ran, against the first's, when their contexts say and
// it differs; and of an output of several sessions, that its first context
// stands for it.
void AddDifferences(const std::vector<SavedGroups>& outputs, const std::vector<std::string>& names,
                    plot::PlotInput& input) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (const std::string note = ContextsText(names[i], outputs[i], kPictureNumbers); !note.empty())
      input.caption.push_back(note);
  }
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    const auto differences = ContextDifferences(outputs[0], outputs[i], kPictureNumbers);
    if (!differences) continue;
    if (const std::string list = DifferencesList(*differences); !list.empty())
      input.caption.push_back(names[i] + " differs from " + names[0] + ": " + list);
  }
}

plot::Series& SeriesOf(plot::PlotInput& input, const std::string& action, const std::string& file,
                       bool cold) {
  // A group's series is found by action, file and kind together, so the sizes of one sweep gather
  // in one series. The reference returned lasts only until the next series is added, as that may
  // move the whole vector.
  for (plot::Series& series : input.series)
    if (series.action == action && series.file == file && series.cold == cold) return series;
  input.series.push_back({action, file, cold, {}, std::nullopt});
  return input.series.back();
}

plot::RatioSeries& RatiosOf(plot::PlotInput& input, const std::string& a, const std::string& b,
                            const std::string& file) {
  // The order of A and B matters: the same two actions the other way round would be a ratio upside
  // down, and so get an entry of their own.
  for (plot::RatioSeries& ratios : input.ratios)
    if (ratios.a == a && ratios.b == b && ratios.file == file) return ratios;
  input.ratios.push_back({a, b, file, {}, std::nullopt});
  return input.ratios.back();
}

template <class Points>
void SortBySize(Points& points) {
  // One template serves both kinds of points, as it needs only their tailBytes. Points of equal
  // size may end up in either order.
  std::sort(points.begin(), points.end(),
            [](const auto& l, const auto& r) { return l.tailBytes < r.tailBytes; });
}

// "runs.json: stream costs 5.12 µs + 128 µs per MiB, fitted over 4 KiB to 64 MiB"
std::string ModelLine(const std::string& name, const SavedModel& m) {
  return name + ": " + m.action + " costs " +
         report::SignificantMicroseconds(m.fixedUs, kPictureNumbers) + " + " +
         report::SignificantMicroseconds(m.perMibUs, kPictureNumbers) + " per MiB, fitted over " +
         Size(static_cast<double>(m.leastTail)) + " to " + Size(static_cast<double>(m.mostTail));
}

const SavedModel* ModelOf(const SavedGroups& output, const std::string& action) {
  for (const SavedModel& m : output.models)
    if (m.action == action) return &m;
  return nullptr;
}

// The sizes Output swept of Action, warm.
std::size_t SizesOf(const SavedGroups& output, const std::string& action) {
  std::size_t sizes = 0;
  for (const RunGroup& group : output.groups)
    sizes += group.action == action && !group.cold && !group.measuredUs.empty();
  return sizes;
}

// What a sweep's crossover line says: the run's own sentence where the
// line has it; else, from its fields, where the fitted lines cross, with the
// interval or why there is none, that they are not shown to cross and the
// side the run named, or that there were too few sizes to fit.
std::string CrossoverLine(const std::string& name, const SavedGroups& output,
                          const SavedCrossover& x) {
  if (x.text) return name + ": " + *x.text;
  const std::string both = name + ": " + x.b + " and " + x.a;
  if (!x.at && (!ModelOf(output, x.a) || !ModelOf(output, x.b))) {
    const std::size_t sizes = std::min(SizesOf(output, x.a), SizesOf(output, x.b));
    if (sizes >= session::kLeastSizesForModel) return both + ": no fitted model of each";
    return both + ": too few sizes for a model (" + report::Count(sizes, kPictureNumbers) +
           (sizes == 1 ? " size" : " sizes") + " swept, " +
           report::Count(session::kLeastSizesForModel, kPictureNumbers) + " or more needed)";
  }
  if (!x.crosses || !x.at) {
    std::string line = both + " are not shown to cross inside the sizes swept";
    if (x.below && x.below == x.above) {
      if (const auto verdict = report::VerdictOfToken(*x.below);
          verdict && *verdict != stats::Verdict::NoDifference)
        line += ": " + (*verdict == stats::Verdict::AFaster ? x.a : x.b) + " is faster throughout";
    }
    return line;
  }
  std::string line = both + " cross at " + Size(*x.at);
  if (x.low && x.high) {
    line += " (" + report::ConfidenceText(stats::kConfidence) + " CI " + Size(*x.low) + "–" +
            Size(*x.high) + ")";
  } else {
    line += ", drawn dotted: no " + report::ConfidenceText(stats::kConfidence) +
            " interval, the difference's slope may be 0";
  }
  return line;
}

// The tails of Output longer than its file, which read it whole: the file's
// size as the sweep's own lines give it, or else as its runs do.
std::optional<plot::WholeFileRead> WholeFileOf(const SavedGroups& output, const std::string& name) {
  std::optional<std::int64_t> bytes;
  for (const SavedModel& m : output.models)
    if (m.wholeFile) bytes = m.wholeFile->bytes;
  for (const SavedCrossover& x : output.crossovers)
    if (x.wholeFile) bytes = x.wholeFile->bytes;
  if (!bytes && output.fileSize && !output.manyFileSizes) bytes = output.fileSize;
  if (!bytes) return std::nullopt;
  std::vector<double> tails;
  for (const RunGroup& group : output.groups)
    if (group.tailSize > *bytes && !group.measuredUs.empty())
      tails.push_back(static_cast<double>(group.tailSize));
  if (tails.empty()) return std::nullopt;
  std::sort(tails.begin(), tails.end());
  tails.erase(std::unique(tails.begin(), tails.end()), tails.end());
  return plot::WholeFileRead{name, static_cast<double>(*bytes), tails};
}

// "runs.json: 16 MiB and 32 MiB are longer than the file: each read it
// whole, 8,388,608 bytes, ...", and how the fits took them where the
// sweep's lines say (those from before did not fit them as the file).
std::string WholeFileLine(const plot::WholeFileRead& whole, const SavedGroups& output) {
  std::string tails;
  for (std::size_t i = 0; i < whole.tails.size(); ++i)
    tails += (i == 0 ? "" : i + 1 == whole.tails.size() ? " and " : ", ") + Size(whole.tails[i]);
  const bool one = whole.tails.size() == 1;
  const std::string line = whole.file + ": " + tails + (one ? " is" : " are") +
                           " longer than the file: " + (one ? "it" : "each") + " read it whole, " +
                           report::Grouped(whole.bytes, kPictureNumbers) + " bytes, and " +
                           (one ? "is drawn at its tail" : "are drawn at their tails") +
                           " in the grey band past the file's size";
  const bool said = std::any_of(output.models.begin(), output.models.end(),
                                [](const SavedModel& m) { return m.wholeFile.has_value(); }) ||
                    std::any_of(output.crossovers.begin(), output.crossovers.end(),
                                [](const SavedCrossover& x) { return x.wholeFile.has_value(); });
  if (!said) return line;
  return line + "; the fits take " + (one ? "it" : "them") + " once, as " + Size(whole.bytes);
}

// One output of a sweep: a series of medians and quartiles by size for each
// action and kind, the fitted lines, and the per-size ratios of the
// comparisons the run printed.
void AddSweep(SavedGroups& output, const std::string& name, plot::PlotInput& input) {
  for (RunGroup& group : output.groups) {
    plot::Series& series = SeriesOf(input, group.action, name, group.cold);
    if (group.measuredUs.empty()) continue;
    std::sort(group.measuredUs.begin(), group.measuredUs.end());
    const stats::Quartiles q = stats::QuartilesOfSorted(group.measuredUs);
    series.points.push_back({static_cast<double>(group.tailSize), q.q1, q.median, q.q3});
  }
  if (const auto whole = WholeFileOf(output, name)) {
    input.caption.push_back(WholeFileLine(*whole, output));
    input.wholeFiles.push_back(*whole);
  }
  for (const SavedModel& m : output.models) {
    input.caption.push_back(ModelLine(name, m));
    for (plot::Series& series : input.series) {
      if (series.file != name || series.action != m.action || series.model) continue;
      series.model = plot::CostLine{m.fixedUs, m.perMibUs, static_cast<double>(m.leastTail),
                                    static_cast<double>(m.mostTail)};
      break;
    }
  }
  for (const SavedComparison& c : output.comparisons) {
    if (!c.tailSize) continue;
    RatiosOf(input, c.a, c.b, name)
        .points.push_back({static_cast<double>(*c.tailSize), c.ratio, c.ciLow, c.ciHigh});
  }
  for (const SavedCrossover& x : output.crossovers) {
    input.caption.push_back(CrossoverLine(name, output, x));
    if (x.crosses && x.at)
      RatiosOf(input, x.a, x.b, name).crossover = plot::Crossover{*x.at, x.low, x.high};
  }
  for (plot::Series& series : input.series) SortBySize(series.points);
  for (plot::RatioSeries& ratios : input.ratios) SortBySize(ratios.points);
}

// Found means the status is filled in; after the other two it must not be read.
enum class Looked { Found, Unreachable, Failed };

// A path that cannot be reached (nothing there, a folder on the way missing
// or closed, a loop of links, a name too long) fails the same way when it is
// opened, so it can be no file the picture overwrites. Any other failure
// leaves the question open. "-" is the standard stream Descriptor.
Looked LookAt(const std::string& path, int descriptor, struct stat& status) {
  const int result =
      path == "-" ? rtl::sys::Fstat(descriptor, &status) : rtl::sys::Stat(path.c_str(), &status);
  if (result == 0) return Looked::Found;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case ELOOP:
    case ENAMETOOLONG:
      // A standard stream is looked at by its descriptor, with no path to walk, so these errors do
      // not show that there is no file behind it.
      return path == "-" ? Looked::Failed : Looked::Unreachable;
    default:
      return Looked::Failed;
  }
}

}  // namespace

bool NothingToDraw(const SavedGroups& output) {
  // Failed runs do not count: a group with nothing else leaves the output with nothing to draw.
  for (const RunGroup& group : output.groups)
    if (!group.measuredUs.empty() || !group.warmupUs.empty()) return false;
  return true;
}

OutputCheck InputAtOutput(const std::vector<std::string>& inputs, const std::string& output) {
  using Kind = OutputCheck::Kind;
  struct stat target {};
  const Looked out = LookAt(output, STDOUT_FILENO, target);
  if (out == Looked::Failed) return {Kind::Unknown, output, errno, true};
  // The inputs are looked at even when the output does not exist yet, so one that cannot be judged
  // is still reported.
  for (const std::string& input : inputs) {
    struct stat source {};
    const Looked in = LookAt(input, STDIN_FILENO, source);
    if (in == Looked::Failed) return {Kind::Unknown, input, errno};
    // Only a regular file is lost by writing over it. A terminal that is both standard input and
    // standard output has one device and inode too, and passes.
    if (out == Looked::Found && in == Looked::Found && S_ISREG(target.st_mode) &&
        source.st_dev == target.st_dev && source.st_ino == target.st_ino)
      return {Kind::SameFile, input, 0};
  }
  return {};
}

plot::PlotInput PlotInputOf(std::vector<SavedGroups>& outputs,
                            const std::vector<std::string>& labels) {
  std::vector<std::string> paths;
  std::vector<std::optional<std::string>> hosts;
  for (const SavedGroups& output : outputs) {
    paths.push_back(output.path);
    hosts.push_back(output.context ? output.context->host : std::nullopt);
  }
  const std::vector<std::string> names = SetNames(paths, hosts, labels);
  plot::PlotInput input;
  if (std::any_of(outputs.begin(), outputs.end(), [](const SavedGroups& o) { return o.Sweep(); })) {
    for (std::size_t i = 0; i < outputs.size(); ++i) AddSweep(outputs[i], names[i], input);
    AddDifferences(outputs, names, input);
    return input;
  }
  // Rows and facts name their tail where the inputs read more than one.
  std::vector<std::int64_t> tails;
  for (const SavedGroups& output : outputs)
    for (const RunGroup& group : output.groups)
      if (std::find(tails.begin(), tails.end(), group.tailSize) == tails.end())
        tails.push_back(group.tailSize);
  const bool tailShown = tails.size() > 1;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    input.caption.push_back(Facts(names[i], outputs[i], tailShown));
    for (const SavedComparison& c : outputs[i].comparisons)
      input.caption.push_back(ComparisonLine(names[i], c));
  }
  if (outputs.size() == 2) AddComparison(outputs[0], outputs[1], names, input);
  AddDifferences(outputs, names, input);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (RunGroup& group : outputs[i].groups) {
      plot::Group box{group.action,
                      names[i],
                      group.cold,
                      std::move(group.measuredUs),
                      std::move(group.warmupUs),
                      group.failedRuns};
      if (tailShown) box.tailBytes = static_cast<double>(group.tailSize);
      input.groups.push_back(std::move(box));
    }
  }
  return input;
}

}  // namespace saved

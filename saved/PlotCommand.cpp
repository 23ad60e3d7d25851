#include "PlotCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#include "Escape.h"
#include "Sys.h"
#include "Words.h"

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
    return took + report::Ratio(c.ratio, kPictureNumbers) + "× as long as " + c.a +
           ": too few runs for a " + report::ConfidenceText(stats::kConfidence) + " interval";
  }
  const report::RatioText shown =
      report::RatioWithInterval(c.ratio, *c.ciLow, *c.ciHigh, kPictureNumbers);
  return took + shown.ratio + "× as long as " + c.a + " (" +
         report::ConfidenceText(stats::kConfidence) + " CI " + shown.low + "–" + shown.high +
         "): " + report::VerdictSentence(*verdict, c.a, c.b, stats::kConfidence);
}

// "runs.json: stream 200 warm, record 200 warm; data file 52,428,800 bytes"
std::string Facts(const std::string& name, const SavedGroups& output) {
  std::string text = name + ":";
  for (const RunGroup& group : output.groups) {
    text += (&group == &output.groups.front() ? " " : ", ") + group.action + " " +
            report::Count(group.measuredUs.size(), kPictureNumbers) +
            (group.cold ? " cold" : " warm");
    if (group.failedRuns > 0)
      text += ", " + report::Count(group.failedRuns, kPictureNumbers) + " failed";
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
    input.caption.push_back(
        names[1] + " against " + names[0] + ", " + c.action + (c.cold ? " cold: " : " warm: ") +
        report::ComparisonSentence("BASE", "NEW", c.result, stats::kConfidence, {},
                                   words::CountUnit::RunsEach, kPictureNumbers));
  }
  if (comparisons.compared.empty())
    input.caption.push_back("no comparison: " + names[0] + " and " + names[1] +
                            " have no read action of one kind with enough runs in both");
  // Where they ran, when their contexts say and it differs.
  if (const auto differences = ContextDifferences(base, next)) {
    if (const std::string list = DifferencesList(*differences); !list.empty())
      input.caption.push_back(names[1] + " differs from " + names[0] + ": " + list);
  }
}

std::string Size(double bytes) { return report::SizeText(bytes, kPictureNumbers); }

plot::Series& SeriesOf(plot::PlotInput& input, const std::string& action, const std::string& file,
                       bool cold) {
  for (plot::Series& series : input.series)
    if (series.action == action && series.file == file && series.cold == cold) return series;
  input.series.push_back({action, file, cold, {}, std::nullopt});
  return input.series.back();
}

plot::RatioSeries& RatiosOf(plot::PlotInput& input, const std::string& a, const std::string& b,
                            const std::string& file) {
  for (plot::RatioSeries& ratios : input.ratios)
    if (ratios.a == a && ratios.b == b && ratios.file == file) return ratios;
  input.ratios.push_back({a, b, file, {}, std::nullopt});
  return input.ratios.back();
}

template <class Points>
void SortBySize(Points& points) {
  std::sort(points.begin(), points.end(),
            [](const auto& l, const auto& r) { return l.tailBytes < r.tailBytes; });
}

// "runs.json: stream costs 5.12 µs + 128 µs per MiB over 4 KiB to 64 MiB"
std::string ModelLine(const std::string& name, const SavedModel& m) {
  return name + ": " + m.action + " costs " + report::Significant(m.fixedUs, kPictureNumbers) +
         " µs + " + report::Significant(m.perMibUs, kPictureNumbers) + " µs per MiB, fitted over " +
         Size(static_cast<double>(m.leastTail)) + " to " + Size(static_cast<double>(m.mostTail));
}

std::string CrossoverLine(const std::string& name, const SavedCrossover& x) {
  const std::string both = name + ": " + x.b + " and " + x.a;
  if (!x.crosses || !x.at) return both + " do not cross inside the sizes swept";
  std::string line = both + " cross at " + Size(*x.at);
  if (x.low && x.high)
    line += " (" + report::ConfidenceText(stats::kConfidence) + " CI " + Size(*x.low) + "–" +
            Size(*x.high) + ")";
  return line;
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
    input.caption.push_back(CrossoverLine(name, x));
    if (x.crosses && x.at)
      RatiosOf(input, x.a, x.b, name).crossover = plot::Crossover{*x.at, x.low, x.high};
  }
  for (plot::Series& series : input.series) SortBySize(series.points);
  for (plot::RatioSeries& ratios : input.ratios) SortBySize(ratios.points);
}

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
      return path == "-" ? Looked::Failed : Looked::Unreachable;
    default:
      return Looked::Failed;
  }
}

}  // namespace

bool NothingToDraw(const SavedGroups& output) {
  for (const RunGroup& group : output.groups)
    if (!group.measuredUs.empty() || !group.warmupUs.empty()) return false;
  return true;
}

OutputCheck InputAtOutput(const std::vector<std::string>& inputs, const std::string& output) {
  using Kind = OutputCheck::Kind;
  struct stat target {};
  const Looked out = LookAt(output, STDOUT_FILENO, target);
  if (out == Looked::Failed) return {Kind::Unknown, output, errno, true};
  for (const std::string& input : inputs) {
    struct stat source {};
    const Looked in = LookAt(input, STDIN_FILENO, source);
    if (in == Looked::Failed) return {Kind::Unknown, input, errno};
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
    return input;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    input.caption.push_back(Facts(names[i], outputs[i]));
    for (const SavedComparison& c : outputs[i].comparisons)
      input.caption.push_back(ComparisonLine(names[i], c));
  }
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

}  // namespace saved

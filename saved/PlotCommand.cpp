#include "PlotCommand.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>

#include "Compare.h"
#include "Words.h"

namespace saved {
namespace {

std::string BaseName(const std::string& path) {
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName().toStdString();
}

// Pictures are the same bytes for the same input, whatever the locale.
const report::Numbers kPictureNumbers;
// The confidence every saved comparison was made at.
constexpr double kSavedConfidence = 0.95;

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
            report::Count(group.measuredUs.size(), kPictureNumbers) +
            (group.cold ? " cold" : " warm");
  }
  std::set<std::int64_t> sizes;
  for (const SavedRun& run : output.runs)
    if (run.fileSize) sizes.insert(*run.fileSize);
  if (sizes.size() == 1)
    text += "; data file " + report::Grouped(static_cast<double>(*sizes.begin()), kPictureNumbers) +
            " bytes";
  return text;
}

// A comparison a measuring run saved, in the words it was printed with.
std::string ComparisonLine(const SavedOutput& output, const SavedComparison& c) {
  const std::string kind = !c.cold ? "" : *c.cold ? ", cold" : ", warm";
  const std::string took = BaseName(output.path) + kind + ": " + c.b + " took ";
  const auto verdict = report::VerdictOfToken(c.verdict);
  if (!c.ciLow || !c.ciHigh || !verdict) {
    return took + report::Ratio(c.ratio, kPictureNumbers) + "× as long as " + c.a +
           ": too few rounds for a " + report::ConfidenceText(kSavedConfidence) + " interval";
  }
  const report::RatioText shown =
      report::RatioWithInterval(c.ratio, *c.ciLow, *c.ciHigh, kPictureNumbers);
  return took + shown.ratio + "× as long as " + c.a + " (" +
         report::ConfidenceText(kSavedConfidence) + " CI " + shown.low + "–" + shown.high +
         "): " + report::VerdictSentence(*verdict, c.a, c.b, kSavedConfidence);
}

// Two outputs: NEW (the second) against BASE, where they can be compared.
void AddComparison(const SavedOutput& base, const SavedOutput& next, plot::PlotInput& input) {
  try {
    for (const ActionComparison& c : CompareOutputs(base, next)) {
      input.caption.push_back(BaseName(next.path) + " against " + BaseName(base.path) + ", " +
                              c.action + (c.cold ? " cold: " : " warm: ") +
                              report::ComparisonSentence("BASE", "NEW", c.result, kSavedConfidence,
                                                         {}, "runs each", kPictureNumbers));
    }
  } catch (const InputError& error) {
    input.caption.push_back(std::string("no comparison: ") + error.what());
  }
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

}  // namespace saved

#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Cells.h"
#include "Words.h"

namespace saved {
namespace {

// The measured runs of one action and kind in one output.
struct Sample {
  std::vector<double> times;
  std::vector<std::int64_t> heaps;
};

struct Samples {
  std::vector<std::string> actions;  // in order of first appearance
  std::map<std::pair<std::string, bool>, Sample> byKind;
};

Samples Measured(const SavedOutput& output) {
  Samples samples;
  for (const SavedRun& run : output.runs) {
    if (run.action == "make" || run.warmup) continue;
    if (std::find(samples.actions.begin(), samples.actions.end(), run.action) ==
        samples.actions.end())
      samples.actions.push_back(run.action);
    Sample& sample = samples.byKind[{run.action, run.cold}];
    if (!run.ok) continue;
    sample.times.push_back(*run.elapsedUs);
    if (run.heapGrowth) sample.heaps.push_back(*run.heapGrowth);
  }
  return samples;
}

std::optional<std::int64_t> Median(const std::vector<std::int64_t>& values) {
  if (values.empty()) return std::nullopt;
  const std::vector<double> asDoubles(values.begin(), values.end());
  return std::llround(stats::Median(asDoubles));
}

const char* KindName(bool cold) { return cold ? "cold" : "warm"; }

const Sample& Enough(const Samples& samples, const std::string& action, bool cold,
                     const SavedOutput& output) {
  const Sample& sample = samples.byKind.at({action, cold});
  if (sample.times.size() < kLeastRunsToCompare) {
    throw InputError(output.path + ": " + action + " (" + KindName(cold) + ") has " +
                     std::to_string(sample.times.size()) +
                     " ok runs; a comparison needs at least " +
                     std::to_string(kLeastRunsToCompare));
  }
  return sample;
}

constexpr double kConfidence = 0.95;

ActionComparison CompareKind(const std::string& action, bool cold, const Sample& base,
                             const Sample& next) {
  ActionComparison comparison;
  comparison.action = action;
  comparison.cold = cold;
  comparison.baseRuns = base.times.size();
  comparison.newRuns = next.times.size();
  comparison.baseMedianUs = stats::Median(base.times);
  comparison.newMedianUs = stats::Median(next.times);
  comparison.baseHeap = Median(base.heaps);
  comparison.newHeap = Median(next.heaps);
  comparison.result = stats::CompareUnpaired(base.times, next.times);
  return comparison;
}

}  // namespace

std::vector<ActionComparison> CompareOutputs(const SavedOutput& base, const SavedOutput& next) {
  const Samples baseSamples = Measured(base), nextSamples = Measured(next);
  std::vector<ActionComparison> comparisons;
  bool anyInCommon = false;
  for (const std::string& action : baseSamples.actions) {
    const auto in = [&](const Samples& s, bool cold) { return s.byKind.count({action, cold}) > 0; };
    if (!in(nextSamples, false) && !in(nextSamples, true)) continue;
    anyInCommon = true;
    bool compared = false;
    for (const bool cold : {false, true}) {
      if (!in(baseSamples, cold) || !in(nextSamples, cold)) continue;
      compared = true;
      comparisons.push_back(CompareKind(action, cold, Enough(baseSamples, action, cold, base),
                                        Enough(nextSamples, action, cold, next)));
    }
    if (!compared) {
      const bool baseCold = in(baseSamples, true);
      throw InputError(action + ": " + base.path + " has only " + KindName(baseCold) +
                       " runs and " + next.path + " only " + KindName(!baseCold) +
                       " ones; warm runs are compared with warm, cold with cold");
    }
  }
  if (!anyInCommon)
    throw InputError(base.path + " and " + next.path + " have no read action in common");
  return comparisons;
}

std::string ComparisonText(const ActionComparison& c, const report::Numbers& numbers) {
  std::string text =
      c.action + " " + KindName(c.cold) + ": " +
      report::ComparisonSentence("BASE", "NEW", c.result, kConfidence, {}, "runs each", numbers) +
      "\n";
  text += "  BASE " + report::Count(c.baseRuns, numbers) + " runs, median " +
          report::Microseconds(c.baseMedianUs * 1000, numbers) + "; NEW " +
          report::Count(c.newRuns, numbers) + " runs, median " +
          report::Microseconds(c.newMedianUs * 1000, numbers);
  if (c.baseHeap && c.newHeap)
    text += "; heap " + report::SignedBytes(*c.newHeap - *c.baseHeap, numbers);
  return text + "\n";
}

std::string ComparisonJson(const ActionComparison& c, const SavedOutput& base,
                           const SavedOutput& next, const report::Numbers& numbers) {
  const stats::Comparison& r = c.result;
  const auto number = [](double value) -> report::Value {
    if (!std::isfinite(value)) return {};
    return value;
  };
  const std::vector<report::Cell> cells = {
      {report::kCold, c.cold},
      {report::kRuns, static_cast<std::int64_t>(r.n)},
      {report::kMethod, std::string_view("unpaired")},
      {report::kRatio, number(r.ratio)},
      {report::kCiLow, r.interval ? number(r.interval->low) : report::Value()},
      {report::kCiHigh, r.interval ? number(r.interval->high) : report::Value()},
      {report::kConfidence, kConfidence},
      {report::kPValue, number(r.pValue)},
      {report::kVerdict,
       r.verdict ? report::Value(report::VerdictToken(*r.verdict)) : report::Value()},
      {report::kReason,
       r.verdict ? report::Value() : report::Value(std::string_view("too_few_runs"))},
      {report::kNeeded, static_cast<std::int64_t>(r.needed)},
      {report::kHeapDifferenceBytes,
       c.baseHeap && c.newHeap ? report::Value(*c.newHeap - *c.baseHeap) : report::Value()},
  };
  std::string line = "{\"comparison\":true";
  const auto member = [&](std::string_view key, const report::Value& value) {
    line += ",\"";
    line += key;
    line += "\":";
    report::AppendJsonValue(line, value);
  };
  member("action", std::string_view(c.action));
  member("a", std::string_view("base"));
  member("b", std::string_view("new"));
  for (const report::Cell& cell : cells) member(report::ComparisonKey(cell.column), cell.value);
  member("base", std::string_view(base.path));
  member("new", std::string_view(next.path));
  member("base_runs", static_cast<std::int64_t>(c.baseRuns));
  member("new_runs", static_cast<std::int64_t>(c.newRuns));
  member("base_median_us", c.baseMedianUs);
  member("new_median_us", c.newMedianUs);
  std::string text = ComparisonText(c, numbers);
  text.pop_back();
  member("text", std::move(text));
  member("version", std::int64_t{report::kFormatVersion});
  return line + "}\n";
}

}  // namespace saved

#include "Sweep.h"

#include <algorithm>

namespace session {
namespace {

std::optional<double> MedianOf(const SizeOutcome& size, Action action) {
  for (const TallySummary& s : size.summaries)
    if (s.action == action && s.spread.n > 0) return s.spread.median;
  return std::nullopt;
}

double Mebibytes(std::int64_t bytes) { return static_cast<double>(bytes) / kBytesPerMebibyte; }

// A fit of microseconds against mebibytes through Points (bytes, nanoseconds).
std::optional<stats::LineFit> Fit(const std::vector<std::pair<std::int64_t, double>>& points) {
  if (points.size() < kLeastSizesForModel) return std::nullopt;
  std::vector<double> x, y;
  for (const auto& [bytes, ns] : points) {
    x.push_back(Mebibytes(bytes));
    y.push_back(ns / 1000);
  }
  return stats::TheilSen(x, y);
}

std::vector<Action> ReadActions(const std::vector<SizeOutcome>& sizes) {
  std::vector<Action> actions;
  for (const SizeOutcome& size : sizes)
    for (const TallySummary& s : size.summaries)
      if (std::find(actions.begin(), actions.end(), s.action) == actions.end())
        actions.push_back(s.action);
  return actions;
}

std::optional<MethodModel> ModelOf(const std::vector<SizeOutcome>& sizes, Action action) {
  std::vector<std::pair<std::int64_t, double>> points;
  for (const SizeOutcome& size : sizes)
    if (const auto median = MedianOf(size, action)) points.emplace_back(size.tailSize, *median);
  const auto fit = Fit(points);
  if (!fit) return std::nullopt;
  return MethodModel{action, *fit, points.front().first, points.back().first};
}

std::vector<MethodRow> RowsOf(const std::vector<SizeOutcome>& sizes, Action action) {
  std::vector<MethodRow> rows;
  for (const SizeOutcome& size : sizes) {
    MethodRow row{size.tailSize, std::nullopt, std::nullopt};
    for (const TallySummary& s : size.summaries) {
      if (s.action != action) continue;
      if (s.spread.n > 0) row.median = s.spread.median;
      row.bytesRead = s.bytesRead;
    }
    rows.push_back(row);
  }
  return rows;
}

std::optional<stats::Verdict> VerdictOf(const PairRow& row) {
  if (!row.comparison) return std::nullopt;
  return row.comparison->result.verdict;
}

PairSweep PairOf(const std::vector<SizeOutcome>& sizes, Action a, Action b) {
  PairSweep pair;
  pair.a = a;
  pair.b = b;
  std::vector<std::pair<std::int64_t, double>> differences;
  for (const SizeOutcome& size : sizes) {
    PairRow row{size.tailSize, MedianOf(size, a), MedianOf(size, b), std::nullopt};
    for (const TallyComparison& c : size.comparisons)
      if (c.a == a && c.b == b) row.comparison = c;
    if (row.medianA && row.medianB)
      differences.emplace_back(size.tailSize, *row.medianB - *row.medianA);
    pair.rows.push_back(row);
  }
  for (std::size_t i = 1; i < pair.rows.size(); ++i) {
    const auto before = VerdictOf(pair.rows[i - 1]), after = VerdictOf(pair.rows[i]);
    if (before != after)
      pair.partings.push_back({pair.rows[i - 1].tailSize, pair.rows[i].tailSize, before, after});
  }
  pair.difference = Fit(differences);
  if (pair.difference) {
    pair.crossing = stats::ZeroCrossing(*pair.difference);
    pair.least = differences.front().first;
    pair.most = differences.back().first;
  }
  return pair;
}

}  // namespace

bool PairSweep::CrossesInside() const {
  return crossing.at && *crossing.at >= Mebibytes(least) && *crossing.at <= Mebibytes(most);
}

std::optional<stats::Verdict> PairSweep::FasterAt(double bytes) const {
  if (!difference) return std::nullopt;
  const double d = difference->At(bytes / kBytesPerMebibyte);
  if (d == 0) return std::nullopt;
  return d > 0 ? stats::Verdict::AFaster : stats::Verdict::BFaster;
}

SweepResult SumUpSweep(std::vector<SizeOutcome> sizes) {
  std::sort(sizes.begin(), sizes.end(),
            [](const SizeOutcome& l, const SizeOutcome& r) { return l.tailSize < r.tailSize; });
  SweepResult result;
  const std::vector<Action> actions = ReadActions(sizes);
  for (const Action action : actions) {
    if (auto model = ModelOf(sizes, action)) result.models.push_back(std::move(*model));
    result.methods.emplace_back(action, RowsOf(sizes, action));
  }
  for (std::size_t i = 0; i < actions.size(); ++i)
    for (std::size_t j = i + 1; j < actions.size(); ++j)
      result.pairs.push_back(PairOf(sizes, actions[i], actions[j]));
  return result;
}

}  // namespace session

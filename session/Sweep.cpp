#include "Sweep.h"

#include <algorithm>

namespace session {
namespace {

// None both when the action has no summary at this size and when its summary counts no runs.
std::optional<double> MedianOf(const SizeOutcome& size, Action action) {
  for (const TallySummary& s : size.summaries)
    if (s.action == action && s.spread.n > 0) return s.spread.median;
  return std::nullopt;
}

double Mebibytes(std::int64_t bytes) { return static_cast<double>(bytes) / kBytesPerMebibyte; }

// The bytes a size's runs read: the tail, or the whole file when it is the
// shorter; the tail when no action's runs all read as many.
std::int64_t BytesOf(const SizeOutcome& size) {
  for (const TallySummary& s : size.summaries)
    if (s.bytesRead) return *s.bytesRead;
  return size.tailSize;
}

using Points = std::vector<std::pair<std::int64_t, double>>;  // (bytes read, nanoseconds)

// Sizes that read as many bytes (tails longer than the file, each read it
// whole) make one point, the median of theirs: the same work measured again
// is no new size.
Points Distinct(const Points& points) {
  Points distinct;
  for (std::size_t first = 0; first < points.size();) {
    std::size_t last = first;
    std::vector<double> ys;
    while (last < points.size() && points[last].first == points[first].first)
      ys.push_back(points[last++].second);
    distinct.emplace_back(points[first].first, stats::Median(ys));
    first = last;
  }
  return distinct;
}

// A fit of microseconds against mebibytes through Points, by bytes read.
std::optional<stats::LineFit> Fit(const Points& points) {
  if (points.size() < kLeastSizesForModel) return std::nullopt;
  std::vector<double> x, y;
  for (const auto& [bytes, ns] : points) {
    x.push_back(Mebibytes(bytes));
    y.push_back(ns / 1000);
  }
  return stats::TheilSen(x, y);
}

// Looks through every size, since an action may lack a summary at some. The order of first
// appearance decides which action of a pair is A.
std::vector<Action> ReadActions(const std::vector<SizeOutcome>& sizes) {
  std::vector<Action> actions;
  for (const SizeOutcome& size : sizes)
    for (const TallySummary& s : size.summaries)
      if (std::find(actions.begin(), actions.end(), s.action) == actions.end())
        actions.push_back(s.action);
  return actions;
}

std::optional<MethodModel> ModelOf(const std::vector<SizeOutcome>& sizes, Action action) {
  Points points;
  for (const SizeOutcome& size : sizes)
    if (const auto median = MedianOf(size, action)) points.emplace_back(BytesOf(size), *median);
  points = Distinct(points);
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

double ReadMebibytes(const PairRow& row) { return Mebibytes(row.bytesRead.value_or(row.tailSize)); }

// Fit, when the paired verdicts of the rows In says bear it out: one at the
// least says so and none says the other is faster.
template <typename In>
std::optional<stats::Verdict> Borne(const PairSweep& pair, stats::Verdict fit, In in) {
  bool agrees = false;
  for (const PairRow& row : pair.rows) {
    const auto verdict = VerdictOf(row);
    if (!in(ReadMebibytes(row)) || !verdict || *verdict == stats::Verdict::NoDifference) continue;
    if (*verdict != fit) return std::nullopt;
    agrees = true;
  }
  return agrees ? std::optional(fit) : std::nullopt;
}

// Which is faster where the fitted difference (B - A) is below 0, and
// where above.
constexpr stats::Verdict kBelowZero = stats::Verdict::BFaster;
constexpr stats::Verdict kAboveZero = stats::Verdict::AFaster;

// The side of 0 the fitted difference keeps over the sizes swept, with its
// intervals: every line of a fixed cost and a slope inside their intervals
// is above 0 at both ends, or below at both (a line's extremes over a range
// are at its ends); none when one may touch 0 or there are no intervals.
std::optional<stats::Verdict> KeptSide(const PairSweep& pair) {
  const stats::LineFit& d = *pair.difference;
  if (!d.slopeInterval || !d.interceptInterval) return std::nullopt;
  const stats::Interval &a = *d.interceptInterval, &b = *d.slopeInterval;
  bool above = true, below = true;
  for (const double x : {Mebibytes(pair.least), Mebibytes(pair.most)}) {
    above = above && a.low + std::min(b.low * x, b.high * x) > 0;
    below = below && a.high + std::max(b.low * x, b.high * x) < 0;
  }
  if (above) return kAboveZero;
  if (below) return kBelowZero;
  return std::nullopt;
}

// The verdict every size has, when all have one and it names a method.
std::optional<stats::Verdict> Unanimous(const PairSweep& pair) {
  std::optional<stats::Verdict> shared;
  for (const PairRow& row : pair.rows) {
    const auto verdict = VerdictOf(row);
    if (!verdict || *verdict == stats::Verdict::NoDifference || (shared && *verdict != *shared))
      return std::nullopt;
    shared = verdict;
  }
  return shared;
}

// Where the fitted difference parts the methods, and which is faster on
// either side, as far as the per-size verdicts bear it out. Where the fit
// does not part them inside the sizes nor place its zero outside them, they
// still do not cross when the difference with its intervals keeps one side
// of 0 throughout, or when every size's verdict names the same method.
void Part(PairSweep& pair) {
  const std::optional<stats::Interval>& s = pair.difference->slopeInterval;
  const stats::Crossing& c = pair.crossing;
  const double least = Mebibytes(pair.least), most = Mebibytes(pair.most);
  const bool sloped = s && ((s->low > 0 && s->high > 0) || (s->low < 0 && s->high < 0));
  const auto all = [](double) { return true; };
  if (sloped && c.at && c.interval) {
    const bool rising = pair.difference->slope > 0;
    const stats::Verdict before = rising ? kBelowZero : kAboveZero;
    const stats::Verdict after = rising ? kAboveZero : kBelowZero;
    if (*c.at >= least && *c.at <= most) {
      pair.parted = Parted::Inside;
      pair.below = Borne(pair, before, [&](double x) { return x < c.interval->low; });
      pair.above = Borne(pair, after, [&](double x) { return x > c.interval->high; });
      return;
    }
    if (c.interval->high < least || c.interval->low > most) {
      pair.parted = Parted::Outside;
      const stats::Verdict throughout = c.interval->high < least ? after : before;
      pair.below = pair.above = Borne(pair, throughout, all);
      return;
    }
  }
  if (const auto side = KeptSide(pair)) {
    pair.parted = Parted::Apart;
    pair.below = pair.above = Borne(pair, *side, all);
  } else if (const auto verdict = Unanimous(pair)) {
    pair.parted = Parted::Agreed;
    pair.below = pair.above = verdict;
  } else {
    pair.parted = Parted::NotShown;
  }
}

PairSweep PairOf(const std::vector<SizeOutcome>& sizes, Action a, Action b) {
  PairSweep pair;
  pair.a = a;
  pair.b = b;
  Points differences;
  for (const SizeOutcome& size : sizes) {
    PairRow row{size.tailSize, MedianOf(size, a), MedianOf(size, b), std::nullopt, std::nullopt};
    for (const TallyComparison& c : size.comparisons)
      if (c.a == a && c.b == b) row.comparison = c;
    for (const TallySummary& s : size.summaries)
      if ((s.action == a || s.action == b) && s.bytesRead) row.bytesRead = s.bytesRead;
    if (row.medianA && row.medianB)
      differences.emplace_back(BytesOf(size), *row.medianB - *row.medianA);
    pair.rows.push_back(row);
  }
  // Sizes that read the same bytes (tails longer than the file) are one
  // size measured again: their verdicts differ by chance, not by size.
  for (std::size_t i = 1; i < pair.rows.size(); ++i) {
    const auto before = VerdictOf(pair.rows[i - 1]), after = VerdictOf(pair.rows[i]);
    if (before != after && BytesOf(sizes[i - 1]) != BytesOf(sizes[i]))
      pair.partings.push_back({pair.rows[i - 1].tailSize, pair.rows[i].tailSize, before, after});
  }
  differences = Distinct(differences);
  pair.difference = Fit(differences);
  if (pair.difference) {
    pair.crossing = stats::ZeroCrossing(*pair.difference);
    pair.least = differences.front().first;
    pair.most = differences.back().first;
    Part(pair);
  }
  return pair;
}

std::optional<WholeFile> WholeFileOf(const std::vector<SizeOutcome>& sizes) {
  WholeFile whole;
  for (const SizeOutcome& size : sizes) {
    const std::int64_t bytes = BytesOf(size);
    if (bytes >= size.tailSize) continue;
    whole.bytes = bytes;
    whole.tails.push_back(size.tailSize);
  }
  if (whole.tails.empty()) return std::nullopt;
  return whole;
}

}  // namespace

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
  if (actions.size() == 1 && result.models.empty()) result.unmodelled = actions.front();
  result.wholeFile = WholeFileOf(sizes);
  return result;
}

}  // namespace session

/*
 * Writes the output meant for people: run lines, summaries, tables and the sentences that explain
 * comparisons and sweeps. The Text class mostly forwards to free functions, and the JSON and CSV
 * writers call some of the same ones for their text cells, so a change of wording shows there too.
 * Sentences come back without a line end, while lines, tables and notes bring their own. Times of
 * runs and medians are in nanoseconds; the figures of a fit are in microseconds and mebibytes.
 * Absent values are shown as a dash or in words.
 */
#include "Text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Escape.h"
#include "Formats.h"
#include "Lists.h"

namespace report {
// Counts the bytes that do not continue a UTF-8 sequence, so "µs" is 3 bytes but 2 columns. Each
// code point is taken as one column wide.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

namespace {

// Text padded with spaces to Width columns, on the left (right-aligned) or
// on the right.
std::string PadLeft(std::string_view text, std::size_t width) {
  const std::size_t columns = Columns(text);
  // The widths are unsigned, so the test keeps a text wider than its column from asking for a huge
  // number of spaces; such a text is left whole.
  return std::string(width > columns ? width - columns : 0, ' ') + std::string(text);
}
std::string PadRight(std::string_view text, std::size_t width) {
  const std::size_t columns = Columns(text);
  return std::string(text) + std::string(width > columns ? width - columns : 0, ' ');
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of spaces alone has no first character to keep, and substr would throw at npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string Name(session::Action action) { return std::string(NameOf(action)); }

std::string Outliers(const stats::Outliers& outliers, const Numbers& numbers) {
  const std::size_t total = outliers.Total();
  if (total == 0) return "  no outliers";
  std::string text = "  " + Count(total, numbers) + (total == 1 ? " outlier" : " outliers");
  if (outliers.severe > 0) text += " (" + Count(outliers.severe, numbers) + " severe)";
  return text;
}

// The figure as the window shows it: a few bytes of allocator slack that
// come and go do not change it.
std::string Heap(const session::TallySummary& summary, const Numbers& numbers) {
  // Both heap figures must be present; TextSummary calls this only when the spread holds at least
  // one run. They are compared as shown, so two byte counts that round to the same text count as
  // equal.
  const std::string least = Kibibytes(*summary.minHeap, numbers);
  const std::string most = Kibibytes(*summary.maxHeap, numbers);
  if (least == most) return "  heap " + least + " in every run";
  return "  heap " + least + " to " + most + ", not the same in every run";
}

std::string HeapDifference(const session::TallyComparison& c, const Numbers& numbers) {
  const std::int64_t d = *c.heapDifference;
  const std::string magnitude = Kibibytes(d < 0 ? -d : d, numbers);
  // The test is on the shown text, so a difference that rounds to the same text as zero is called
  // the same, whatever its sign. Otherwise a positive difference means that b's heap grew more.
  if (magnitude == Kibibytes(0, numbers)) return "; the heap grew the same in both";
  return "; " + Name(c.b) + "'s heap grew " + magnitude + (d > 0 ? " more" : " less") + " than " +
         Name(c.a) + "'s";
}

// "1,000 rounds", "200 runs each, grouped", "5,217 and 5,272 runs, grouped".
std::string Runs(const session::TallyComparison& c, const Numbers& numbers) {
  // Paired rounds have one count, the result's own n. Grouped runs are counted for each side, and
  // both counts are given when they differ.
  const std::string unit(words::CountedIn(words::UnitOf(c.paired)));
  const std::string apart = c.firstApart ? " after the first, set apart" : "";
  if (c.paired) return Count(c.result.n, numbers) + " " + unit + apart;
  if (c.runsA == c.runsB) return Count(c.runsA, numbers) + " " + unit + apart + ", grouped";
  return Count(c.runsA, numbers) + " and " + Count(c.runsB, numbers) + " runs" + apart +
         ", grouped";
}

// The facts are texts from the machine, so control characters in them are escaped before they
// reach a terminal.
std::string Known(const std::optional<std::string>& fact) {
  return fact ? TerminalText(*fact) : std::string("unknown");
}

}  // namespace

// tailbench 1.0.0, started 2026-12-18T10:54:17Z on host build-7 (Linux 6.1.0-18-amd64, x86_64)
// CPU 8 × Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz, memory 15.5 GiB, pages of 4 KiB; data file
// /home/u/tailbench.txt on ext4 (/dev/nvme0n1p2); options: --repeat 20 stream record
std::string ContextText(const RunContext& c, const Numbers& numbers) {
  const rtl::MachineFacts& m = c.machine;
  // An absent size becomes "unknown" too, so the sentence keeps its shape whatever the machine
  // tells.
  const auto size = [&](const std::optional<std::int64_t>& bytes) {
    return bytes ? SizeText(static_cast<double>(*bytes), numbers) : std::string("unknown");
  };
  std::string text = "tailbench " + TerminalText(c.version) + ", started " + c.started +
                     " on host " + Known(m.host) + " (" + Known(m.system) + " " + Known(m.kernel) +
                     ", " + Known(m.architecture) + ")\n";
  text += "CPU " +
          (m.cpus ? Count(static_cast<std::size_t>(*m.cpus), numbers) : std::string("unknown")) +
          " × " + Known(m.cpuModel) + ", memory " + size(m.memoryBytes) + ", pages of " +
          size(m.pageSize) + "; data file " + TerminalText(c.dataFile) + " on " +
          Known(m.fileSystem) + " (" + Known(m.device) +
          "); options: " + (c.options.empty() ? std::string("none") : TerminalText(c.options)) +
          "\n";
  return text;
}

namespace {

class Text final : public LineFormat {
 public:
  explicit Text(const Numbers& numbers) : numbers_(numbers) {}

  std::string Context(const RunContext& context) const override {
    return ContextText(context, numbers_);
  }
  void AppendRun(std::string& out, const session::Run& run, int runDigits) const override {
    out += TextLine(run, numbers_, runDigits);
  }
  std::string Summary(const session::TallySummary& summary) const override {
    return TextSummary(summary, numbers_);
  }
  std::string Comparison(const session::TallyComparison& comparison) const override {
    return ComparisonSentence(comparison, numbers_) + "\n";
  }
  std::string TailHeading(std::int64_t tail) const override {
    return "tail " + ExactSizeText(tail, numbers_) + "\n";
  }
  std::string Sweep(const session::SweepResult& sweep) const override {
    return SweepText(sweep, numbers_);
  }
  std::string Notes(const std::vector<session::TallySummary>& summaries) const override;
  // The text is returned as it came, so the caller must have ended its line.
  std::string Compared(const std::vector<Field>&, std::string_view text) const override {
    return std::string(text);
  }

 private:
  Numbers numbers_;
};

std::string Text::Notes(const std::vector<session::TallySummary>& summaries) const {
  std::string notes;
  std::vector<std::string> many;
  bool firstApart = false;
  for (const session::TallySummary& summary : summaries) {
    // The flag is gathered before the outlier test below can skip the summary, so a first run set
    // apart is noted even where outliers are few. The note itself appears once, however many
    // summaries call for it.
    firstApart = firstApart || summary.firstApartNs;
    if (!ManyOutliers(summary)) continue;
    // Each entry reads like "12 of 100 stream runs"; they are joined into one warning after the
    // loop.
    many.push_back(Count(summary.outliers.Total(), numbers_) + " of " +
                   Count(summary.spread.n, numbers_) + " " + Name(summary.action) + " runs");
    // A sweep's summaries are told apart by their tails.
    if (summaries.front().tailSize != summaries.back().tailSize)
      many.back() += " at " + ExactSizeText(summary.tailSize, numbers_);
  }
  if (firstApart) {
    notes +=
        "The first run took far longer than the rest and is shown apart; --warmup 1 leaves it "
        "out.\n";
  }
  if (!many.empty()) {
    notes += "Warning: " + words::Listed(many) +
             " were outliers by Tukey's fences: other work disturbed the runs, so the figures "
             "may not hold.\n";
  }
  return notes;
}

}  // namespace

std::string TextLine(const session::Run& run, const Numbers& numbers, int runDigits) {
  // Both counters get the wider of the width asked for and the run count's own. With 4 digits
  // asked, run 7 of 20 reads "   7/20  ", so the times after it stay in line.
  const std::size_t digits = static_cast<std::size_t>(
      std::max(runDigits, static_cast<int>(std::to_string(run.runs).size())));
  // Runs that go on until a time is spent have no count to show.
  const std::string runs = run.runs > 0 ? std::to_string(run.runs) : "?";
  // The time and heap texts are padded to fixed widths, and an absent heap text still fills its
  // column, so the elapsed times line up below each other.
  std::string line = PadRight(Name(run.action), 6) + "  run " +
                     PadLeft(std::to_string(run.run), digits) + "/" + PadRight(runs, digits) +
                     "  " + PadLeft(run.timeText, 11) + "  " +
                     PadLeft(run.heapText.value_or(""), 13) + "  ";
  // A run can have a time and still have failed: then both are shown. Without a time, "failed"
  // stands in the place of the figure.
  if (run.elapsedNs) {
    line += PadLeft(Microseconds(static_cast<double>(*run.elapsedNs), numbers), 12);
    if (!run.Ok()) line += "  failed";
  } else {
    line += "failed";
  }
  if (run.cold) line += "  cold";
  if (run.warmup) line += "  warm-up";
  // An empty last column would leave spaces at the end of the line; trimming removes them.
  return Trimmed(line) + "\n";
}

std::string TextSummary(const session::TallySummary& summary, const Numbers& numbers) {
  const stats::Spread& s = summary.spread;
  std::string line = PadRight(Name(summary.action), 6) + "  " + Count(summary.runs, numbers) +
                     (summary.runs == 1 ? " run" : " runs");
  if (summary.warmupRuns > 0) line += " + " + Count(summary.warmupRuns, numbers) + " warm-up";
  // Completed runs are mentioned only when some did not complete.
  if (summary.okRuns < summary.runs) line += ", " + Count(summary.okRuns, numbers) + " completed";
  if (summary.firstApartNs)
    line += "  first " + Microseconds(*summary.firstApartNs, numbers) + ", then";
  // Without a run in the spread there are no figures to show, and the heap figures, which Heap
  // reads unchecked, are not asked for.
  if (s.n > 0) {
    // Three significant digits: a 4 KiB tail's 3.22 µs is not "3".
    const auto g = [&](double ns) { return Significant(ns / 1000, numbers); };
    line += "  min " + g(s.min) + "  median " + g(s.median) + "  p90 " + g(s.p90) + "  p99 " +
            g(s.p99) + "  max " + g(s.max) + "  mean " + g(s.mean) +
            // One run has no spread to show.
            (s.n > 1 ? " ± " + g(s.stddev) : std::string()) + " µs";
    // The throughput is taken from the median time, not the mean, and is left out when no byte
    // count is known or no rate comes of it.
    if (summary.bytesRead) {
      if (const auto rate = MebibytesPerSecond(*summary.bytesRead, s.median))
        line += "  " + Throughput(*rate, numbers);
    }
    line += Outliers(summary.outliers, numbers) + Heap(summary, numbers);
  }
  // A summary is called cold only when all its runs were cold and at least one completed; a
  // mixture gets no mark.
  if (summary.okRuns > 0 && summary.coldRuns == summary.runs) line += "  cold";
  return line + "\n";
}

std::string ComparisonSentence(const session::TallyComparison& c, const Numbers& numbers) {
  // The overload that takes names and a bare result builds the main sentence. This one adds what
  // it cannot know: how the runs were counted and, where known, the heap difference.
  std::string line = report::ComparisonSentence(NameOf(c.a), NameOf(c.b), c.result, c.confidence,
                                                Runs(c, numbers), words::UnitOf(c.paired), numbers);
  if (c.heapDifference) line += HeapDifference(c, numbers);
  return line;
}

namespace {

// A tail, exact: two tails never read alike.
std::string Size(std::int64_t bytes, const Numbers& numbers) {
  return ExactSizeText(bytes, numbers);
}

// The bytes a fit's end read: a tail's, exact, or the whole file's, in the
// words the note under the table gives it.
std::string ReadSize(std::int64_t bytes, bool wholeFile, const Numbers& numbers) {
  return wholeFile ? SizeText(static_cast<double>(bytes), numbers) : Size(bytes, numbers);
}

// A table's tail: marked with a * when it is longer than the file, which it
// read whole; a space keeps the others' units in line with the marked ones.
constexpr std::string_view kWholeFileMark = "*";
std::string TailCell(std::int64_t tail, const std::optional<std::int64_t>& bytesRead,
                     bool anyMarked, const Numbers& numbers) {
  // The mark needs fewer bytes read than asked for. A 4,096-byte tail that read 1,000 bytes is
  // marked, but one that read exactly 4,096 is not, nor one whose byte count is unknown.
  if (bytesRead && *bytesRead < tail) return Size(tail, numbers) + std::string(kWholeFileMark);
  return Size(tail, numbers) + (anyMarked ? " " : "");
}

template <typename Row>
bool AnyMarked(const std::vector<Row>& rows) {
  // This must stay the same test as in TailCell: it decides whether unmarked cells get the space
  // that stands in for the mark.
  return std::any_of(rows.begin(), rows.end(),
                     [](const Row& r) { return r.bytesRead && *r.bytesRead < r.tailSize; });
}

std::string Median(const std::optional<double>& ns, const Numbers& numbers) {
  return ns ? SignificantMicroseconds(*ns / 1000, numbers) : "-";
}

std::string RatioCell(const session::PairRow& row, const Numbers& numbers) {
  // Three cases: no comparison gives a dash, a comparison without an interval gives the bare
  // ratio, and a full one gives the ratio with its interval in brackets.
  if (!row.comparison) return "-";
  const stats::Comparison& r = row.comparison->result;
  if (!r.interval) return Ratio(r.ratio, numbers);
  const RatioText shown = RatioWithInterval(r.ratio, r.interval->low, r.interval->high, numbers);
  return shown.ratio + " (" + shown.low + "–" + shown.high + ")";
}

std::string VerdictCell(const session::PairSweep& pair, const std::optional<stats::Verdict>& v,
                        double confidence) {
  if (!v) return std::string(words::kTooFewRuns);
  return VerdictSentence(*v, NameOf(pair.a), NameOf(pair.b), confidence);
}

std::optional<stats::Verdict> RowVerdict(const session::PairRow& row) {
  // A row without a comparison and a comparison without a verdict both come out as nullopt, so
  // callers need to test for one kind of absence.
  return row.comparison ? row.comparison->result.verdict : std::nullopt;
}

}  // namespace

std::string Table(const std::vector<std::vector<std::string>>& rows, LastColumn last,
                  std::size_t leadingWords) {
  // Widths are measured over all rows before any is written. The first row sets the number of
  // columns: there must be at least one row, and no row may be longer than the first.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Columns(row[i]));
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Words are aligned left and figures right. The leading columns asked for are words, and the
      // last one is too when the caller says so.
      const bool words = i < leadingWords || (i + 1 == row.size() && last == LastColumn::Words);
      line += (i ? "   " : "") + (words ? PadRight(row[i], widths[i]) : PadLeft(row[i], widths[i]));
    }
    // Padding at the end is cut off. For a row of blanks alone, npos + 1 wraps to 0 and an empty
    // line remains.
    out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return out;
}

namespace {

std::string PairTable(const session::PairSweep& pair, const Numbers& numbers) {
  const double confidence = stats::kConfidence;
  // The headings are an ordinary first row, so they count towards the widths. The ratio is b over
  // a, though a's median is the column before b's.
  std::vector<std::vector<std::string>> rows = {
      {"tail", Name(pair.a), Name(pair.b),
       Name(pair.b) + "/" + Name(pair.a) + " (" + ConfidenceText(confidence) + " CI)", "verdict"}};
  // This is known before the first row is built, because one marked tail changes the padding of
  // the others.
  const bool marked = AnyMarked(pair.rows);
  for (const session::PairRow& row : pair.rows) {
    rows.push_back({TailCell(row.tailSize, row.bytesRead, marked, numbers),
                    Median(row.medianA, numbers), Median(row.medianB, numbers),
                    RatioCell(row, numbers), VerdictCell(pair, RowVerdict(row), confidence)});
  }
  return Table(rows);
}

std::string RateCell(const session::MethodRow& row, const Numbers& numbers) {
  // A dash stands for a missing median, a missing byte count or, below, a rate that cannot be
  // worked out.
  if (!row.median || !row.bytesRead) return "-";
  const auto rate = MebibytesPerSecond(*row.bytesRead, *row.median);
  return rate ? Throughput(*rate, numbers) : "-";
}

// A sweep of one read action: its median and throughput at each size.
std::string MethodTable(session::Action action, const std::vector<session::MethodRow>& rows,
                        const Numbers& numbers) {
  std::vector<std::vector<std::string>> cells = {{"tail", Name(action), "throughput"}};
  const bool marked = AnyMarked(rows);
  for (const session::MethodRow& row : rows)
    cells.push_back({TailCell(row.tailSize, row.bytesRead, marked, numbers),
                     Median(row.median, numbers), RateCell(row, numbers)});
  return Table(cells, LastColumn::Figures);
}

// The interval is read unchecked, so callers must know that it is there.
std::string Interval(const std::optional<stats::Interval>& interval, const Numbers& numbers) {
  return Significant(interval->low, numbers) + "–" + Significant(interval->high, numbers);
}

std::string ModelLine(const session::MethodModel& model,
                      const std::optional<session::WholeFile>& whole, const Numbers& numbers) {
  // An end of the fit that equals the whole file's size is written in the rounded form the note
  // under the table uses; other ends are exact tails.
  const auto read = [&](std::int64_t bytes) {
    return ReadSize(bytes, whole && whole->bytes == bytes, numbers);
  };
  // The intercept is in µs and the slope in µs per MiB, so neither is divided by 1000 as the
  // medians are.
  const stats::LineFit& fit = model.fit;
  // A cost that falls with the tail reads "− 19,039 µs per MiB", not "+ -19,039".
  const bool falls = fit.slope < 0;
  std::string line = Name(model.action) + " costs " +
                     SignificantMicroseconds(fit.intercept, numbers) + (falls ? " − " : " + ") +
                     SignificantMicroseconds(falls ? -fit.slope : fit.slope, numbers) +
                     " per MiB (";
  // The two intervals are shown together or not at all; if either is absent, the line says how
  // many sizes they need.
  if (fit.slopeInterval && fit.interceptInterval) {
    line += ConfidenceText(stats::kConfidence) + " CI " + Interval(fit.interceptInterval, numbers) +
            " µs and " + Interval(fit.slopeInterval, numbers) + " µs per MiB; ";
  } else {
    line += "too few sizes for a " + ConfidenceText(stats::kConfidence) +
            " interval: " + Count(stats::kLeastPointsForInterval, numbers) + " or more needed; ";
  }
  return line + "Theil–Sen over " + Count(fit.n, numbers) + " sizes, " + read(model.least) +
         " to " + read(model.most) + ")\n";
}

std::string PartingLines(const session::PairSweep& pair, const Numbers& numbers) {
  const std::string names = Name(pair.b) + "/" + Name(pair.a) + ": ";
  const double confidence = stats::kConfidence;
  // No partings can mean three things: no rows, verdicts that differ only between tails that read
  // the same bytes, or one verdict throughout. The empty case comes first because front() needs a
  // row.
  if (pair.partings.empty()) {
    if (pair.rows.empty()) return {};
    const auto first = RowVerdict(pair.rows.front());
    // Absent verdicts compare equal, so a sweep with too few runs at every size also counts as the
    // same throughout.
    const bool same =
        std::all_of(pair.rows.begin(), pair.rows.end(),
                    [&](const session::PairRow& r) { return RowVerdict(r) == first; });
    // Tails longer than the file read it all alike; their verdicts may differ by chance.
    if (!same) return names + "the verdict changes only between tails that read the same bytes\n";
    return names +
           "the verdict is the same at every size: " + VerdictCell(pair, first, confidence) + "\n";
  }
  std::string lines;
  for (const session::Parting& p : pair.partings) {
    lines += names + "the verdict changes from " + Size(p.below, numbers) + " (" +
             VerdictCell(pair, p.before, confidence) + ") to " + Size(p.at, numbers) + " (" +
             VerdictCell(pair, p.after, confidence) + ")\n";
  }
  return lines;
}

std::string Faster(const session::PairSweep& pair, stats::Verdict v) {
  // Any verdict but AFaster names b, so the caller must pass one that picks a side.
  return Name(v == stats::Verdict::AFaster ? pair.a : pair.b) + " is faster";
}

std::string MebibyteSize(double mebibytes, const Numbers& numbers) {
  return SizeText(mebibytes * session::kBytesPerMebibyte, numbers);
}

// "(95% CI 1.2 MiB–1.9 MiB)"
std::string ZeroInterval(const stats::Crossing& c, const Numbers& numbers) {
  return "(" + ConfidenceText(stats::kConfidence) + " CI " +
         MebibyteSize(c.interval->low, numbers) + "–" + MebibyteSize(c.interval->high, numbers) +
         ")";
}

// "is 0 at 1.53 MiB (95% CI 1.2 MiB–1.9 MiB)"
std::string Zero(const stats::Crossing& c, const Numbers& numbers) {
  // Both the crossing point and its interval are read unchecked; a crossing that lacks either must
  // not come here.
  return "is 0 at " + MebibyteSize(*c.at, numbers) + " " + ZeroInterval(c, numbers);
}

// Why the fitted difference does not show the methods crossing.
std::string NotShown(const session::PairSweep& pair, const std::string& difference,
                     const Numbers& numbers) {
  const stats::LineFit& fit = *pair.difference;
  const std::string confidence = ConfidenceText(stats::kConfidence);
  // The tests go from the least known to the most: no interval for the slope, then a slope that
  // may be 0 and so gives no interval for the crossing, then a crossing whose interval leaves open
  // whether it lies inside the sizes. The last can use the crossing because the first two have
  // returned.
  if (!fit.slopeInterval) {
    return "too few sizes for a " + confidence + " interval of their fitted difference: " +
           Count(stats::kLeastPointsForInterval, numbers) + " or more needed";
  }
  if (!pair.crossing.interval) {
    return difference + " may be flat: its slope's " + confidence + " CI, " +
           Significant(fit.slopeInterval->low, numbers) + "–" +
           Significant(fit.slopeInterval->high, numbers) + " µs per MiB, holds 0";
  }
  return difference + " " + Zero(pair.crossing, numbers) + ", maybe inside the sizes, maybe not";
}

}  // namespace

// What the fitted difference of the two methods' medians shows: where it is
// 0, and which method is faster on either side where the paired per-size
// verdicts bear it out. Where its slope may be 0 it names no side: the
// per-size verdicts that follow say what is known.
std::string CrossoverSentence(const session::PairSweep& pair, const Numbers& numbers) {
  const std::string both = Name(pair.b) + " and " + Name(pair.a);
  // Everything below describes the fitted difference, and some cases read it unchecked, so its
  // absence is settled first.
  if (!pair.difference) {
    return both + ": too few sizes for a model: " + Count(session::kLeastSizesForModel, numbers) +
           " or more needed";
  }
  // An end counts as the whole file when some row asked for more than these bytes and read exactly
  // them. A row without a byte count never matches.
  const auto read = [&](std::int64_t bytes) {
    const bool whole = std::any_of(pair.rows.begin(), pair.rows.end(), [&](const auto& r) {
      return r.bytesRead == bytes && bytes < r.tailSize;
    });
    return ReadSize(bytes, whole, numbers);
  };
  const std::string between = " between " + read(pair.least) + " and " + read(pair.most);
  const std::string difference =
      "their fitted difference, " + Name(pair.b) + " − " + Name(pair.a) + ",";
  // Where the methods do not cross, the verdict below serves for the whole range. If it is absent,
  // the sentence names no faster method.
  const std::string throughout =
      pair.below ? Faster(pair, *pair.below) + " throughout"
                 : std::string("the per-size verdicts do not show which is faster");
  switch (pair.parted) {
    case session::Parted::NoModel:
    case session::Parted::NotShown:
      return both + " are not shown to cross" + between + ": " +
             NotShown(pair, difference, numbers);
    case session::Parted::Outside:
      return both + " do not cross" + between + ": " + difference + " " +
             Zero(pair.crossing, numbers) + "; " + throughout;
    case session::Parted::Apart: {
      const stats::LineFit& fit = *pair.difference;
      // The fitted line lies inside its intervals' band, all on one side.
      const double middle = (pair.least + pair.most) / 2.0 / session::kBytesPerMebibyte;
      const bool above = fit.intercept + fit.slope * middle > 0;
      return both + " do not cross" + between + ": " + difference + " stays " +
             (above ? "above" : "below") + " 0 there within its " +
             ConfidenceText(stats::kConfidence) + " CIs, " +
             Interval(fit.interceptInterval, numbers) + " µs and " +
             Interval(fit.slopeInterval, numbers) + " µs per MiB; " + throughout;
    }
    case session::Parted::Agreed:
      return both + " do not cross" + between + ": every size's verdict is the same; " + throughout;
    // The one case that does cross leaves the switch for the sentence below, which needs the
    // crossing point and its interval.
    case session::Parted::Inside:
      break;
  }
  const std::string line = both + " cross at " + MebibyteSize(*pair.crossing.at, numbers) + " " +
                           ZeroInterval(pair.crossing, numbers) + ", where " + difference + " is 0";
  // Each side is judged by itself, so the sentence can name the faster method below the crossing
  // and still say that above it is not shown.
  const auto side = [&](const char* where, const std::optional<stats::Verdict>& v) {
    return std::string(where) + " it " +
           (v ? Faster(pair, *v) : std::string("the per-size verdicts do not show which is"));
  };
  return line + ": " + side("below", pair.below) + ", " + side("above", pair.above);
}

// The text has no line end, because it also fills a cell in JSON and CSV; SweepText adds one.
std::string NoModelSentence(session::Action action, const Numbers& numbers) {
  return Name(action) +
         ": too few sizes for a model: " + Count(session::kLeastSizesForModel, numbers) +
         " or more needed";
}

namespace {

// Tails longer than the file: each read it whole, and the fits count them
// once.
std::string WholeFileNote(const session::WholeFile& whole, const Numbers& numbers) {
  std::vector<std::string> tails;
  for (const std::int64_t tail : whole.tails) tails.push_back(Size(tail, numbers));
  // One tail or several changes the verb and the pronouns throughout the sentence, so the choice
  // is made once here.
  const bool one = whole.tails.size() == 1;
  // The size is given twice: in exact bytes, and in the rounded form that ModelLine and
  // CrossoverSentence use for the same end, so a reader can match them.
  return std::string(kWholeFileMark) + " " + words::Listed(tails) + (one ? " is" : " are") +
         " longer than the file: " + (one ? "it" : "each") + " read it whole, " +
         Grouped(static_cast<double>(whole.bytes), numbers) + " bytes, and the fits take " +
         (one ? "it" : "them") + " once, as " + ReadSize(whole.bytes, true, numbers) + "\n";
}

}  // namespace

std::string SweepText(const session::SweepResult& sweep, const Numbers& numbers) {
  std::string out;
  for (const session::PairSweep& pair : sweep.pairs) out += PairTable(pair, numbers);
  // Pairs show each method's medians already.
  if (sweep.pairs.empty())
    for (const auto& [action, rows] : sweep.methods) out += MethodTable(action, rows, numbers);
  // The note explains the mark in the tables and so comes straight after them, before the models
  // that count those tails once.
  if (sweep.wholeFile) out += WholeFileNote(*sweep.wholeFile, numbers);
  for (const session::MethodModel& model : sweep.models)
    out += ModelLine(model, sweep.wholeFile, numbers);
  if (sweep.unmodelled) out += NoModelSentence(*sweep.unmodelled, numbers) + "\n";
  // Each crossover is followed by its own pair's changes of verdict, which carry the answer where
  // the fit shows no crossing.
  for (const session::PairSweep& pair : sweep.pairs)
    out += CrossoverSentence(pair, numbers) + "\n" + PartingLines(pair, numbers);
  return out;
}

std::unique_ptr<LineFormat> MakeText(const Numbers& numbers) {
  return std::make_unique<Text>(numbers);
}

}  // namespace report

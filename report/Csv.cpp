/*
 * Turns runs, summaries, comparisons and sweeps into rows of comma-separated values. Row places a
 * list of cells into an array indexed by Column, with Written turning a value into escaped text
 * and Line joining the fields. The header is built from the same column order, so a name and its
 * values stand at the same position. compare's output takes another path: its columns come from
 * the fields it is given, by position. Rows keep no state between calls; the stored Numbers serves
 * the sentences in the text column.
 */
#include <array>
#include <span>
#include <string>
#include <vector>

#include "Cells.h"
#include "Escape.h"
#include "Formats.h"
#include "Text.h"

namespace report {
namespace {

// Null leaves the text empty, and the three kinds of text go through AppendCsvField, so a comma
// inside a value cannot split the row.
std::string Written(const Value& value) {
  struct Writer {
    std::string out;
    void operator()(std::monostate) {}
    void operator()(bool b) { out = b ? "true" : "false"; }
    void operator()(std::int64_t n) { AppendNumber(out, n); }
    void operator()(Nanoseconds ns) { out = MicrosecondsField(ns.value); }
    void operator()(double d) { AppendNumber(out, d); }
    void operator()(std::string_view text) { AppendCsvField(out, text); }
    void operator()(const std::string& text) { AppendCsvField(out, text); }
    void operator()(const Composite& composite) { AppendCsvField(out, composite.csv); }
  } writer;
  // The writer is visited as a named object, so the text it gathers is still there afterwards to
  // be moved out.
  std::visit(writer, value);
  return std::move(writer.out);
}

// Fields are joined as they stand, so they must already be escaped: "run", "" and "7" give run,,7
// and a CR LF.
std::string Line(std::span<const std::string> fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += fields[i];
  }
  return line + "\r\n";
}

// A row of the one table: the kind, then every column, empty where the row
// has nothing.
template <class Cells>
std::string Row(LineKind kind, const Cells& cells) {
  // The array ends before the keys JSON alone has, so a cell with a column from kCsvColumns on
  // would write past its end. Of two cells for one column the later wins.
  std::array<std::string, kCsvColumns> fields;
  fields[kKind] = KindName(kind);
  for (const Cell& cell : cells) fields[cell.column] = Written(cell.value);
  return Line(fields);
}

class Csv final : public LineFormat {
 public:
  explicit Csv(const Numbers& numbers) : numbers_(numbers) {}

  std::string Header() const override {
    std::array<std::string, kCsvColumns> names;
    for (int column = 0; column < kCsvColumns; ++column)
      names[column] = ColumnName(static_cast<Column>(column));
    return Line(names);
  }
  std::string Context(const RunContext& context) const override {
    return Row(LineKind::Context, ContextCells(context));
  }
  void AppendRun(std::string& out, const session::Run& run, int) const override {
    out += Row(LineKind::Run, RunCells(run));
  }
  std::string Summary(const session::TallySummary& summary) const override {
    return Row(LineKind::Summary, SummaryCells(summary));
  }
  std::string Comparison(const session::TallyComparison& comparison) const override {
    return Row(LineKind::Comparison,
               ComparisonCells(comparison, ComparisonSentence(comparison, numbers_)));
  }
  // A crossover row is followed at once by its own pair's partings, so the rows of two pairs do
  // not mix.
  std::string Sweep(const session::SweepResult& sweep) const override {
    std::string out;
    for (const session::MethodModel& model : sweep.models)
      out += Row(LineKind::Model, ModelCells(model, sweep.wholeFile));
    if (sweep.unmodelled) {
      out += Row(LineKind::Model, NoModelCells(*sweep.unmodelled, sweep.wholeFile,
                                               NoModelSentence(*sweep.unmodelled, numbers_)));
    }
    for (const session::PairSweep& pair : sweep.pairs) {
      out += Row(LineKind::Crossover,
                 CrossoverCells(pair, sweep.wholeFile, CrossoverSentence(pair, numbers_)));
      for (const session::Parting& parting : pair.partings)
        out += Row(LineKind::Parting, PartingCells(pair, parting));
    }
    return out;
  }

  // compare's lines are a table of their own, with compare's keys.
  std::string CompareHeader(const std::vector<Field>& fields) const override {
    // The names come from the first line's fields. Compared writes values without keys, so later
    // lines must bring the same fields in the same order.
    std::vector<std::string> names{std::string(ColumnName(kKind))};
    for (const Field& field : fields) names.emplace_back(field.key);
    return Line(names);
  }
  std::string Compared(const std::vector<Field>& fields, std::string_view) const override {
    std::vector<std::string> row{std::string(KindName(LineKind::Comparison))};
    for (const Field& field : fields) row.push_back(Written(field.value));
    return Line(row);
  }

 private:
  Numbers numbers_;
};

}  // namespace

std::unique_ptr<LineFormat> MakeCsv(const Numbers& numbers) {
  return std::make_unique<Csv>(numbers);
}

}  // namespace report

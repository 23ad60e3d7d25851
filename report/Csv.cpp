#include <array>
#include <string>

#include "Cells.h"
#include "Escape.h"
#include "Formats.h"
#include "Text.h"

namespace report {
namespace {

std::string Field(const Value& value) {
  struct Writer {
    std::string out;
    void operator()(std::monostate) {}
    void operator()(bool b) { out = b ? "true" : "false"; }
    void operator()(std::int64_t n) { AppendNumber(out, n); }
    void operator()(Nanoseconds ns) { out = MicrosecondsField(ns.value); }
    void operator()(double d) { AppendNumber(out, d); }
    void operator()(std::string_view text) { AppendCsvField(out, text); }
    void operator()(const std::string& text) { AppendCsvField(out, text); }
  } writer;
  std::visit(writer, value);
  return std::move(writer.out);
}

// A row of the one table: the kind, then every column, empty where the row
// has nothing.
template <class Cells>
std::string Row(std::string_view kind, const Cells& cells) {
  std::array<std::string, kCsvColumns> fields;
  fields[kKind] = kind;
  for (const Cell& cell : cells)
    if (cell.column != kKind) fields[cell.column] = Field(cell.value);
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += fields[i];
  }
  return line + "\r\n";
}

class Csv final : public LineFormat {
 public:
  explicit Csv(const Numbers& numbers) : numbers_(numbers) {}

  std::string Header() const override {
    std::string header;
    for (int column = 0; column < kCsvColumns; ++column) {
      if (column) header += ',';
      header += ColumnName(static_cast<Column>(column));
    }
    return header + "\r\n";
  }
  std::string Context(const RunContext& context) const override {
    return Row("context", ContextCells(context));
  }
  void AppendRun(std::string& out, const session::Run& run, int) const override {
    out += Row("run", RunCells(run));
  }
  std::string Summary(const session::TallySummary& summary) const override {
    return Row("summary", SummaryCells(summary));
  }
  std::string Comparison(const session::TallyComparison& comparison) const override {
    return Row("comparison", ComparisonCells(comparison, ComparisonSentence(comparison, numbers_)));
  }
  std::string Sweep(const session::SweepResult& sweep) const override {
    std::string out;
    for (const session::MethodModel& model : sweep.models) out += Row("model", ModelCells(model));
    for (const session::PairSweep& pair : sweep.pairs) {
      out += Row("crossover", CrossoverCells(pair, CrossoverSentence(pair, numbers_)));
      for (const session::Parting& parting : pair.partings)
        out += Row("parting", PartingCells(pair, parting));
    }
    return out;
  }

 private:
  Numbers numbers_;
};

}  // namespace

std::unique_ptr<LineFormat> MakeCsv(const Numbers& numbers) {
  return std::make_unique<Csv>(numbers);
}

}  // namespace report

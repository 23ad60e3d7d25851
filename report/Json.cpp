#include <string>

#include "Cells.h"
#include "Escape.h"
#include "Formats.h"
#include "Text.h"

namespace report {

void AppendJsonValue(std::string& out, const Value& value) {
  struct Writer {
    std::string& out;
    void operator()(std::monostate) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(std::int64_t n) const { AppendNumber(out, n); }
    void operator()(Nanoseconds ns) const { out += MicrosecondsField(ns.value); }
    void operator()(double d) const { AppendNumber(out, d); }
    void operator()(std::string_view text) const { AppendJsonString(out, text); }
    void operator()(const std::string& text) const { AppendJsonString(out, text); }
  };
  std::visit(Writer{out}, value);
}

namespace {

template <class Cells, class Key>
void AppendObject(std::string& out, std::string_view flag, const Cells& cells, Key key) {
  out += '{';
  if (!flag.empty()) {
    out += '"';
    out += flag;
    out += "\":true,";
  }
  bool first = true;
  for (const Cell& cell : cells) {
    if (cell.column == kKind) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key(cell.column);
    out += "\":";
    AppendJsonValue(out, cell.value);
  }
  out += "}\n";
}

class Json final : public LineFormat {
 public:
  explicit Json(const Numbers& numbers) : numbers_(numbers) {}

  std::string Context(const RunContext& context) const override {
    std::string out;
    AppendObject(out, ColumnName(kContext), ContextCells(context), ColumnName);
    return out;
  }
  void AppendRun(std::string& out, const session::Run& run, int) const override {
    AppendObject(out, {}, RunCells(run), ColumnName);
  }
  std::string Summary(const session::TallySummary& summary) const override {
    std::string out;
    AppendObject(out, ColumnName(kSummary), SummaryCells(summary), ColumnName);
    return out;
  }
  std::string Comparison(const session::TallyComparison& comparison) const override {
    std::string out;
    AppendObject(out, ColumnName(kComparison),
                 ComparisonCells(comparison, ComparisonSentence(comparison, numbers_)),
                 ComparisonKey);
    return out;
  }
  std::string Sweep(const session::SweepResult& sweep) const override {
    std::string out;
    for (const session::MethodModel& model : sweep.models)
      AppendObject(out, ColumnName(kModel), ModelCells(model), ColumnName);
    for (const session::PairSweep& pair : sweep.pairs) {
      AppendObject(out, ColumnName(kCrossover),
                   CrossoverCells(pair, CrossoverSentence(pair, numbers_)), ComparisonKey);
      for (const session::Parting& parting : pair.partings)
        AppendObject(out, ColumnName(kParting), PartingCells(pair, parting), ComparisonKey);
    }
    return out;
  }

 private:
  Numbers numbers_;
};

}  // namespace

std::unique_ptr<LineFormat> MakeJson(const Numbers& numbers) {
  return std::make_unique<Json>(numbers);
}

}  // namespace report

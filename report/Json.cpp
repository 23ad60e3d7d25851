/*
 * Writes a JSON object on a line of its own for each context, run, summary, comparison and part of
 * a sweep. The cell lists are those CSV uses; AppendObject turns their columns into keys through a
 * function it is given, and AppendMembers adds the braces, commas and kind flag. compare's fields
 * bring their own keys and go to AppendMembers directly. AppendJsonValue writes the values.
 */
#include <string>

#include "Cells.h"
#include "Escape.h"
#include "Formats.h"
#include "Text.h"

namespace report {

// The writer holds a reference to the output, so a temporary one will do. A composite is appended
// as it is, being JSON already; plain text is quoted and escaped.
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
    void operator()(const Composite& composite) const { out += composite.json; }
  };
  std::visit(Writer{out}, value);
}

namespace {

// A line of Kind: its flag, but for a run's, then a member for each of
// Entries, which Member appends.
template <class Entries, class Member>
void AppendMembers(std::string& out, LineKind kind, const Entries& entries, Member member) {
  out += '{';
  bool first = true;
  // Member receives this function rather than the output, so the commas are kept in one place,
  // whether or not a flag came first. Keys are written unescaped and so must hold no quote,
  // backslash or control character.
  const auto append = [&](std::string_view key, const Value& value) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    AppendJsonValue(out, value);
  };
  // A summary begins {"summary":true, and goes on with its cells; a run begins with its first
  // cell.
  if (kind != LineKind::Run) append(KindName(kind), true);
  for (const auto& entry : entries) member(append, entry);
  out += "}\n";
}

// A line whose cells are keyed by Key.
template <class Cells, class Key>
void AppendObject(std::string& out, LineKind kind, const Cells& cells, Key key) {
  AppendMembers(out, kind, cells, [&](const auto& append, const Cell& cell) {
    append(key(cell.column), cell.value);
  });
}

class Json final : public LineFormat {
 public:
  explicit Json(const Numbers& numbers) : numbers_(numbers) {}

  std::string Context(const RunContext& context) const override {
    std::string out;
    AppendObject(out, LineKind::Context, ContextCells(context), ColumnName);
    return out;
  }
  void AppendRun(std::string& out, const session::Run& run, int) const override {
    AppendObject(out, LineKind::Run, RunCells(run), ColumnName);
  }
  std::string Summary(const session::TallySummary& summary) const override {
    std::string out;
    AppendObject(out, LineKind::Summary, SummaryCells(summary), ColumnName);
    return out;
  }
  // ComparisonKey writes the action column as "a" and the run count as "n", so the two sides read
  // a and b.
  std::string Comparison(const session::TallyComparison& comparison) const override {
    std::string out;
    AppendObject(out, LineKind::Comparison,
                 ComparisonCells(comparison, ComparisonSentence(comparison, numbers_)),
                 ComparisonKey);
    return out;
  }
  std::string Sweep(const session::SweepResult& sweep) const override {
    std::string out;
    // A model concerns one action and keeps the column names as keys; the crossovers and partings
    // below concern two and take the comparison's keys.
    for (const session::MethodModel& model : sweep.models)
      AppendObject(out, LineKind::Model, ModelCells(model, sweep.wholeFile), ColumnName);
    // An action without a model still gets a model line, with null figures and the reason in its
    // text.
    if (sweep.unmodelled) {
      AppendObject(out, LineKind::Model,
                   NoModelCells(*sweep.unmodelled, sweep.wholeFile,
                                NoModelSentence(*sweep.unmodelled, numbers_)),
                   ColumnName);
    }
    for (const session::PairSweep& pair : sweep.pairs) {
      AppendObject(out, LineKind::Crossover,
                   CrossoverCells(pair, sweep.wholeFile, CrossoverSentence(pair, numbers_)),
                   ComparisonKey);
      for (const session::Parting& parting : pair.partings)
        AppendObject(out, LineKind::Parting, PartingCells(pair, parting), ComparisonKey);
    }
    return out;
  }
  // The sentence passed as text is not used here; the line holds just the fields it is given, in
  // their order.
  std::string Compared(const std::vector<Field>& fields, std::string_view) const override {
    std::string out;
    AppendMembers(out, LineKind::Comparison, fields,
                  [](const auto& append, const Field& field) { append(field.key, field.value); });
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

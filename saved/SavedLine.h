#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "SavedRuns.h"

namespace simdjson::dom {
class parser;
}

// One line of a saved output, parsed and range-checked: the reader's inner
// part, apart so that the parser's large header stays in one source.
namespace saved {

// The bytes the parser may read past a line's end (its SIMD blocks).
inline constexpr std::size_t kLinePadding = 64;

// Other: a parting (where a sweep's verdict changes), which nothing reads,
// or a line of a kind this reader does not know.
enum class LineKind { Context, Run, Comparison, Summary, Model, Crossover, Parting, Other };

// The lines other than runs and comparisons, as Parse fills them.
struct SavedSweepLine {
  SavedModel model;
  SavedCrossover crossover;
  SavedContext context;
};

class SavedLine {
 public:
  explicit SavedLine(std::string name);
  ~SavedLine();
  SavedLine(const SavedLine&) = delete;
  SavedLine& operator=(const SavedLine&) = delete;

  // Text: a line without its break, with kLinePadding readable bytes after
  // it. Unended: the input's last line, which no line break ended. Fills Run,
  // Comparison or Sweep by the kind it returns; Run's texts point into Text.
  LineKind Parse(std::string_view text, std::size_t number, bool unended, SavedRun& run,
                 SavedComparison& comparison, SavedSweepLine& sweep);

  [[noreturn]] void Fail(InputFault fault, std::size_t number, const std::string& what) const;

 private:
  std::string name_;
  std::unique_ptr<simdjson::dom::parser> parser_;
  // Whether a context came: the lines after it have every field.
  bool context_ = false;
};

// The first number in Text that is good JSON but too large for any figure
// (past 64 bits, or past a double), if there is one.
std::string_view OversizedNumber(std::string_view text);

}  // namespace saved

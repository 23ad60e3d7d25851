// libFuzzer's entry for the reader of saved outputs (scripts/fuzz-saved-runs):
// any bytes, split where the first byte says, are read or refused with an
// InputError, and every figure read is in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SavedRuns.h"

namespace {

class Checker : public saved::SavedRunsVisitor {
 public:
  void Run(const saved::SavedRun& run) override {
    if (run.elapsedUs && !(*run.elapsedUs >= 0 && *run.elapsedUs < 1e16)) std::abort();
    if (run.fileSize && *run.fileSize < 0) std::abort();
    if (run.ok && !run.elapsedUs) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Checker checker;
  try {
    saved::SavedRunsReader reader("fuzz", checker);
    for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
    reader.Finish();
  } catch (const saved::InputError&) {
  }
  return 0;
}

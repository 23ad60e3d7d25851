#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Probe.h"
#include "SysFault.h"
#include "TailRead.h"
#include "TempDir.h"

namespace testing_support {

// Runs body in a child process stripped of every capability, so that file
// permissions hold even when the tests run as root; returns body's result, or
// -1 when the child did not end normally.
int RunUnprivileged(const std::function<int()>& body);

// Makes a copy of the test program wait for a line on its input, then print
// its data file's path.
inline constexpr std::string_view kPrintDataFileAfterInput = "--print-data-file-after-input";

// The whole content of a file.
std::string ReadAll(const std::string& path);
// Writes content as the whole of a file.
void WriteAll(const std::string& path, std::string_view content);
// A file of size bytes with holes where nothing was written.
void MakeSparse(const std::string& path, std::int64_t size);
// How many file descriptors this process has open.
int OpenDescriptors();

// A caption that remembers every text it was given.
class RecordingCaption final : public probe::Caption {
 public:
  explicit RecordingCaption(std::string initial = "") : text(std::move(initial)) {}
  void SetText(std::string_view t) override {
    text = t;
    history.push_back(text);
  }
  std::string Text() const override { return text; }
  std::string text;
  std::vector<std::string> history;
};

// Counts the calls of the run-time library's file layer, for as long as it
// lives, by arming a fault that never comes.
class CallCounter {
 public:
  CallCounter() { rtl::sys::Inject({rtl::sys::Call::Open, 1 << 30, 0}); }
  ~CallCounter() { rtl::sys::ClearFault(); }
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  int operator()(rtl::sys::Call call) const { return rtl::sys::CallsSince(call); }
};

// One run of a read method: what its labels show afterwards ("time" and
// "heap" when they were never set), the lines it loaded, if it got so far,
// and whether it raised the range error, the one failure it lets out.
struct ReadOutcome {
  std::string time;
  std::string heap;
  bool loaded = false;
  std::vector<std::string> lines;
  bool rangeError = false;  // the method's range error, for the error report
  std::string failure;      // the words of a failure the method swallowed
};

// Runs method on the file at path for its last TailSize bytes, measured by
// the program's own meters.
ReadOutcome RunMethod(tailread::ReadMethod method, const std::string& path,
                      std::int64_t tailSize = tailread::kTailSize);

// The kibibytes of a heap caption ("2,088 kbyte").
int KiB(std::string_view caption);

}  // namespace testing_support

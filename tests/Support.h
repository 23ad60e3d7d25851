#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Probe.h"
#include "TempDir.h"

namespace testing_support {

// Runs Body in a child process stripped of every capability, so that file
// permissions hold even when the tests run as root; returns Body's result, or
// -1 when the child did not end normally.
int RunUnprivileged(const std::function<int()>& body);

// Makes a copy of the test program wait for a line on its input, then print
// its data file's path.
inline constexpr std::string_view kPrintDataFileAfterInput = "--print-data-file-after-input";

// The whole content of a file.
std::string ReadAll(const std::string& path);
// Writes Content as the whole of a file.
void WriteAll(const std::string& path, std::string_view content);
// A file of Size bytes with holes where nothing was written.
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
  std::string text;
  std::vector<std::string> history;
};

}  // namespace testing_support

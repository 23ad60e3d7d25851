#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the Windows tests share: a fresh folder per test, and files read and
// written through Win32 itself, never through the run-time library under test.
namespace testing_support {

// A fresh folder under the user's temporary folder, removed with the files it
// holds (read-only ones included).
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Name inside the folder, as a UTF-8 path.
  std::string Path(std::string_view name) const;

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, std::string_view content);
// Extends or cuts the file to size bytes (a sparse extension on most file systems).
void Resize(const std::string& path, std::int64_t size);
void MakeReadOnly(const std::string& path);

}  // namespace testing_support

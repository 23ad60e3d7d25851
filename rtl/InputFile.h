#pragma once

#include <cstddef>
#include <string>

namespace rtl {

// What one read gave: Size bytes, or, with Size 0, the end (Error 0) or the
// operating system's error code.
struct InputRead {
  std::size_t size = 0;
  int error = 0;
};

// A file, a pipe or standard input read from its start to its end, for
// readers that report failures as values of their own: nothing here raises.
class InputFile {
 public:
  // Opens Path for reading; "-" is standard input, which stays open after.
  // A FIFO waits here for its writer.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Why it could not be opened (the system's error code); 0 when open.
  int OpenError() const noexcept { return openError_; }
  // True when Path is a folder, which has no bytes to read.
  bool Folder() const noexcept { return folder_; }
  // Reads at most Size bytes into To.
  InputRead Read(char* to, std::size_t size) noexcept;

 private:
  void* handle_ = nullptr;  // the system's handle or descriptor, as the back-end keeps it
  bool owned_ = false;
  bool folder_ = false;
  int openError_ = 0;
};

// True when Path names a regular file (not "-", a pipe, a device or a folder).
bool IsRegularFile(const std::string& path) noexcept;

}  // namespace rtl

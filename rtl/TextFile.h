#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "FileHandle.h"

namespace rtl {

// Buffered text-file output with the run-time library's 128-byte buffer.
// Text that does not fit the free buffer space goes to the file at once,
// together with what was buffered, in one system call.
class TextFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  // Binds the file to fileName; touches no file yet.
  explicit TextFile(std::string fileName);
  // Closes quietly if still open, writing out what is buffered as far as it can.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Creates the file, or truncates it, for writing only, shared with readers
  // but no other writer (an exclusive lock): when another process has it open
  // to write, or as a record file, EFileInUse is raised and the file is left
  // as it was.
  void Rewrite();
  void Write(std::string_view text);
  // Writes out what is buffered, then closes the file.
  void Close();

 private:
  void Flush();

  std::string fileName_;
  FileHandle handle_;
  std::array<char, kBufferSize> buffer_;
  std::size_t used_ = 0;
};

}  // namespace rtl

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FileHandle.h"

namespace rtl {

// A stream over a file opened read-only, denying nobody anything. An open
// that fails raises EFOpenError naming the file and the cause.
//
// Only the stream moves its descriptor and nothing it does changes the
// file's size, so it keeps both itself: asking costs no system call after
// the first fstat.
class TFileStream {
 public:
  explicit TFileStream(const std::string& fileName);

  std::int64_t Size();
  // The file's size as it is now, asked anew: another process may have
  // changed it since Size first looked.
  std::int64_t SizeNow() const { return handle_.Size(); }
  std::int64_t Position() const noexcept { return position_; }
  // Moves to offset bytes from the beginning; returns the new position.
  std::int64_t Seek(std::int64_t offset);
  // Reads up to count bytes; returns how many it got (fewer only at the end).
  std::size_t Read(void* buffer, std::size_t count);

 private:
  FileHandle handle_;
  std::optional<std::int64_t> size_;
  std::int64_t position_ = 0;
};

}  // namespace rtl

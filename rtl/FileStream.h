#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FileHandle.h"

namespace rtl {

// A stream over a file opened read-only, denying nobody anything. An open
// that fails raises EFOpenError naming the file and the cause.
class TFileStream {
 public:
  explicit TFileStream(const std::string& fileName);

  std::int64_t Size() const { return handle_.Size(); }
  std::int64_t Position() { return handle_.Seek(0, SEEK_CUR); }
  // Moves to Offset bytes from the beginning; returns the new position.
  std::int64_t Seek(std::int64_t offset) { return handle_.Seek(offset, SEEK_SET); }
  // Reads up to Count bytes; returns how many it got (fewer only at the end).
  std::size_t Read(void* buffer, std::size_t count) { return handle_.Read(buffer, count); }

 private:
  FileHandle handle_;
};

}  // namespace rtl

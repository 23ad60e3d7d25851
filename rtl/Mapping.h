#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FileHandle.h"

namespace rtl {

// A read-only view of part of an open file, unmapped with the object: mmap
// on POSIX, a file mapping's view on Windows. Any offset will do: the
// system's mapping starts at the boundary before it (a page, or Windows'
// allocation granularity), and the view at the offset asked for. Raises
// EInOutError with the system's code when the file cannot be mapped.
class Mapping {
 public:
  Mapping(const FileHandle& file, std::int64_t offset, std::size_t length);
#ifndef _WIN32
  // For callers that hold a bare descriptor.
  Mapping(int fd, std::int64_t offset, std::size_t length);
#endif
  ~Mapping();
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  // The bytes asked for; empty for a length of 0, which maps nothing.
  std::string_view View() const noexcept { return {start_, length_}; }

 private:
  void* base_ = nullptr;    // where the system's mapping starts
  std::size_t mapped_ = 0;  // its length
  const char* start_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace rtl

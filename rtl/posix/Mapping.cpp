/*
 * Maps a byte range of a file read-only and shared, and unmaps it on destruction.
 */
#include "Mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "Exceptions.h"
#include "Sys.h"

namespace rtl {

Mapping::Mapping(const FileHandle& file, std::int64_t offset, std::size_t length)
    : Mapping(file.handle_, offset, length) {}

Mapping::Mapping(int fd, std::int64_t offset, std::size_t length) : length_(length) {
  if (length == 0) return;
  const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  // mmap takes only page-aligned offsets: with 4096-byte pages, offset 5000 maps from 4096 with
  // 904 bytes more, and start_ skips those 904.
  const std::int64_t skip = offset % page;
  mapped_ = length + static_cast<std::size_t>(skip);
  void* address = sys::Mmap(mapped_, PROT_READ, MAP_SHARED, fd, offset - skip);
  if (address == MAP_FAILED) throw EInOutError(errno);
  base_ = address;
  start_ = static_cast<const char*>(address) + skip;
}

Mapping::~Mapping() {
  if (base_) ::munmap(base_, mapped_);
}

}  // namespace rtl

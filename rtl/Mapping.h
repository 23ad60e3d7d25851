#pragma once

#include <sys/mman.h>

#include "Sys.h"

namespace rtl {

// A read-only shared mapping of part of a file, unmapped with the object.
class Mapping {
 public:
  Mapping(int fd, std::size_t length, off_t offset) noexcept
      : address_(sys::Mmap(length, PROT_READ, MAP_SHARED, fd, offset)), length_(length) {}
  ~Mapping() {
    if (address_ != MAP_FAILED) ::munmap(address_, length_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  // Null when the mapping failed; errno says why.
  void* get() const noexcept { return address_ == MAP_FAILED ? nullptr : address_; }

 private:
  void* address_;
  std::size_t length_;
};

}  // namespace rtl

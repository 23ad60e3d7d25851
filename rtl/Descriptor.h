#pragma once

#include "Sys.h"

namespace rtl {

// A descriptor owned for the life of the object, closed through the seam so
// that tests see the close; for callers that report failures as values and
// so cannot use FileHandle, which raises.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) sys::Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace rtl

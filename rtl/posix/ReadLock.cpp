/*
 * Opens a file and tries for a shared flock without waiting, keeping a failure as an errno value
 * instead of raising; closing the descriptor ends the lock.
 */
#include "ReadLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "Sys.h"

namespace rtl {

ReadLock::ReadLock(const std::string& path) noexcept
    : fd_(sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (sys::Flock(fd_, LOCK_SH | LOCK_NB) != 0) {
    error_ = errno;
    writerHolds_ = error_ == EWOULDBLOCK;
  }
}

ReadLock::~ReadLock() {
  if (fd_ >= 0) sys::Close(fd_);
}

}  // namespace rtl

#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Sys.h"

namespace rtl {
namespace {

std::string Why(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// /dev/null, or where there is none (a bare container) a descriptor of the
// root folder that takes the number and that no read or write goes through.
int OpenPlaceholder(int fd) {
  const int opened = sys::Open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0) return opened;
  return sys::Open("/", O_PATH);
}

}  // namespace

std::string ReopenClosedStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (sys::Fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since those below are open.
    const int opened = OpenPlaceholder(fd);
    if (opened < 0) return Why("cannot open a closed standard descriptor on /dev/null", errno);
    if (opened == fd) continue;
    const bool moved = sys::Dup2(opened, fd) == fd;
    const int error = errno;
    sys::Close(opened);
    if (!moved) return Why("cannot open a closed standard descriptor on /dev/null", error);
  }
  return {};
}

}  // namespace rtl

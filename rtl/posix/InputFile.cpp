/*
 * Reads a named file, or standard input for "-", through a bare descriptor. A failed open or fstat
 * does not throw: its errno stays in openError_.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "Sys.h"

namespace rtl {
namespace {

// The descriptor, kept in the handle's room.
int Fd(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
void* Handle(int fd) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)); }

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path == "-") {
    handle_ = Handle(STDIN_FILENO);
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    openError_ = errno;
    return;
  }
  handle_ = Handle(fd);
  // Set before fstat, so the destructor closes the descriptor even if that fails; standard input
  // stays unowned and open.
  owned_ = true;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    openError_ = errno;
  } else {
    folder_ = S_ISDIR(status.st_mode);
  }
}

InputFile::~InputFile() {
  if (owned_) sys::Close(Fd(handle_));
}

// May return fewer bytes than asked; for a nonzero size, 0 bytes with error 0 is the end of input.
InputRead InputFile::Read(char* to, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::read(Fd(handle_), to, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool IsRegularFile(const std::string& path) noexcept {
  struct stat status {};
  return path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace rtl

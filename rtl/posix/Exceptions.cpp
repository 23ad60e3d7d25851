/*
 * Turns errno values into short fixed phrases, with the C library's own wording available
 * separately.
 */
#include "Exceptions.h"

#include <cerrno>
#include <cstring>

namespace rtl {

const char* KnownErrorText(int errorCode) noexcept {
  switch (errorCode) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case ENAMETOOLONG:
    case EINVAL:
      return "Invalid filename";
    default:
      // Null means that no phrase is kept for this code.
      return nullptr;
  }
}

std::string SystemWords(int errorCode) { return std::strerror(errorCode); }

// flock with LOCK_NB reports this code when another open file holds a conflicting lock.
int FileInUseError() noexcept { return EWOULDBLOCK; }

}  // namespace rtl

#include "Exceptions.h"

#include <cerrno>
#include <cstring>

namespace rtl {

std::string SysErrorText(int errorCode) {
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
      return "I/O error " + std::to_string(errorCode);
  }
}

std::string SysErrorWords(int errorCode) { return std::strerror(errorCode); }

EInOutError::EInOutError(int errorCode)
    : Exception(SysErrorText(errorCode)), errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : Exception(message), errorCode_(errorCode) {}

EFileInUse::EFileInUse() : EInOutError(EWOULDBLOCK, "File in use by another process") {}

EFOpenError::EFOpenError(const std::string& fileName, int errorCode)
    : Exception("Cannot open file \"" + fileName + "\". " + SysErrorText(errorCode)),
      errorCode_(errorCode) {}

}  // namespace rtl

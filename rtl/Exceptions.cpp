#include "Exceptions.h"

namespace rtl {

std::string SysErrorText(int errorCode) {
  const char* known = KnownErrorText(errorCode);
  return known ? known : "I/O error " + std::to_string(errorCode);
}

EInOutError::EInOutError(int errorCode)
    : Exception(SysErrorText(errorCode)), errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : Exception(message), errorCode_(errorCode) {}

EFOpenError::EFOpenError(const std::string& fileName, int errorCode)
    : Exception("Cannot open file \"" + fileName + "\". " + SysErrorText(errorCode)),
      errorCode_(errorCode) {}

}  // namespace rtl

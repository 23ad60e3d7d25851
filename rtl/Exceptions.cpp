/*
 * Words file errors from a system error code and stores that code beside the text, so handlers
 * need not parse it.
 */
#include "Exceptions.h"

namespace rtl {

std::string SysErrorText(int errorCode) {
  const char* known = KnownErrorText(errorCode);
  return known ? known : "I/O error " + std::to_string(errorCode);
}

EInOutError::EInOutError(int errorCode)
    : Exception(Reason::Io, SysErrorText(errorCode), errorCode) {}

EInOutError::EInOutError(Reason reason, int errorCode, const std::string& message)
    : Exception(reason, message, errorCode) {}

// Not an EInOutError, so a handler for that type misses it.
EFOpenError::EFOpenError(const std::string& fileName, int errorCode)
    : Exception(Reason::Io, "Cannot open file \"" + fileName + "\". " + SysErrorText(errorCode),
                errorCode) {}

}  // namespace rtl

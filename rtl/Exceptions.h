#pragma once

#include <stdexcept>
#include <string>

#include "Failure.h"

namespace rtl {

// The base of every failure the run-time library raises; what() is the text
// the exception report shows, without its full stop.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : Exception(Reason::Other, message) {}
  Exception(Reason reason, const std::string& message, int errorCode = 0)
      : std::runtime_error(message), reason_(reason), errorCode_(errorCode) {}
  // The exception that stands for Failure.
  explicit Exception(const Failure& failure)
      : Exception(failure.reason, failure.words, failure.error) {}
  // The operating system's error code, 0 when there is none.
  int ErrorCode() const noexcept { return errorCode_; }
  // What the exception stands for, as a value that can be handed on.
  Failure AsFailure() const { return {reason_, errorCode_, what()}; }

 private:
  Reason reason_;
  int errorCode_;
};

// A failed operation on a file, carrying the operating system's error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int errorCode) : Exception(IoFailure(errorCode)) {}

 protected:
  explicit EInOutError(const Failure& failure) : Exception(failure) {}
};

// A file another process holds open without sharing it the way asked for.
class EFileInUse : public EInOutError {
 public:
  EFileInUse() : EInOutError(FailureOf(Reason::FileInUse)) {}
};

// A file stream that could not open its file.
class EFOpenError : public Exception {
 public:
  EFOpenError(const std::string& fileName, int errorCode);
};

class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception(FailureOf(Reason::Overflow)) {}
};

// A file the record method found empty: there is nothing to read.
class EFileEmpty : public Exception {
 public:
  EFileEmpty() : Exception(FailureOf(Reason::FileEmpty)) {}
};

// A file that changed while it was read: what was read is not its tail.
class EFileChanged : public Exception {
 public:
  EFileChanged() : Exception(FailureOf(Reason::FileChanged)) {}
};

class ERangeError : public Exception {
 public:
  ERangeError() : Exception(FailureOf(Reason::Range)) {}
};

// The system's error number a file held without sharing comes with
// (EWOULDBLOCK, ERROR_SHARING_VIOLATION). A function, not a constant: the
// plot module links part of this library too, and a global defined in both
// would be two objects of one name.
int FileInUseError() noexcept;

// The short text the run-time library gives for an operating system error code:
// its own words, or "I/O error N" for a code it has none for.
std::string SysErrorText(int errorCode);
// The run-time library's own words for a code, or null for one it has none for.
const char* KnownErrorText(int errorCode) noexcept;
// The operating system's own words for an error code, without a full stop
// ("Illegal seek").
std::string SystemWords(int errorCode);

}  // namespace rtl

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
  explicit EInOutError(int errorCode);

 protected:
  EInOutError(Reason reason, int errorCode, const std::string& message);
};

// A file another process holds open without sharing it the way asked for.
class EFileInUse : public EInOutError {
 public:
  EFileInUse();
};

// A file stream that could not open its file.
class EFOpenError : public Exception {
 public:
  EFOpenError(const std::string& fileName, int errorCode);
};

class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception(Reason::Overflow, "Integer overflow") {}
};

// A file the record method found empty: there is nothing to read.
class EFileEmpty : public Exception {
 public:
  EFileEmpty() : Exception(Reason::FileEmpty, "File is empty") {}
};

// A file that changed while it was read: what was read is not its tail.
class EFileChanged : public Exception {
 public:
  EFileChanged() : Exception(Reason::FileChanged, "The data file changed during the read") {}
};

class ERangeError : public Exception {
 public:
  ERangeError() : Exception(Reason::Range, "Range check error") {}
};

// The short text the run-time library gives for an operating system error code:
// its own words, or "I/O error N" for a code it has none for.
std::string SysErrorText(int errorCode);
// The run-time library's own words for a code, or null for one it has none for.
const char* KnownErrorText(int errorCode) noexcept;
// The operating system's own words for an error code, without a full stop
// ("Illegal seek").
std::string SystemWords(int errorCode);

}  // namespace rtl

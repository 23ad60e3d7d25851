#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

// The base of every failure the run-time library raises; what() is the text
// the exception report shows.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed operation on a file, carrying the operating system's error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int errorCode);
  int ErrorCode() const noexcept { return errorCode_; }

 protected:
  EInOutError(int errorCode, const std::string& message);

 private:
  int errorCode_;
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
  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception("Integer overflow") {}
};

// A file the record method found empty: there is nothing to read.
class EFileEmpty : public Exception {
 public:
  EFileEmpty() : Exception("File is empty") {}
};

// A file that changed while it was read: what was read is not its tail.
class EFileChanged : public Exception {
 public:
  EFileChanged() : Exception("The data file changed during the read") {}
};

class ERangeError : public Exception {
 public:
  ERangeError() : Exception("Range check error") {}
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

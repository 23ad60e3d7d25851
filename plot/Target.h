#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "PlotData.h"

// Putting a finished picture where the user asked, the way the system allows.
namespace plot {

// A picture that was not written, with its reason, ready for the command line.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(WriteFailure failure)
      : std::runtime_error(failure.message), failure_(std::move(failure)) {}
  const WriteFailure& Failure() const noexcept { return failure_; }

 private:
  WriteFailure failure_;
};

// Writes Bytes to Path: "-" is standard output; a FIFO or a character device
// is written to; a regular file, or none, is replaced whole by a temporary
// file in its folder renamed over it. A link is followed only where the
// kernel would let this user follow it (fs.protected_symlinks' rule). Throws
// WriteError, leaving no file behind.
void WriteTarget(std::string_view bytes, const std::string& path);

}  // namespace plot

#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace session {

// The data file's pages could not be written out, so they did not reach the
// disk: a failure, not only a warm read.
class WriteOutFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes out the file at path and asks the kernel to drop its pages from the
// page cache, then checks that nothing of its last mebibyte is still
// resident, in a way that holds for any file the user can read. Nothing when
// they are gone; otherwise why they stay (the call that failed and its cause,
// or a file system that keeps them whatever it is told), and a run that
// follows is no cold read. A failed write-out raises WriteOutFailed naming the
// call and its cause.
std::optional<std::string> DropFromPageCache(const std::string& path);

}  // namespace session

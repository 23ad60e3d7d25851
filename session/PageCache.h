#pragma once

#include <optional>
#include <string>

#include "Failure.h"

namespace session {

// Writes out the file at path and asks the kernel to drop its pages from the
// page cache, then checks that nothing of its last mebibyte is still
// resident, in a way that holds for any file the user can read. Nothing when
// they are gone. Otherwise a failure: NotCold when they stay (the call that
// failed and its cause, or a file system that keeps them whatever it is
// told), and a run that follows is no cold read; WriteOut when the file could
// not be written out, so its pages did not reach the disk: a failure of the
// run, not only a warm read.
std::optional<rtl::Failure> DropFromPageCache(const std::string& path);

}  // namespace session

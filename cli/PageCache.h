#pragma once

#include <string>

namespace cli {

// Writes out the file at Path and asks the kernel to drop its pages from the
// page cache, then checks that nothing of its last mebibyte is still
// resident. False when the pages stay (tmpfs and some other file systems
// keep them whatever they are told) or the file cannot be opened: a run that
// follows is then no cold read.
bool DropFromPageCache(const std::string& path);

}  // namespace cli

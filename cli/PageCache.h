#pragma once

#include <optional>
#include <string>

namespace cli {

// Writes out the file at path and asks the kernel to drop its pages from the
// page cache, then checks that nothing of its last mebibyte is still
// resident. Nothing when they are gone; otherwise why they stay (tmpfs and
// some other file systems keep them whatever they are told), and a run that
// follows is no cold read.
std::optional<std::string> DropFromPageCache(const std::string& path);

}  // namespace cli

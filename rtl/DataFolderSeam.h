#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rtl {

// DataFilePath for an executable at Executable, as a copy installed into one
// of InstalledFolders would see it.
std::string DataFilePathFor(const std::string& executable,
                            std::span<const std::string_view> installedFolders);

}  // namespace rtl

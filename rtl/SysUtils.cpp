#include "SysUtils.h"

namespace rtl {
namespace {

// What ends a folder's part of a path: on Windows a drive's colon too.
#ifdef _WIN32
constexpr std::string_view kFolderEnds = "\\/:";
#else
constexpr std::string_view kFolderEnds = "/";
#endif

}  // namespace

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const std::size_t nameStart = fileName.find_last_of(kFolderEnds) + 1;  // npos + 1 == 0
  const std::size_t dot = fileName.find_last_of('.');
  const std::size_t stem =
      (dot != std::string_view::npos && dot >= nameStart) ? dot : fileName.size();
  std::string result(fileName.substr(0, stem));
  result += extension;
  return result;
}

bool FileExists(const std::string& fileName) { return FileLookup(fileName) == 0; }

}  // namespace rtl

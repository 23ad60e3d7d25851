#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "DataFolderSeam.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TrustedPath.h"

namespace rtl {
namespace {

// Where `cmake --install` puts the executable, and where the package does.
constexpr std::array<std::string_view, 2> kInstalledFolders = {TAILBENCH_INSTALLED_BINDIR,
                                                               TAILBENCH_PACKAGED_BINDIR};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// By identity rather than by name: /bin is /usr/bin on a merged-/usr system.
bool SameFolder(const std::string& a, std::string_view b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(std::string(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool InstalledIn(const std::string& executable, std::span<const std::string_view> folders) {
  const std::string folder = FolderOf(executable);
  return std::any_of(folders.begin(), folders.end(),
                     [&](std::string_view place) { return SameFolder(folder, place); });
}

bool Writable(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

// The user's cache folder as the XDG base directory rules give it: a relative
// $XDG_CACHE_HOME is to be ignored.
std::string CacheHome() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache";
  const passwd* user = ::getpwuid(::geteuid());
  if (user && user->pw_dir && user->pw_dir[0] == '/') return std::string(user->pw_dir) + "/.cache";
  throw Exception("No home folder to keep the data file in");
}

}  // namespace

std::string DataFilePathFor(const std::string& executable,
                            std::span<const std::string_view> installedFolders) {
  if (!InstalledIn(executable, installedFolders) && Writable(FolderOf(executable))) {
    return ChangeFileExt(executable, ".txt");
  }
  // A folder chosen for the user, not by them: it is used only as long as
  // nobody else could change it, and made private to the user where missing,
  // as the XDG rules ask of a cache folder.
  const std::string cache = CacheHome() + "/tailbench";
  const std::string path = cache + "/tailbench.txt";
  try {
    CheckTrustedFile(path, FileUse::Data, true);
  } catch (const EUntrustedPlace& refused) {
    throw EUntrustedPlace("Not keeping the data file in " + cache + ": " + refused.what() +
                          "; set XDG_CACHE_HOME to a folder of your own or name the data file "
                          "with --data-file");
  }
  return path;
}

bool InstalledCopy(const std::string& executable) {
  return InstalledIn(executable, kInstalledFolders);
}

std::string DataFilePath() { return DataFilePathFor(ParamStr0(), kInstalledFolders); }

}  // namespace rtl

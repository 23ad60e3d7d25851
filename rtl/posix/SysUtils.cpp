#include "SysUtils.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "Checked.h"
#include "Exceptions.h"
#include "Sys.h"

namespace rtl {
namespace {

// A rebuild that replaces the running executable leaves the kernel's link
// reading "<path> (deleted)"; the program's files still belong beside <path>.
std::string WithoutDeletedMark(std::string path) {
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat st;
  if (path.ends_with(kDeleted) && sys::Stat(path.c_str(), &st) != 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return sys::Stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         sys::Access(path.c_str(), X_OK) == 0;
}

// The working folder; nothing when it cannot be told (removed, or deeper
// than the kernel reports).
std::optional<std::string> WorkingFolder() {
  std::string folder(PATH_MAX, '\0');
  if (!sys::Getcwd(folder.data(), folder.size())) return std::nullopt;
  folder.resize(folder.find('\0'));
  return folder;
}

// The target of the link at path; raises EInOutError with the cause.
std::string LinkTarget(const char* path) {
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = sys::Readlink(path, target.data(), target.size());
    if (n < 0) throw EInOutError(errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // cut short: the link is longer than the buffer
  }
}

// Against the working folder; empty when that folder cannot be told. Only
// "." steps are dropped: ".." after a linked folder leads elsewhere than a
// textual cut would.
std::string Absolute(const std::string& path) {
  std::filesystem::path absolute = "/";
  if (!path.starts_with('/')) {
    std::optional<std::string> folder = WorkingFolder();
    if (!folder) return {};
    absolute = *folder;
  }
  for (const auto& step : std::filesystem::path(path).relative_path()) {
    if (step != "." && !step.empty()) absolute /= step;
  }
  return absolute.string();
}

// The executable Argv0 names, as execvp would find it: a name with a slash is
// a path, any other is looked up on PATH. Empty when it names none.
std::string Located(std::string_view argv0) {
  if (argv0.empty()) return {};
  if (argv0.find('/') != std::string_view::npos) {
    std::string path = Absolute(std::string(argv0));
    return IsExecutableFile(path) ? path : std::string();
  }
  const char* searchPath = std::getenv("PATH");
  std::string_view folders = searchPath ? searchPath : "/bin:/usr/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string path = Absolute((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                                std::string(argv0));
    if (!path.empty() && IsExecutableFile(path)) return path;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// What InitParamStr0 found; constant-initialised, so it is there before main.
std::string startedAs;

}  // namespace

void InitParamStr0(const char* argv0) { startedAs = argv0 ? Located(argv0) : std::string(); }

std::string ParamStr0() {
  try {
    return WithoutDeletedMark(LinkTarget("/proc/self/exe"));
  } catch (const EInOutError&) {
    if (startedAs.empty()) throw;
    return startedAs;
  }
}

int FileLookup(const std::string& fileName) noexcept {
  struct stat st;
  if (sys::Stat(fileName.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

// A link goes itself: what it points to stays.
bool EraseFile(const std::string& fileName) {
  if (::unlink(fileName.c_str()) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw EInOutError(errno);
}

bool NoFileThere(int lookup) noexcept {
  return lookup == ENOENT || lookup == ENOTDIR || lookup == EISDIR;
}

std::uint32_t GetTickCount() {
  timespec now;
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
  return static_cast<std::uint32_t>(ms);
}

int FindFirst(const std::string& path, int attr, TSearchRec& f) {
  struct stat st;
  if (sys::Stat(path.c_str(), &st) != 0) return errno;
  const int entryAttr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if ((entryAttr & faDirectory) && !(attr & faDirectory)) return ENOENT;
  f.Size = RangeChecked<std::int32_t>(st.st_size);
  f.Attr = entryAttr;
  f.Name = path.substr(path.find_last_of('/') + 1);
  return 0;
}

}  // namespace rtl

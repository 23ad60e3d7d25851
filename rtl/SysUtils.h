#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// Remembers Argv0, the name the program was started by, made absolute
// against the folder it started in (or found on PATH), for ParamStr0 to fall
// back on when the kernel cannot tell the executable's path. Call it first
// thing in main, before the working folder can change.
void InitParamStr0(const char* argv0);

// The full path of the running executable; where the kernel cannot tell it
// (no /proc, a path longer than PATH_MAX), the one InitParamStr0 found.
// Raises EInOutError with the cause when neither is known.
std::string ParamStr0();

// fileName with the extension of its file-name part replaced by extension:
// from the name's last dot on, or appended when the name has no dot. A dot in
// a folder name does not count.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

// The data file of this program: the executable's path with ".txt"; for an
// installed copy, or one whose folder the user cannot write,
// $XDG_CACHE_HOME/tailbench/tailbench.txt (~/.cache/... without it), whose
// folder it creates when missing. Raises EInOutError when it cannot.
std::string DataFilePath();

// True when Executable is in a folder the program is installed into, by
// `cmake --install` or by its package.
bool InstalledCopy(const std::string& executable);

// True when a file (anything but a folder) exists at fileName.
bool FileExists(const std::string& fileName);
// 0 when a file exists at fileName; otherwise why not: EISDIR for a folder
// (ERROR_DIRECTORY on Windows), or the error number of the failed lookup
// (ENOENT where nothing is; ERROR_FILE_NOT_FOUND).
int FileLookup(const std::string& fileName) noexcept;
// True when a FileLookup result says no file is there to read: nothing at the
// path, a folder on the way missing, or a folder itself.
bool NoFileThere(int lookup) noexcept;

// Removes the file at fileName: true when it did, false when there was
// nothing there (a folder on the way missing included). Raises EInOutError
// with the cause when it cannot.
bool EraseFile(const std::string& fileName);

// Milliseconds since the system started; wraps to 0 after 2^32 ms.
std::uint32_t GetTickCount();

// value formatted by a picture of the "#,##0" family followed by literal text
// ("#,##0 msec"): rounded to a whole number (halves away from zero), at least
// as many digits as the picture has zeros, grouped by threes with separator
// when the picture has a comma, a minus sign in front of a negative number.
// A value beyond 64-bit integers, infinite or NaN raises ERangeError.
std::string FormatFloat(std::string_view picture, double value, std::string_view separator);

// Directory search for one path, over stat(): it holds no handle, so there is
// no search to end afterwards.
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct TSearchRec {
  std::int32_t Size = 0;  // raises ERangeError in FindFirst for 2 GiB and more
  int Attr = 0;
  std::string Name;
};

// Looks up path; 0 when an entry matching attr was found and f holds it,
// otherwise the operating system's error code (ENOENT for a filtered-out entry).
int FindFirst(const std::string& path, int attr, TSearchRec& f);

}  // namespace rtl

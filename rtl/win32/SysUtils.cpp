/*
 * Looks up, erases and finds files and names the running executable, with names UTF-8 outside and
 * UTF-16 at the Win32 calls. ParamStr0 and EraseFile throw EInOutError with the Windows code,
 * while FileLookup and a failed search in FindFirst hand the code back, 0 meaning success.
 * NoFileThere sorts such codes into "no file" and real trouble.
 */
#include "SysUtils.h"

#include <windows.h>

#include "Checked.h"
#include "Exceptions.h"
#include "Wide.h"
#include "WinSys.h"

namespace rtl {
namespace {

// A directory search, ended when it goes.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  // A copy would close the same search a second time.
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool Found() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

}  // namespace

// GetModuleFileNameW knows the executable's path however it was started.
void InitParamStr0(const char*) {}

std::string ParamStr0() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = sys::ModuleFileName(path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw EInOutError(static_cast<int>(::GetLastError()));
    // A length equal to the buffer's size means the path was cut. With 260 units, a path of 259
    // returns 259 and fits beside its terminator; a result of 260 doubles the buffer to 520 and
    // asks again.
    if (length < path.size()) {
      path.resize(length);
      return Utf8(path);
    }
    path.resize(path.size() * 2);  // cut short: the path is longer than the buffer
  }
}

// A folder is ERROR_DIRECTORY, which Windows gives for a folder where a file
// was wanted.
int FileLookup(const std::string& fileName) noexcept {
  try {
    const DWORD attributes = sys::Attributes(Utf16(fileName).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(::GetLastError());
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_DIRECTORY : 0;
  } catch (const EInOutError& e) {
    // Utf16 throws for a name that is not UTF-8; nothing may leave a noexcept function, so its
    // code becomes the result.
    return e.ErrorCode();
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

bool EraseFile(const std::string& fileName) {
  if (::DeleteFileW(Utf16(fileName).c_str())) return true;
  const DWORD error = ::GetLastError();
  // A file already gone is an answer, not an error; a refusal, such as a file in use, throws.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throw EInOutError(static_cast<int>(error));
}

bool NoFileThere(int lookup) noexcept {
  return lookup == ERROR_FILE_NOT_FOUND || lookup == ERROR_PATH_NOT_FOUND ||
         lookup == ERROR_DIRECTORY;
}

std::uint32_t GetTickCount() { return ::GetTickCount(); }

int FindFirst(const std::string& path, int attr, TSearchRec& f) {
  WIN32_FIND_DATAW data;
  const FindHandle search(sys::FindFirst(Utf16(path).c_str(), &data));
  if (!search.Found()) return static_cast<int>(::GetLastError());
  const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  if (folder && !(attr & faDirectory)) return ERROR_FILE_NOT_FOUND;
  // The high half counts units of 4 GiB: high 1 and low 5 make 4294967301. Widening before the
  // shift keeps those bits for the range check.
  const std::int64_t size = (std::int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  f.Size = RangeChecked<std::int32_t>(size);
  f.Attr = folder ? faDirectory : faArchive;
  f.Name = Utf8(data.cFileName);
  return 0;
}

}  // namespace rtl

// Where the data file goes on Windows. A copy the installer put in the
// user's programs folder, or one whose folder its user cannot write (a zip
// unpacked into Program Files), keeps it in the user's local application
// data, as the Linux package's copy keeps it in the user's cache folder.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <memory>

#include "DataFolderSeam.h"
#include "Exceptions.h"
#include "OSError.h"
#include "SysUtils.h"
#include "Wide.h"

namespace rtl {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct TaskMemFreer {
  void operator()(wchar_t* block) const noexcept { ::CoTaskMemFree(block); }
};

// The user's local application data folder, %LOCALAPPDATA%.
std::string LocalAppData() {
  wchar_t* found = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &found);
  const std::unique_ptr<wchar_t, TaskMemFreer> owned(found);
  if (FAILED(result)) {
    ::SetLastError(static_cast<DWORD>(HRESULT_CODE(result)));
    RaiseLastOSError("Cannot find the user's local application data folder");
  }
  return Utf8(found);
}

// Where the installer puts the programs: the user's programs folder, as a
// per-user installation does.
std::string InstalledFolder() { return LocalAppData() + "\\Programs\\tailbench"; }

// A folder's identity: its volume and its index there. By identity rather
// than by name, so that another spelling of the same folder (a short name,
// other letter case, a junction) is the same folder.
struct FolderId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FolderId&) const = default;
};

bool IdOf(const std::string& folder, FolderId& id) {
  const HANDLE handle = ::CreateFileW(Utf16(folder).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (known) id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return known;
}

bool SameFolder(const std::string& a, std::string_view b) {
  FolderId ia, ib;
  return IdOf(a, ia) && IdOf(std::string(b), ib) && ia == ib;
}

bool InstalledIn(const std::string& executable, std::span<const std::string_view> folders) {
  const std::string folder = FolderOf(executable);
  return std::any_of(folders.begin(), folders.end(),
                     [&](std::string_view place) { return SameFolder(folder, place); });
}

// Whether the user may make a file in Folder, asked by making one that goes
// when closed: the folder's access list, a read-only medium and whatever
// else decides are all asked at once.
bool Writable(const std::string& folder) {
  const std::wstring probe =
      Utf16(folder) + L"\\.tailbench-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
  const HANDLE handle = ::CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

void ForceFolder(const std::string& folder) {
  if (!::CreateDirectoryW(Utf16(folder).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    throw EInOutError(static_cast<int>(::GetLastError()));
  }
}

}  // namespace

std::string DataFilePathFor(const std::string& executable,
                            std::span<const std::string_view> installedFolders) {
  if (!InstalledIn(executable, installedFolders) && Writable(FolderOf(executable))) {
    return ChangeFileExt(executable, ".txt");
  }
  const std::string folder = LocalAppData() + "\\tailbench";
  ForceFolder(folder);
  return folder + "\\tailbench.txt";
}

bool InstalledCopy(const std::string& executable) {
  const std::string installed = InstalledFolder();
  const std::array<std::string_view, 1> folders = {installed};
  return InstalledIn(executable, folders);
}

std::string DataFilePath() {
  const std::string installed = InstalledFolder();
  const std::array<std::string_view, 1> folders = {installed};
  return DataFilePathFor(ParamStr0(), folders);
}

}  // namespace rtl

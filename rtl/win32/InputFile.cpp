#include "InputFile.h"

#include <windows.h>

#include <algorithm>

#include "Wide.h"

namespace rtl {
namespace {

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

// Shared with every other reader and writer, as a Linux reader would be:
// a saved output may still be growing. A folder opens only with backup
// semantics, and is then told apart.
InputFile::InputFile(const std::string& path) {
  if (path == "-") {
    handle_ = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) openError_ = ERROR_INVALID_HANDLE;
    return;
  }
  std::wstring wide;
  try {
    wide = Utf16(path);
  } catch (...) {
    openError_ = ERROR_NO_UNICODE_TRANSLATION;
    return;
  }
  const HANDLE file = ::CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    openError_ = static_cast<int>(::GetLastError());
    return;
  }
  handle_ = file;
  owned_ = true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) {
    // A pipe or a console has no such information, and is read as it is.
    folder_ = false;
  } else {
    folder_ = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  }
}

InputFile::~InputFile() {
  if (owned_) ::CloseHandle(Native(handle_));
}

// A pipe whose writer closed it has ended, as a Linux pipe reads 0.
InputRead InputFile::Read(char* to, std::size_t size) noexcept {
  DWORD got = 0;
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(Native(handle_), to, count, &got, nullptr)) return {got, 0};
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
  return {0, static_cast<int>(error)};
}

bool IsRegularFile(const std::string& path) noexcept {
  if (path == "-") return false;
  try {
    const DWORD attributes = ::GetFileAttributesW(Utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    const HANDLE file = ::CreateFileW(Utf16(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    ::CloseHandle(file);
    return disk;
  } catch (...) {
    return false;
  }
}

}  // namespace rtl

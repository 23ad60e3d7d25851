/*
 * Makes a folder for each test and reads, writes, resizes and marks files through Win32. The file
 * helpers open through Open and keep the result in a Handle, which closes it even when Fail
 * throws. Cleaning up ignores errors instead, as a destructor must not throw.
 */
#include "TempFolder.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "Wide.h"

namespace testing_support {
namespace {

// Call it straight after the failing call: the last error is read here, and another system call
// could replace it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": Windows error " + std::to_string(::GetLastError()));
}

// A handle closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  // A copy would close the same handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Sharing both reading and writing lets a test open a file that another handle holds, as far as
// that handle's own share mode allows.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE file =
      ::CreateFileW(rtl::Utf16(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW " + path);
  return file;
}

std::atomic<unsigned> folders{0};

}  // namespace

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, base) == 0) Fail("GetTempPathW");
  for (;;) {
    // GetTempPathW ends its path with a backslash, so the name follows directly. If a folder
    // ending in "-0" is left from an earlier process with the same id, the next turn tries "-1".
    path_ = rtl::Utf8(base) + "tailbench-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(folders++);
    if (::CreateDirectoryW(rtl::Utf16(path_).c_str(), nullptr)) return;
    // Only a taken name is worth another turn; any other error would repeat without end.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) Fail("CreateDirectoryW " + path_);
  }
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(rtl::Utf16(Path("*")).c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = rtl::Utf16(path_) + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // RemoveDirectoryW removes only empty folders, so a subfolder that holds files stays, and
      // the test folder with it.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(rtl::Utf16(path_).c_str());
}

std::string TempFolder::Path(std::string_view name) const {
  return path_ + "\\" + std::string(name);
}

std::string ReadAll(const std::string& path) {
  const Handle file(Open(path, GENERIC_READ, OPEN_EXISTING));
  std::string content;
  char chunk[65536];
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop.
  while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    content.append(chunk, got);
  }
  return content;
}

void WriteAll(const std::string& path, std::string_view content) {
  const Handle file(Open(path, GENERIC_WRITE, CREATE_ALWAYS));
  DWORD done = 0;
  if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &done,
                   nullptr) ||
      done != content.size()) {
    Fail("WriteFile " + path);
  }
}

void Resize(const std::string& path, std::int64_t size) {
  const Handle file(Open(path, GENERIC_WRITE, OPEN_ALWAYS));
  LARGE_INTEGER to;
  to.QuadPart = size;
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved first.
  if (!::SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
    Fail("SetEndOfFile " + path);
  }
}

void MakeReadOnly(const std::string& path) {
  if (!::SetFileAttributesW(rtl::Utf16(path).c_str(), FILE_ATTRIBUTE_READONLY)) {
    Fail("SetFileAttributesW " + path);
  }
}

}  // namespace testing_support

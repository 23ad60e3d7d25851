/*
 * Turns Windows error codes into words for exceptions. Common codes have fixed phrases in a table,
 * while SystemWords asks the system for its text and trims it to fit inside a longer message.
 * RaiseLastOSError works from the thread's last error, so call it before any other API call can
 * replace that.
 */
#include "Exceptions.h"

#include <windows.h>

#include <memory>
#include <string_view>

#include "OSError.h"
#include "Wide.h"

namespace rtl {
namespace {

struct LocalFreer {
  void operator()(wchar_t* block) const noexcept { ::LocalFree(block); }
};

}  // namespace

// Keyed by the codes Windows reports, with the words the POSIX build gives
// the matching errno values.
const char* KnownErrorText(int errorCode) noexcept {
  switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
      return "File not found";
    case ERROR_PATH_NOT_FOUND:
      return "Path not found";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Too many open files";
    case ERROR_ACCESS_DENIED:
      return "File access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "File in use by another process";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "Disk full";
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return "Invalid filename";
    default:
      return nullptr;
  }
}

std::string SystemWords(int errorCode) {
  wchar_t* words = nullptr;
  // The buffer comes from LocalAlloc, outside the counted heap, and goes
  // back with LocalFree.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  // Owned before the length test, so the buffer is freed on each way out, even if Utf8 throws.
  const std::unique_ptr<wchar_t, LocalFreer> owned(words);
  if (length == 0) return "Unknown error " + std::to_string(errorCode);
  std::wstring_view text(words, length);
  // "Access is denied.\r\n" becomes "Access is denied", so that " (error 5)" can follow on the
  // same line.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.remove_suffix(1);
  }
  return Utf8(text);
}

void RaiseLastOSError(std::string_view doing) {
  // Read before the string is built, since allocating may change the last error.
  const DWORD code = ::GetLastError();
  std::string message(doing);
  if (code == ERROR_SUCCESS) throw Exception(message + " (the system gave no reason)");
  message += ": " + SystemWords(static_cast<int>(code)) + " (error " + std::to_string(code) + ")";
  throw Exception(message);
}

// ERROR_LOCK_VIOLATION shares this code's phrase above but is a different number.
int FileInUseError() noexcept { return ERROR_SHARING_VIOLATION; }

}  // namespace rtl

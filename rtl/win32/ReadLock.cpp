#include "ReadLock.h"

#include <windows.h>

#include "Wide.h"
#include "WinSys.h"

namespace rtl {

// A handle that asks for writing while sharing reading and writing: a text
// file writing the file shares it with readers only, so this open meets a
// sharing violation while one writes, and a writer that comes later meets
// one while the handle lives. An open refused for any other reason (a
// read-only file denies the write access) holds nothing, and says why.
ReadLock::ReadLock(const std::string& path) noexcept {
  HANDLE handle = INVALID_HANDLE_VALUE;
  try {
    handle = sys::Create(Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  } catch (...) {
    error_ = ERROR_INVALID_NAME;  // a path Windows cannot take
    return;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(::GetLastError());
    writerHolds_ = error_ == ERROR_SHARING_VIOLATION;
    return;
  }
  handle_ = handle;
}

ReadLock::~ReadLock() {
  if (handle_) sys::Close(handle_);
}

}  // namespace rtl

#include "FileHandle.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Exceptions.h"
#include "Wide.h"
#include "WinSys.h"

namespace rtl {
namespace {

// ReadFile and WriteFile move at most a DWORD's worth at a time.
constexpr std::size_t kMaxTransfer = 1u << 30;

[[noreturn]] void RaiseLastError() {
  const DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION) throw EFileInUse();
  throw EInOutError(static_cast<int>(error));
}

}  // namespace

FileHandle::FileHandle(const std::string& path, unsigned long access, unsigned long share,
                       unsigned long disposition)
    : handle_(sys::Create(Utf16(path).c_str(), access, share, disposition)) {
  if (!IsOpen()) RaiseLastError();
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalid)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) sys::Close(handle_);
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (IsOpen()) sys::Close(handle_);
}

std::int64_t FileHandle::Size() const {
  std::int64_t size;
  if (!sys::Size(handle_, &size)) RaiseLastError();
  return size;
}

std::int64_t FileHandle::Seek(std::int64_t offset, unsigned long method) {
  std::int64_t position;
  if (!sys::Seek(handle_, offset, &position, method)) RaiseLastError();
  return position;
}

std::size_t FileHandle::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto ask = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!sys::Read(handle_, out + done, ask, &got)) RaiseLastError();
    if (got == 0) break;
    done += got;
  }
  return done;
}

void FileHandle::Write(const void* head, std::size_t headSize, const void* tail,
                       std::size_t tailSize) {
  if (tailSize == 0) return WriteAll(head, headSize);
  if (headSize == 0) return WriteAll(tail, tailSize);
  // A text file's every line comes as head and tail: one call for the two
  // costs less than the copy that joins them.
  if (headSize + tailSize <= kJoinLimit) {
    char joined[kJoinLimit];
    std::memcpy(joined, head, headSize);
    std::memcpy(joined + headSize, tail, tailSize);
    return WriteAll(joined, headSize + tailSize);
  }
  WriteAll(head, headSize);
  WriteAll(tail, tailSize);
}

void FileHandle::WriteAll(const void* data, std::size_t count) {
  const auto* next = static_cast<const char*>(data);
  while (count > 0) {
    DWORD done = 0;
    const auto ask = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!sys::Write(handle_, next, ask, &done)) RaiseLastError();
    if (done == 0) throw EInOutError(ERROR_DISK_FULL);  // a device that takes nothing is full
    next += done;
    count -= done;
  }
}

void FileHandle::Close() {
  if (!sys::Close(std::exchange(handle_, kInvalid))) RaiseLastError();
}

}  // namespace rtl

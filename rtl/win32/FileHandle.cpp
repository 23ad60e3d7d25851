#include "FileHandle.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "Exceptions.h"
#include "Wide.h"
#include "WinSys.h"

static_assert(FILE_BEGIN == rtl::FileHandle::kFromStart);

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

// Shared with readers only. CREATE_ALWAYS truncates only an open that
// succeeds, so a writer refused by a sharing violation leaves the file as it was.
FileHandle FileHandle::OpenToRewrite(const std::string& path) {
  return FileHandle(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
}

// Denying nobody reading or writing: a writer may go on writing the file
// while it is read.
FileHandle FileHandle::OpenToRead(const std::string& path) {
  return FileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

// Shared for reading and writing, so a text file writing it (which shares it
// with readers only) refuses the open with a sharing violation, as it refuses
// a record file it finds open.
FileHandle FileHandle::OpenRecords(const std::string& path) {
  return FileHandle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    OPEN_EXISTING);
}

void FileHandle::Discard() noexcept {
  if (IsOpen()) sys::Close(handle_);
}

std::int64_t FileHandle::Size() const {
  std::int64_t size;
  if (!sys::Size(handle_, &size)) RaiseLastError();
  return size;
}

std::int64_t FileHandle::Seek(std::int64_t offset, int whence) {
  std::int64_t position;
  if (!sys::Seek(handle_, offset, &position, static_cast<DWORD>(whence))) RaiseLastError();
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

// Windows gathers only unbuffered, sector-aligned writes.
void FileHandle::WriteApart(const void* head, std::size_t headSize, const void* tail,
                            std::size_t tailSize) {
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

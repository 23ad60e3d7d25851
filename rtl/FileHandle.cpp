#include "FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Exceptions.h"
#include "Sys.h"

namespace rtl {

FileHandle::FileHandle(const std::string& path, int flags, unsigned mode)
    : fd_(sys::Open(path.c_str(), flags | O_CLOEXEC, mode)) {
  if (fd_ < 0) throw EInOutError(errno);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) sys::Close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (IsOpen()) sys::Close(fd_);
}

void FileHandle::SetBlocking() {
  const int flags = sys::Fcntl(fd_, F_GETFL);
  if (flags < 0 || sys::Fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) throw EInOutError(errno);
}

void FileHandle::Lock(int operation) {
  while (sys::Flock(fd_, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw EFileInUse();
    throw EInOutError(errno);
  }
}

namespace {

// The unit a processor moves memory in, on x86-64 and most ARM cores.
constexpr std::uintptr_t kCacheLine = 64;

struct stat StatusOf(int fd) {
  struct stat st;
  if (sys::Fstat(fd, &st) != 0) throw EInOutError(errno);
  return st;
}

}  // namespace

std::optional<std::int64_t> FileHandle::RegularFileSize() const {
  const struct stat st = StatusOf(fd_);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_size;
}

void FileHandle::Truncate(std::int64_t length) {
  if (sys::Ftruncate(fd_, length) != 0) throw EInOutError(errno);
}

std::int64_t FileHandle::Size() const { return StatusOf(fd_).st_size; }

std::int64_t FileHandle::Seek(std::int64_t offset, int whence) {
  const off_t position = sys::Lseek(fd_, offset, whence);
  if (position < 0) throw EInOutError(errno);
  return position;
}

std::size_t FileHandle::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = sys::Read(fd_, out + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileHandle::Write(const void* head, std::size_t headSize, const void* tail,
                       std::size_t tailSize) {
  if (tailSize == 0) return WriteAll(head, headSize);
  if (headSize == 0) return WriteAll(tail, tailSize);
  // A gather write costs the kernel more than one buffer of the same bytes,
  // and a text file's every line comes as head and tail: while the two fit a
  // page, copying them together costs less than the difference.
  if (headSize + tailSize <= kJoinLimit) {
    // The tail, nearly all of the bytes, keeps its place within a cache line:
    // copied to another place, the copy of a 1,022-byte line measured at a
    // tenth of the write() it is made for, against a thirtieth in place.
    alignas(kCacheLine) char area[kJoinLimit + kCacheLine];
    char* const joined = area + (reinterpret_cast<std::uintptr_t>(tail) - headSize) % kCacheLine;
    std::memcpy(joined, head, headSize);
    std::memcpy(joined + headSize, tail, tailSize);
    return WriteAll(joined, headSize + tailSize);
  }
  iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(tail), tailSize}};
  WriteGathered(parts, 2);
}

void FileHandle::WriteAll(const void* data, std::size_t count) {
  const auto* next = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = sys::Write(fd_, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    if (n == 0) throw EInOutError(ENOSPC);  // a device that takes nothing is full
    next += n;
    count -= static_cast<std::size_t>(n);
  }
}

void FileHandle::WriteGathered(iovec* next, int left) {
  while (left > 0) {
    const ssize_t n = sys::Writev(fd_, next, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    if (n == 0) throw EInOutError(ENOSPC);
    auto moved = static_cast<std::size_t>(n);
    while (left > 0 && moved >= next->iov_len) {
      moved -= next->iov_len;
      ++next;
      --left;
    }
    if (left > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + moved;
      next->iov_len -= moved;
    }
  }
}

void FileHandle::Close() {
  // Retrying after EINTR could close a descriptor another thread just got.
  if (sys::Close(std::exchange(fd_, -1)) != 0) throw EInOutError(errno);
}

}  // namespace rtl

#include "FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "Exceptions.h"
#include "Sys.h"

static_assert(SEEK_SET == rtl::FileHandle::kFromStart);

namespace rtl {

FileHandle::FileHandle(const std::string& path, int flags, unsigned mode)
    : handle_(sys::Open(path.c_str(), flags | O_CLOEXEC, mode)) {
  if (handle_ < 0) throw EInOutError(errno);
}

FileHandle FileHandle::OpenToRewrite(const std::string& path) {
  // O_NONBLOCK: opening a FIFO that nobody reads fails instead of hanging.
  // Once open, writes wait as usual, so a reader that is slower than the
  // writer still gets every byte.
  // Truncated only once the lock is held: a writer that finds the file in
  // use must leave it as it was. A file with nothing in it is left alone:
  // ext4 takes any truncation to nothing for a file being replaced, and
  // close() then starts writing back all that was written since
  // (auto_da_alloc), an eighth more time for a new 50-MiB data file.
  FileHandle handle(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  handle.SetBlocking();
  handle.Lock(LOCK_EX);
  if (handle.RegularFileSize().value_or(0) > 0) handle.Truncate(0);
  return handle;
}

// O_NONBLOCK: a FIFO with no writer must not hang the program.
FileHandle FileHandle::OpenToRead(const std::string& path) {
  return FileHandle(path, O_RDONLY | O_NONBLOCK);
}

FileHandle FileHandle::OpenRecords(const std::string& path) {
  FileHandle handle(path, O_RDWR | O_NONBLOCK);
  handle.Lock(LOCK_SH);
  return handle;
}

void FileHandle::Discard() noexcept {
  if (IsOpen()) sys::Close(handle_);
}

void FileHandle::SetBlocking() {
  const int flags = sys::Fcntl(handle_, F_GETFL);
  if (flags < 0 || sys::Fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) throw EInOutError(errno);
}

void FileHandle::Lock(int operation) {
  while (sys::Flock(handle_, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw EFileInUse();
    throw EInOutError(errno);
  }
}

namespace {

struct stat StatusOf(int fd) {
  struct stat st;
  if (sys::Fstat(fd, &st) != 0) throw EInOutError(errno);
  return st;
}

}  // namespace

std::optional<std::int64_t> FileHandle::RegularFileSize() const {
  const struct stat st = StatusOf(handle_);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_size;
}

void FileHandle::Truncate(std::int64_t length) {
  if (sys::Ftruncate(handle_, length) != 0) throw EInOutError(errno);
}

std::int64_t FileHandle::Size() const { return StatusOf(handle_).st_size; }

std::int64_t FileHandle::Seek(std::int64_t offset, int whence) {
  const off_t position = sys::Lseek(handle_, offset, whence);
  if (position < 0) throw EInOutError(errno);
  return position;
}

std::size_t FileHandle::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = sys::Read(handle_, out + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileHandle::WriteAll(const void* data, std::size_t count) {
  const auto* next = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = sys::Write(handle_, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    if (n == 0) throw EInOutError(ENOSPC);  // a device that takes nothing is full
    next += n;
    count -= static_cast<std::size_t>(n);
  }
}

void FileHandle::WriteApart(const void* head, std::size_t headSize, const void* tail,
                            std::size_t tailSize) {
  iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(tail), tailSize}};
  iovec* next = parts;
  int left = 2;
  while (left > 0) {
    const ssize_t n = sys::Writev(handle_, next, left);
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
  if (sys::Close(std::exchange(handle_, kInvalid)) != 0) throw EInOutError(errno);
}

}  // namespace rtl

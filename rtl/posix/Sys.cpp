/*
 * Passes system calls on to the kernel, but first lets a fault judge decide whether a call is to
 * fail instead. A failure made this way looks to the caller like a real one: the call's usual
 * failure value, with the error where that call normally puts it. Most calls go through one
 * template; those that report errors differently, may be shortened or must still do their work ask
 * the judge themselves.
 */
#include "Sys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "SysFaultJudge.h"

namespace rtl::sys {
namespace {

// cachestat(2) has the same number on every architecture; older headers lack it.
constexpr long kCachestat = 451;

// For calls that report failure as -1 with errno set; the error comes from the fault that was hit.
template <class Result>
Result Failed() {
  errno = Hit().error;
  return Result(-1);
}

// The failure the fault stands for, or the call itself.
template <class Syscall>
auto Guarded(Call call, Syscall syscall) -> decltype(syscall()) {
  using Result = decltype(syscall());
  // Armed() is asked first, so Judge is not consulted while no fault is set. Only Fail is acted
  // on: any other verdict runs the call unchanged.
  if (Armed() && Judge(call) == Verdict::Fail) return Failed<Result>();
  return syscall();
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  return Guarded(Call::Open, [&] { return ::open(path, flags, mode); });
}

int Stat(const char* path, struct stat* st) {
  return Guarded(Call::Stat, [&] { return ::stat(path, st); });
}

int Fstat(int fd, struct stat* st) {
  return Guarded(Call::Fstat, [&] { return ::fstat(fd, st); });
}

int Access(const char* path, int mode) {
  return Guarded(Call::Access, [&] { return ::access(path, mode); });
}

ssize_t Readlink(const char* path, char* buffer, std::size_t size) {
  return Guarded(Call::Readlink, [&] { return ::readlink(path, buffer, size); });
}

char* Getcwd(char* buffer, std::size_t size) {
  // Written out because getcwd reports failure as a null pointer, which Failed cannot produce.
  if (Armed() && Judge(Call::Getcwd) == Verdict::Fail) {
    errno = Hit().error;
    return nullptr;
  }
  return ::getcwd(buffer, size);
}

int Fcntl(int fd, int command, int argument) {
  return Guarded(Call::Fcntl, [&] { return ::fcntl(fd, command, argument); });
}

int Flock(int fd, int operation) {
  return Guarded(Call::Flock, [&] { return ::flock(fd, operation); });
}

int Ftruncate(int fd, off_t length) {
  return Guarded(Call::Ftruncate, [&] { return ::ftruncate(fd, length); });
}

// Unlike Read, this call can be made to fail but not to return short.
ssize_t Preadv2(int fd, const iovec* iov, int iovcnt, off_t offset, int flags) {
  return Guarded(Call::Preadv2, [&] { return ::preadv2(fd, iov, iovcnt, offset, flags); });
}

int Fdatasync(int fd) {
  return Guarded(Call::Fdatasync, [&] { return ::fdatasync(fd); });
}

int Fadvise(int fd, off_t offset, off_t length, int advice) {
  // posix_fadvise returns the error number itself and does not set errno, so the made failure does
  // the same.
  if (Armed() && Judge(Call::Fadvise) == Verdict::Fail) return Hit().error;
  return ::posix_fadvise(fd, offset, length, advice);
}

void* Mmap(std::size_t length, int protection, int flags, int fd, off_t offset) {
  // mmap reports failure as MAP_FAILED, not null, and callers compare against that.
  if (Armed() && Judge(Call::Mmap) == Verdict::Fail) {
    errno = Hit().error;
    return MAP_FAILED;
  }
  return ::mmap(nullptr, length, protection, flags, fd, offset);
}

int Mincore(void* address, std::size_t length, unsigned char* pages) {
  return Guarded(Call::Mincore, [&] { return ::mincore(address, length, pages); });
}

// Returns 0 or -1 with errno, as syscall() does; a kernel without cachestat gives ENOSYS, so
// callers must be ready for that.
int Cachestat(int fd, off_t offset, off_t length, CacheState* state) {
  struct Range {
    std::uint64_t offset, length;
  };
  const Range range{static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(length)};
  return Guarded(Call::Cachestat,
                 [&] { return static_cast<int>(::syscall(kCachestat, fd, &range, state, 0u)); });
}

int Dup2(int from, int to) {
  return Guarded(Call::Dup2, [&] { return ::dup2(from, to); });
}

int Openat(int folder, const char* name, int flags, mode_t mode) {
  return Guarded(Call::Openat, [&] { return ::openat(folder, name, flags, mode); });
}

int Mkdirat(int folder, const char* name, mode_t mode) {
  return Guarded(Call::Mkdirat, [&] { return ::mkdirat(folder, name, mode); });
}

ssize_t Readlinkat(int folder, const char* name, char* buffer, std::size_t size) {
  return Guarded(Call::Readlinkat, [&] { return ::readlinkat(folder, name, buffer, size); });
}

int MemfdCreate(const char* name, unsigned flags) {
  return Guarded(Call::MemfdCreate, [&] { return ::memfd_create(name, flags); });
}

off_t Lseek(int fd, off_t offset, int whence) {
  if (Armed() && Judge(Call::Lseek) == Verdict::Fail) return Failed<off_t>();
  return ::lseek(fd, offset, whence);
}

ssize_t Read(int fd, void* buffer, std::size_t count) {
  // JudgeTransfer may lower count, in which case the real read below runs with the smaller size
  // and returns a genuine short read.
  if (JudgeTransfer(Call::Read, count) == Verdict::Fail) return Failed<ssize_t>();
  return ::read(fd, buffer, count);
}

ssize_t Write(int fd, const void* buffer, std::size_t count) {
  // As in Read, a lowered count makes a real but partial write, so the caller has to send the
  // rest.
  if (JudgeTransfer(Call::Write, count) == Verdict::Fail) return Failed<ssize_t>();
  return ::write(fd, buffer, count);
}

ssize_t Writev(int fd, const iovec* iov, int iovcnt) {
  // A shortened gather write moves the front of the first buffer only.
  std::size_t first = iov[0].iov_len;
  // Judged as Call::Write, so a fault set for writes reaches gather writes too. The first buffer's
  // length is read beforehand, so iovcnt must be at least 1. With buffers of 10 and 50 bytes and
  // first lowered to 4, 4 bytes are written and the second buffer is not touched.
  switch (JudgeTransfer(Call::Write, first)) {
    case Verdict::Fail:
      return Failed<ssize_t>();
    case Verdict::Shorten:
      return ::write(fd, iov[0].iov_base, first);
    case Verdict::Run:
      break;
  }
  return ::writev(fd, iov, iovcnt);
}

int Close(int fd) {
  if (Armed() && Judge(Call::Close) == Verdict::Fail) {
    ::close(fd);  // Linux frees the descriptor whatever close reports
    // Failed comes after the real close, so that errno holds the fault's error and not one left by
    // close.
    return Failed<int>();
  }
  return ::close(fd);
}

}  // namespace rtl::sys

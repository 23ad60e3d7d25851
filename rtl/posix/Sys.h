#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

// Every system call the run-time library makes on a file goes through here,
// so that tests can make any one of them fail, or come up short, on purpose
// (SysFault.h). Unarmed, each wrapper costs one relaxed load on top of the call.
// Each reports failure as the call it wraps does.
namespace rtl::sys {

int Open(const char* path, int flags, mode_t mode = 0);
int Stat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
int Access(const char* path, int mode);
ssize_t Readlink(const char* path, char* buffer, std::size_t size);
char* Getcwd(char* buffer, std::size_t size);
int Fcntl(int fd, int command, int argument = 0);
int Flock(int fd, int operation);
int Ftruncate(int fd, off_t length);
off_t Lseek(int fd, off_t offset, int whence);
ssize_t Read(int fd, void* buffer, std::size_t count);
ssize_t Preadv2(int fd, const iovec* iov, int iovcnt, off_t offset, int flags);
ssize_t Write(int fd, const void* buffer, std::size_t count);
ssize_t Writev(int fd, const iovec* iov, int iovcnt);  // counts as a Write
int Fdatasync(int fd);
// Returns the error number itself, as posix_fadvise does.
int Fadvise(int fd, off_t offset, off_t length, int advice);
void* Mmap(std::size_t length, int protection, int flags, int fd, off_t offset);
int Mincore(void* address, std::size_t length, unsigned char* pages);

// The page-cache state of a range of a file (cachestat(2), Linux 6.5 on):
// pages cached, dirty, under writeback, evicted, evicted lately.
struct CacheState {
  std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};
// Fails with ENOSYS on a kernel without the call.
int Cachestat(int fd, off_t offset, off_t length, CacheState* state);

// The steps of a walk down a path, one name at a time from a folder's descriptor.
int Openat(int folder, const char* name, int flags, mode_t mode = 0);
int Mkdirat(int folder, const char* name, mode_t mode);
ssize_t Readlinkat(int folder, const char* name, char* buffer, std::size_t size);

int Dup2(int from, int to);
int MemfdCreate(const char* name, unsigned flags);
// The descriptor is released even when the call reports an error.
int Close(int fd);

}  // namespace rtl::sys

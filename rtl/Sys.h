#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

// Every system call the run-time library makes on a file goes through here,
// so that tests can make any one of them fail, or come up short, on purpose
// (SysFault.h). Unarmed, each wrapper costs one relaxed load on top of the call.
namespace rtl::sys {

int Open(const char* path, int flags, mode_t mode = 0);
int Stat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
off_t Lseek(int fd, off_t offset, int whence);
ssize_t Read(int fd, void* buffer, std::size_t count);
ssize_t Write(int fd, const void* buffer, std::size_t count);
ssize_t Writev(int fd, const iovec* iov, int iovcnt);  // counts as a Write
// The descriptor is released even when the call reports an error.
int Close(int fd);

}  // namespace rtl::sys

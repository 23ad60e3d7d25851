#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <functional>

// Every system call the run-time library makes on a file goes through here,
// so that tests can make any one of them fail, or come up short, on purpose.
// Unarmed, each wrapper costs one relaxed load on top of the call itself.
namespace rtl::sys {

enum class Call { Open, Stat, Fstat, Lseek, Read, Write, Close };

int Open(const char* path, int flags, mode_t mode = 0);
int Stat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
off_t Lseek(int fd, off_t offset, int whence);
ssize_t Read(int fd, void* buffer, std::size_t count);
ssize_t Write(int fd, const void* buffer, std::size_t count);
ssize_t Writev(int fd, const iovec* iov, int iovcnt);  // counts as a Write
// The descriptor is released even when the call reports an error.
int Close(int fd);

// Test seam. The nth call (1 = the next one) of the given kind counted from
// now fails with the given errno; with shortTo >= 0 instead of an error, a
// Read or Write moves at most shortTo bytes. Before, when set, runs first, as
// if another process acted just then. One fault at a time.
struct Fault {
  Call call;
  int nth;
  int error;
  long shortTo = -1;
  std::function<void()> before = {};
};
void Inject(const Fault& fault);
void ClearFault();
// How many calls of a kind ran since the last Inject (counted while armed).
int CallsSince(Call call);

}  // namespace rtl::sys

#include "Sys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "SysFault.h"

namespace rtl::sys {
namespace {

constexpr std::size_t kCalls = static_cast<std::size_t>(Call::Close) + 1;

// Faults are armed, and the actions they hit run, on the test's own thread;
// the flag is atomic only so that other threads' calls read it cleanly.
std::atomic<bool> armed{false};
Fault fault{};
std::array<int, kCalls> counts{};

enum class Verdict { Run, Fail, Shorten };

// Called only when armed: counts the call and says what to do with it.
Verdict Judge(Call call) {
  const int n = ++counts[static_cast<std::size_t>(call)];
  if (call != fault.call || n != fault.nth) return Verdict::Run;
  if (fault.before) fault.before();
  if (fault.shortTo >= 0) return Verdict::Shorten;
  return fault.error != 0 ? Verdict::Fail : Verdict::Run;
}

bool Armed() { return armed.load(std::memory_order_relaxed); }

template <class Result>
Result Failed() {
  errno = fault.error;
  return Result(-1);
}

// The verdict on a Read or Write of Count bytes; a shortened one moves at
// most the fault's shortTo bytes, and Count is cut to that.
Verdict JudgeTransfer(Call call, std::size_t& count) {
  if (!Armed()) return Verdict::Run;
  const Verdict verdict = Judge(call);
  if (verdict == Verdict::Shorten) count = std::min(count, static_cast<std::size_t>(fault.shortTo));
  return verdict;
}

}  // namespace

int Open(const char* path, int flags, mode_t mode) {
  if (Armed() && Judge(Call::Open) == Verdict::Fail) return Failed<int>();
  return ::open(path, flags, mode);
}

int Stat(const char* path, struct stat* st) {
  if (Armed() && Judge(Call::Stat) == Verdict::Fail) return Failed<int>();
  return ::stat(path, st);
}

int Fstat(int fd, struct stat* st) {
  if (Armed() && Judge(Call::Fstat) == Verdict::Fail) return Failed<int>();
  return ::fstat(fd, st);
}

off_t Lseek(int fd, off_t offset, int whence) {
  if (Armed() && Judge(Call::Lseek) == Verdict::Fail) return Failed<off_t>();
  return ::lseek(fd, offset, whence);
}

ssize_t Read(int fd, void* buffer, std::size_t count) {
  // Count is cut in place: with shortTo 3, a 10-byte read asks the kernel for 3.
  if (JudgeTransfer(Call::Read, count) == Verdict::Fail) return Failed<ssize_t>();
  return ::read(fd, buffer, count);
}

ssize_t Write(int fd, const void* buffer, std::size_t count) {
  if (JudgeTransfer(Call::Write, count) == Verdict::Fail) return Failed<ssize_t>();
  return ::write(fd, buffer, count);
}

// The first buffer's length is read even while unarmed, so iovcnt must be at least 1.
ssize_t Writev(int fd, const iovec* iov, int iovcnt) {
  // A shortened gather write moves the front of the first buffer only.
  std::size_t first = iov[0].iov_len;
  // With buffers of 5 and 20 bytes, shortTo 3 writes 3 bytes, while shortTo 8 writes the first 5
  // and nothing of the second.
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
    // Sets errno after the real close, which could have changed it.
    return Failed<int>();
  }
  return ::close(fd);
}

void Inject(const Fault& f) {
  fault = f;
  counts = {};
  armed.store(true, std::memory_order_relaxed);
}

void ClearFault() {
  armed.store(false, std::memory_order_relaxed);
  fault = {};
  counts = {};
}

int CallsSince(Call call) { return counts[static_cast<std::size_t>(call)]; }

}  // namespace rtl::sys

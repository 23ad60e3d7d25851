#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The test seam of the system-call wrappers in Sys.h (WinSys.h on Windows):
// only tests include it.
namespace rtl::sys {

#ifdef _WIN32
enum class Call { Create, Read, Write, Seek, Size, FindFirst, Attributes, ModuleFileName, Close };
inline constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::Close) + 1;
// A code GetLastError reports.
using ErrorCode = unsigned long;
#else
// Writev counts as a Write.
enum class Call {
  Open,
  Stat,
  Fstat,
  Lseek,
  Read,
  Write,
  Close,
  Access,
  Readlink,
  Getcwd,
  Fcntl,
  Flock,
  Ftruncate,
  Preadv2,
  Fdatasync,
  Fadvise,
  Mmap,
  Mincore,
  Cachestat,
  Dup2,
  MemfdCreate,
  Openat,
  Mkdirat,
  Readlinkat,
};
inline constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::Readlinkat) + 1;
// An errno value.
using ErrorCode = int;
#endif

// The nth call (1 = the next one) of the given kind counted from now fails
// with the given error code; with shortTo >= 0 instead of an error, a Read or
// Write moves at most shortTo bytes. When set, before runs first, as if
// another process acted just then.
struct Fault {
  Call call;
  int nth;
  ErrorCode error;
  long shortTo = -1;
  std::function<void()> before = {};
};
void Inject(const Fault& fault);
// Several at once, each counted in its own kind.
void Inject(std::vector<Fault> faults);
void ClearFault();
// How many calls of a kind ran since the last Inject (counted while armed).
int CallsSince(Call call);

}  // namespace rtl::sys

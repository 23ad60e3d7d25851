#pragma once

#include <functional>
#include <vector>

// The test seam of the system-call wrappers in Sys.h: only tests include it.
namespace rtl::sys {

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
};

// The nth call (1 = the next one) of the given kind counted from now fails
// with the given errno; with shortTo >= 0 instead of an error, a Read or
// Write moves at most shortTo bytes. When set, before runs first, as if
// another process acted just then.
struct Fault {
  Call call;
  int nth;
  int error;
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

#pragma once

#include <functional>
#include <vector>

// The test seam of the Win32 call wrappers in WinSys.h: only tests include it.
namespace rtl::sys {

enum class Call { Create, Read, Write, Seek, Size, FindFirst, Attributes, ModuleFileName, Close };

// The nth call (1 = the next one) of the given kind counted from now fails
// with the given Windows error code; with shortTo >= 0 instead of an error, a
// Read or Write moves at most shortTo bytes. When set, before runs first, as
// if another process acted just then.
struct Fault {
  Call call;
  int nth;
  unsigned long error;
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

/*
 * Keeps the faults a test injects and a count of calls per kind; Judge matches each call against
 * both, and Inject starts the counting afresh.
 */
#include "SysFault.h"

#include <algorithm>
#include <array>
#include <utility>

#include "SysFaultJudge.h"

namespace rtl::sys {
namespace {

std::vector<Fault> faults;
// Points into faults, so replacing or clearing that list must reset it.
const Fault* hit = nullptr;
std::array<int, kCallKinds> counts{};

}  // namespace

Verdict Judge(Call call) {
  const int n = ++counts[static_cast<std::size_t>(call)];
  const auto meets = [&](const Fault& f) { return f.call == call && f.nth == n; };
  const auto found = std::find_if(faults.begin(), faults.end(), meets);
  if (found == faults.end()) return Verdict::Run;
  hit = &*found;
  if (hit->before) hit->before();
  // A shortTo of 0 or more wins over an error code.
  if (hit->shortTo >= 0) return Verdict::Shorten;
  return hit->error != 0 ? Verdict::Fail : Verdict::Run;
}

const Fault& Hit() noexcept { return *hit; }

void Inject(const Fault& fault) { Inject(std::vector<Fault>{fault}); }

void Inject(std::vector<Fault> all) {
  faults = std::move(all);
  hit = nullptr;
  counts = {};
  armed.store(true, std::memory_order_relaxed);
}

void ClearFault() {
  armed.store(false, std::memory_order_relaxed);
  faults.clear();
  hit = nullptr;
  counts = {};
}

// Ask before ClearFault, which zeroes the counts.
int CallsSince(Call call) { return counts[static_cast<std::size_t>(call)]; }

}  // namespace rtl::sys

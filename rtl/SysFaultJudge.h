#pragma once

#include <algorithm>
#include <atomic>

#include "SysFault.h"

// What the system-call wrappers of either platform ask of the faults a test
// armed: only the wrappers include it.
namespace rtl::sys {

// Faults are armed, and the actions they hit run, on the test's own thread;
// the flag is atomic only so that other threads' calls read it cleanly.
inline std::atomic<bool> armed{false};

inline bool Armed() noexcept { return armed.load(std::memory_order_relaxed); }

enum class Verdict { Run, Fail, Shorten };

// Called only when armed: counts the call and says what to do with it.
Verdict Judge(Call call);
// The fault the call just judged meets.
const Fault& Hit() noexcept;

// The verdict on a Read or Write of count bytes; a shortened one moves at
// most the fault's shortTo bytes, and count is cut to that.
template <class Count>
Verdict JudgeTransfer(Call call, Count& count) {
  if (!Armed()) return Verdict::Run;
  const Verdict verdict = Judge(call);
  if (verdict == Verdict::Shorten) count = std::min(count, static_cast<Count>(Hit().shortTo));
  return verdict;
}

}  // namespace rtl::sys

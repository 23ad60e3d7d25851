#pragma once

#include <cstdint>

namespace rtl {

// The heap-in-use counter: the usable bytes of every live heap block of the
// process, Qt's and the C library's included, as a signed 32-bit value.
// Kept by the allocator itself on every allocation and release, from any
// thread, without a lock.
std::int32_t HeapInUse() noexcept;

// False in a sanitizer build, whose runtime owns malloc: the counter then
// reports the sanitizer allocator's own figure, which does not count slack.
bool HeapCounterExact() noexcept;

// The tail the window reads: up to it, the heap is kept as it always was.
inline constexpr std::int64_t kWarmTail = 1 << 20;

// Asks the allocator to keep freed memory for the next run instead of
// handing it back to the kernel, so repeated runs do not page-fault it in
// again, for runs whose largest tail is LargestTail bytes. Beyond kWarmTail
// no block is given a mapping of its own (a large one would be mapped and
// unmapped at every read) and the heap keeps what a read of such a tail
// held at its peak. Changes nothing the counter means: the usable bytes of
// the live blocks.
void KeepHeapWarm(std::int64_t largestTail = kWarmTail) noexcept;

}  // namespace rtl

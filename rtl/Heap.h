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

// Asks the allocator to keep freed memory for the next run instead of
// handing it back to the kernel, so repeated runs do not page-fault it in
// again. Changes nothing the counter reports.
void KeepHeapWarm() noexcept;

}  // namespace rtl

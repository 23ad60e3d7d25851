#include "Heap.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#define TAILBENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAILBENCH_SANITIZED 1
#endif
#endif

#ifdef TAILBENCH_SANITIZED
// Exported by the sanitizer runtime; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rtl {
namespace {

constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 64 << 20;
// A read holds its tail several times over at its peak: the text or the
// buffer, the lines, the list of them (short lines cost more than their
// bytes). The heap keeps this much free at its top.
constexpr std::int64_t kPeakPerTailByte = 16;

}  // namespace

void KeepHeapWarm(std::int64_t largestTail) noexcept {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  if (largestTail <= kWarmTail) return;
  // glibc takes no mmap threshold above 32 MiB on 64-bit systems (and says
  // it did), so a larger block would still be mapped at every read: no
  // block is mapped at all instead, and the heap's top keeps the pages.
  const std::int64_t peak =
      std::min<std::int64_t>(largestTail * kPeakPerTailByte, std::numeric_limits<int>::max());
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::max(kTrimThreshold, static_cast<int>(peak)));
  mallopt(M_TOP_PAD, static_cast<int>(std::min<std::int64_t>(largestTail, peak)));
}

}  // namespace rtl

#ifdef TAILBENCH_SANITIZED

namespace rtl {

std::int32_t HeapInUse() noexcept {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(__sanitizer_get_current_allocated_bytes()));
}

bool HeapCounterExact() noexcept { return false; }

}  // namespace rtl

#else

// The malloc family is defined here and forwards to glibc's own entry points,
// so every allocation of the process, from any library, passes the counter.
// An executable that links this file exports these symbols to the shared
// libraries it loads.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

constinit std::atomic<std::int64_t> inUse{0};

void* Counted(void* block) noexcept {
  if (block)
    inUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block)),
                    std::memory_order_relaxed);
  return block;
}

void Uncount(void* block) noexcept {
  inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

bool PowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }

void free(void* block) {
  if (!block) return;
  const int savedErrno = errno;  // callers rely on free keeping errno
  Uncount(block);
  __libc_free(block);
  errno = savedErrno;
}

void* realloc(void* block, std::size_t size) {
  const std::size_t before = block ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  // realloc(p, 0) frees p and returns null; any other null leaves p as it was.
  if (moved || (block && size == 0)) {
    inUse.fetch_sub(static_cast<std::int64_t>(before), std::memory_order_relaxed);
  }
  return Counted(moved);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
  std::size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || !PowerOfTwo(alignment)) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = Counted(block);
  return 0;
}

void* valloc(std::size_t size) { return Counted(__libc_valloc(size)); }

void* pvalloc(std::size_t size) { return Counted(__libc_pvalloc(size)); }

}  // extern "C"

namespace rtl {

std::int32_t HeapInUse() noexcept {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(inUse.load(std::memory_order_relaxed)));
}

bool HeapCounterExact() noexcept { return true; }

}  // namespace rtl

#endif

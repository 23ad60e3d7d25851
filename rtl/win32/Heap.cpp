#include "Heap.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

// The program's allocation functions, over the process heap, with the
// counter kept beside them. The executable defines malloc, calloc, realloc
// and free, which the C run-time's start-up code, libstdc++ and libwinpthread
// (all linked in statically) call as well, and every form of operator new
// and delete.
//
// The C run-time DLL keeps blocks of its own heap, which the program never
// sees: strdup, _wcsdup, _aligned_malloc, _msize, _recalloc and the like
// are imported from it directly (its headers mark them so), and a block one
// of them returns must never reach this free, which would count a block it
// never counted and hand it to a heap it does not belong to. The program
// calls none of them: its aligned blocks come from operator new here, and
// the C++ library's own (std::filesystem's current_path, for one, frees
// what _wgetcwd returned) stay unused.

namespace {

constinit std::atomic<std::int64_t> inUse{0};

HANDLE Heap() noexcept { return ::GetProcessHeap(); }

void* Counted(void* block) noexcept {
  if (block) {
    inUse.fetch_add(static_cast<std::int64_t>(::HeapSize(Heap(), 0, block)),
                    std::memory_order_relaxed);
  } else {
    errno = ENOMEM;
  }
  return block;
}

void Uncount(void* block) noexcept {
  inUse.fetch_sub(static_cast<std::int64_t>(::HeapSize(Heap(), 0, block)),
                  std::memory_order_relaxed);
}

// An aligned block keeps the start of the heap block it sits in just before it.
void* AlignedAlloc(std::size_t size, std::size_t alignment) noexcept {
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  std::size_t bytes;
  if (__builtin_add_overflow(size, alignment + sizeof(void*), &bytes)) return nullptr;
  void* raw = Counted(::HeapAlloc(Heap(), 0, bytes));
  if (!raw) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  auto* aligned = reinterpret_cast<void**>((start + alignment - 1) & ~(alignment - 1));
  aligned[-1] = raw;
  return aligned;
}

void AlignedFree(void* block) noexcept {
  if (block) free(static_cast<void**>(block)[-1]);
}

void* NewBlock(std::size_t size) {
  for (;;) {
    if (void* block = malloc(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* NewAligned(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* block = AlignedAlloc(size, static_cast<std::size_t>(alignment))) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Counted(::HeapAlloc(Heap(), 0, size)); }

void* calloc(std::size_t count, std::size_t size) {
  std::size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return Counted(::HeapAlloc(Heap(), HEAP_ZERO_MEMORY, bytes));
}

void free(void* block) {
  if (!block) return;
  // Callers rely on free keeping both error codes: a path's UTF-16 copy is
  // freed between a failed call and GetLastError.
  const int savedErrno = errno;
  const DWORD savedError = ::GetLastError();
  Uncount(block);
  ::HeapFree(Heap(), 0, block);
  ::SetLastError(savedError);
  errno = savedErrno;
}

// realloc(p, 0) frees p and returns null, as the C run-time's does.
void* realloc(void* block, std::size_t size) {
  if (!block) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  const auto before = static_cast<std::int64_t>(::HeapSize(Heap(), 0, block));
  void* moved = ::HeapReAlloc(Heap(), 0, block, size);
  if (!moved) {
    errno = ENOMEM;
    return nullptr;
  }
  inUse.fetch_sub(before, std::memory_order_relaxed);
  return Counted(moved);
}

}  // extern "C"

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new(std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AlignedAlloc(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AlignedAlloc(size, static_cast<std::size_t>(a));
}

void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete(void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  AlignedFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  AlignedFree(block);
}

namespace rtl {

std::int32_t HeapInUse() noexcept {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(inUse.load(std::memory_order_relaxed)));
}

bool HeapCounterExact() noexcept { return true; }

// The process heap keeps small freed blocks for reuse by itself; the large
// ones it hands back at once whatever it is asked, so there is nothing to set.
void KeepHeapWarm(std::int64_t) noexcept {}

}  // namespace rtl

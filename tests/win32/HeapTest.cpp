/*
 * Checks a running count of heap bytes in use against what the C and C++ allocation functions
 * really take and give back. The tests read the count before allocating, while the block lives and
 * after its release, then compare the differences, so whatever was already allocated does not
 * matter. One parameterized test runs the same steps over a table of allocate and release pairs.
 * The separate tests cover exact sizes, alignment, threads, error codes and failed requests.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "Heap.h"

namespace {

// The usable size of a block of the process heap: what the counter counts.
std::int64_t Usable(void* block) {
  // HeapSize reports failure as the largest SIZE_T, which the cast turns into -1.
  return static_cast<std::int64_t>(::HeapSize(::GetProcessHeap(), 0, block));
}

// -O2 may drop an allocation whose block nobody looks at.
void Keep(void* block) { asm volatile("" : : "r"(block) : "memory"); }

struct AllocationCase {
  const char* name;
  std::function<void*()> allocate;
  std::function<void(void*)> release;
  // A lower bound, since a form may take more: String counts the string object as well as its 3000
  // characters.
  std::size_t atLeast;
};

class HeapCounter : public testing::TestWithParam<AllocationCase> {};

// Each form counts the usable bytes of its heap block while it lives, and
// nothing once it is gone.
TEST_P(HeapCounter, CountsABlockWhileItLives) {
  const std::int32_t before = rtl::HeapInUse();
  void* block = GetParam().allocate();
  Keep(block);
  const std::int32_t during = rtl::HeapInUse();
  GetParam().release(block);
  // All three readings are taken before the first assertion, so memory an assertion takes for its
  // message cannot shift them.
  const std::int32_t after = rtl::HeapInUse();
  EXPECT_GE(during - before, static_cast<std::int32_t>(GetParam().atLeast));
  EXPECT_EQ(after, before);
}

// An alignment of 256 is above the default for new, so new and delete pick their aligned
// overloads; sizeof rounds the 1000 bytes up to 1024.
struct alignas(256) Aligned {
  char bytes[1000];
};

INSTANTIATE_TEST_SUITE_P(
    Forms, HeapCounter,
    testing::Values(AllocationCase{"Malloc", [] { return std::malloc(1000); },
                                   [](void* p) { std::free(p); }, 1000},
                    AllocationCase{"Calloc", [] { return std::calloc(10, 100); },
                                   [](void* p) { std::free(p); }, 1000},
                    AllocationCase{"Realloc", [] { return std::realloc(std::malloc(10), 5000); },
                                   [](void* p) { std::free(p); }, 5000},
                    AllocationCase{"New", [] { return static_cast<void*>(new char[1000]); },
                                   [](void* p) { delete[] static_cast<char*>(p); }, 1000},
                    AllocationCase{"NewNothrow", [] { return ::operator new(1000, std::nothrow); },
                                   [](void* p) { ::operator delete(p, std::nothrow); }, 1000},
                    AllocationCase{"NewAligned", [] { return static_cast<void*>(new Aligned); },
                                   [](void* p) { delete static_cast<Aligned*>(p); }, 1000},
                    AllocationCase{"String",
                                   [] { return static_cast<void*>(new std::string(3000, 's')); },
                                   [](void* p) { delete static_cast<std::string*>(p); }, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeapCounter, CountsExactlyTheUsableSize) {
  const std::int32_t before = rtl::HeapInUse();
  void* block = std::malloc(777);
  EXPECT_EQ(rtl::HeapInUse() - before, Usable(block));
  // Growing from 777 to 100000 bytes must drop the old size from the count, or the next difference
  // would be too large by it.
  void* moved = std::realloc(block, 100000);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(rtl::HeapInUse() - before, Usable(moved));
  EXPECT_EQ(std::realloc(moved, 0), nullptr);  // frees it
  EXPECT_EQ(rtl::HeapInUse(), before);
}

TEST(HeapCounter, AlignedNewIsAligned) {
  auto* block = new Aligned;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(Aligned), 0u);
  delete block;
}

TEST(HeapCounter, CountsOtherThreadsToo) {
  std::thread([] {}).join();  // the thread library keeps state from its first thread on
  const std::int32_t before = rtl::HeapInUse();
  void* block = nullptr;
  // The join comes first, so block is set when read here, and this thread frees what another one
  // allocated.
  std::thread([&] { block = std::malloc(64 * 1024); }).join();
  EXPECT_GE(rtl::HeapInUse() - before, 64 * 1024);
  std::free(block);
  EXPECT_EQ(rtl::HeapInUse(), before);
}

TEST(HeapCounter, FreeKeepsBothErrorCodes) {
  void* block = std::malloc(10);
  // Both codes are set after malloc and are non-zero, so a free that clears or replaces either one
  // shows.
  errno = ERANGE;
  ::SetLastError(ERROR_SHARING_VIOLATION);
  std::free(block);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(HeapCounter, AFailedAllocationSaysSo) {
  // With a 32-bit size, 0x7FFFFFFF * 4 wraps to 0xFFFFFFFC; volatile keeps the compiler from
  // working this out beforehand.
  volatile std::size_t count = SIZE_MAX / 2;  // overflows when multiplied by the size
  EXPECT_EQ(std::calloc(count, 4), nullptr);
  EXPECT_THROW(static_cast<void>(::operator new(SIZE_MAX / 2)), std::bad_alloc);
}

}  // namespace

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Heap.h"

namespace {

// The counter's change across allocate, and the usable size of the block it
// returned, released afterwards by release.
struct Step {
  const char* name;
  std::function<void*()> allocate;
  std::function<void(void*)> release;
};

void* volatile keep;  // keeps the optimiser from dropping an unused block

class HeapCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!rtl::HeapCounterExact())
      GTEST_SKIP() << "a sanitizer runtime owns malloc here: the counter is its estimate";
  }
};

}  // namespace

TEST_F(HeapCounterTest, EveryAllocationPathCountsTheBlocksUsableSize) {
  const Step steps[] = {
      {"malloc", [] { return std::malloc(100); }, [](void* p) { std::free(p); }},
      {"malloc 0", [] { return std::malloc(0); }, [](void* p) { std::free(p); }},
      {"calloc", [] { return std::calloc(10, 300); }, [](void* p) { std::free(p); }},
      {"large malloc", [] { return std::malloc(8 << 20); }, [](void* p) { std::free(p); }},
      {"aligned_alloc", [] { return std::aligned_alloc(256, 512); }, [](void* p) { std::free(p); }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         return posix_memalign(&p, 64, 1000) == 0 ? p : nullptr;
       },
       [](void* p) { std::free(p); }},
      {"new[]", [] { return static_cast<void*>(new char[4000]); },
       [](void* p) { delete[] static_cast<char*>(p); }},
      {"aligned new", [] { return ::operator new (300, std::align_val_t{128}); },
       [](void* p) { ::operator delete (p, std::align_val_t{128}); }},
  };
  for (const Step& step : steps) {
    const std::int32_t before = rtl::HeapInUse();
    void* block = step.allocate();
    keep = block;
    ASSERT_NE(block, nullptr) << step.name;
    EXPECT_EQ(rtl::HeapInUse() - before, static_cast<std::int32_t>(malloc_usable_size(block)))
        << step.name;
    step.release(block);
    EXPECT_EQ(rtl::HeapInUse(), before) << step.name;
  }
}

TEST_F(HeapCounterTest, ReallocCountsTheNewBlockOnly) {
  const std::int32_t before = rtl::HeapInUse();
  void* block = std::malloc(64);
  for (std::size_t size :
       {std::size_t{4096}, std::size_t{16}, std::size_t{1} << 20, std::size_t{100}}) {
    block = std::realloc(block, size);
    keep = block;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rtl::HeapInUse() - before, static_cast<std::int32_t>(malloc_usable_size(block)))
        << size;
  }
  block = reallocarray(block, 3, 1000);
  EXPECT_EQ(rtl::HeapInUse() - before, static_cast<std::int32_t>(malloc_usable_size(block)));
  // A request that cannot be met leaves the block, and the count, as they were.
  const std::int32_t kept = rtl::HeapInUse();
  keep = block;  // through the volatile, so the compiler does not count on success
  EXPECT_EQ(std::realloc(keep, std::size_t{1} << 62), nullptr);
  EXPECT_EQ(rtl::HeapInUse(), kept);
  // Reallocating to nothing releases the block.
  keep = std::realloc(block, 0);
  EXPECT_EQ(keep, nullptr);
  EXPECT_EQ(rtl::HeapInUse(), before);
}

void AllocateOnThreads() {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20000; ++i) {
        void* block = std::malloc(static_cast<std::size_t>(16 + (i * 7 + t) % 4000));
        block = std::realloc(block, static_cast<std::size_t>(8 + i % 300));
        keep = block;
        std::free(block);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST_F(HeapCounterTest, ThreadsAllocatingAtOnceLeaveTheCountWhereItWas) {
  // The C library keeps what it allocated for the first threads (their TLS
  // among it) for the next ones; a second round allocates nothing lasting.
  AllocateOnThreads();
  const std::int32_t before = rtl::HeapInUse();
  AllocateOnThreads();
  EXPECT_EQ(rtl::HeapInUse(), before);
}

TEST_F(HeapCounterTest, FreeKeepsErrnoAndIgnoresNull) {
  const std::int32_t before = rtl::HeapInUse();
  void* block = std::malloc(10);
  keep = block;
  errno = 1234;
  std::free(block);
  std::free(nullptr);
  EXPECT_EQ(errno, 1234);
  EXPECT_EQ(rtl::HeapInUse(), before);
}

TEST_F(HeapCounterTest, CountsWhatQtAllocates) {
  const std::int32_t before = rtl::HeapInUse();
  {
    const auto text = std::make_unique<QString>(QString(5000, QLatin1Char('q')));
    keep = const_cast<QChar*>(text->constData());
    EXPECT_GE(rtl::HeapInUse() - before, 10000);
  }
  EXPECT_EQ(rtl::HeapInUse(), before);
}

namespace {

constexpr std::size_t kLargeTail = std::size_t{64} << 20;

// The pages a block of a large tail's size faults in when it is taken,
// written and given back, the second time round: the first may have to
// grow the heap.
long SecondRoundFaults() {
  long faults = 0;
  for (int round = 0; round < 2; ++round) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    auto* block = static_cast<volatile char*>(std::malloc(kLargeTail));
    // Written through a volatile pointer: a store to a block about to be
    // freed may otherwise be left out.
    for (std::size_t at = 0; at < kLargeTail; at += 4096) block[at] = '*';
    keep = const_cast<char*>(block);
    std::free(const_cast<char*>(block));
    ::getrusage(RUSAGE_SELF, &after);
    faults = after.ru_minflt - before.ru_minflt;
  }
  return faults;
}

// Where the kernel backs every large mapping with huge pages, a mapped block
// faults in few pages anyway.
bool HugePagesAlways() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string setting;
  std::getline(file, setting);
  return setting.find("[always]") != std::string::npos;
}

}  // namespace

// With the window's settings a 64-MiB block is mapped and unmapped at every
// read and faults in its 16,384 pages each time; told the tail, the heap
// serves it again from what it kept. In a child, since the settings are the
// whole process's.
TEST_F(HeapCounterTest, ALargeTailIsServedAgainWithoutFaultingItsPagesIn) {
  const struct {
    std::int64_t tail;
    bool warm;
  } cases[] = {{rtl::kWarmTail, false}, {static_cast<std::int64_t>(kLargeTail), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    if (!c.warm && HugePagesAlways()) continue;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rtl::KeepHeapWarm(c.tail);
      const std::int32_t before = rtl::HeapInUse();
      char* held = static_cast<char*>(std::malloc(kLargeTail));
      keep = held;
      // The counter still counts the usable bytes of the block held.
      const bool counted = rtl::HeapInUse() - before >= static_cast<std::int32_t>(kLargeTail);
      std::free(held);
      const long faults = SecondRoundFaults();
      ::_exit(!counted ? 3 : faults < 1000 ? 0 : faults > 16000 ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.warm ? 0 : 1);
  }
}

// The first run of one reader in a process of its own, for the benchmark:
// prints the run's nanoseconds on standard output.
#include <chrono>
#include <cstdio>
#include <exception>

#include "Heap.h"
#include "Work.h"

int main(int argc, char** argv) {
  // Before anything allocates, as the program itself does.
  rtl::KeepHeapWarm();
  const bench::Work reader = argc == 3 ? bench::ReaderNamed(argv[1]) : nullptr;
  if (!reader) {
    std::fprintf(stderr, "usage: %s stream|record|floor DATA_FILE\n", argv[0]);
    return 2;
  }
  try {
    const auto elapsed = reader({argv[2], {}});
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    std::printf("%lld\n", static_cast<long long>(ns));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
}

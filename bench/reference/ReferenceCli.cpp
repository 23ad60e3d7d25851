// What `tailbench --data-file PATH stream` does, and nothing of the command
// line around it: the same read method measured by the same probe, one line
// of result on stdout. Plain C++ on the run-time library, with no options
// to parse, no session, no output formats and no Qt.
#include <cinttypes>
#include <cstdio>
#include <exception>

#include "Heap.h"
#include "HeldCaption.h"
#include "Probe.h"
#include "TailRead.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA-FILE\n", argv[0]);
    return 2;
  }
  rtl::KeepHeapWarm();
  probe::HeldCaption time, heap;
  probe::Probe probe(time, heap, ",");
  if (tailread::StreamTailRead(argv[1], probe) || !probe.Result()) {
    std::fprintf(stderr, "%s: %s: the read failed\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("stream  run 1/1  %s  %s  %" PRId64 " µs\n", time.Text().c_str(), heap.Text().c_str(),
              probe.Result()->elapsedNs / 1000);
  return 0;
}

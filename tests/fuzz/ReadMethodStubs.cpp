// The fuzz target only reads saved outputs. The action table it checks
// action names against also names the read methods, which it never calls:
// these stand in for them, so that the target needs none of the file layer.
#include "TailRead.h"

namespace tailread {

Outcome StreamTailRead(const std::string&, probe::Probe&, const ListSink&, std::int64_t) {
  return {};
}

Outcome RecordTailRead(const std::string&, probe::Probe&, const ListSink&, std::int64_t) {
  return {};
}

}  // namespace tailread

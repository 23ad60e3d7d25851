#include "PageCache.h"

namespace session {

// The command line refuses --cold on Windows before any run; a session asked
// for it all the same gets warm runs, said as such.
std::optional<rtl::Failure> DropFromPageCache(const std::string&) {
  return rtl::Failure{rtl::Reason::NotCold, 0, "the pages are dropped on Linux only"};
}

}  // namespace session

#include "StopWords.h"

#include <csignal>

namespace words {

const char* StopWords(int signal) {
  switch (signal) {
    case SIGINT:
      return "interrupted";
    case SIGTERM:
      return "terminated";
#ifdef SIGHUP  // Windows has no hang-up signal
    case SIGHUP:
      return "hung up";
#endif
  }
  return "stopped";
}

}  // namespace words

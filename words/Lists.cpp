/*
 * Builds the text in one pass, choosing the separator before each item from its index, so a single
 * item gets none.
 */
#include "Lists.h"

namespace words {

std::string Listed(const std::vector<std::string>& items, std::string_view last) {
  std::string listed;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      if (i + 1 == items.size()) {
        listed += ' ';
        listed += last;
        listed += ' ';
      } else {
        listed += ", ";
      }
    }
    listed += items[i];
  }
  return listed;
}

}  // namespace words

#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// The application title by the platform's default rule: the executable's
// file name cut at its first dot, every character after the first in lower
// case, the same in every locale ("tailbench" for TailBench.exe). Both
// windows go by it.
namespace words {

// FileName in UTF-16, as both windows' toolkits hold text; LowerCase takes a
// UTF-16 text and gives it back in lower case, as the platform writes it.
template <class LowerCase>
std::u16string ApplicationTitle(std::u16string_view fileName, const LowerCase& lowerCase) {
  const std::u16string_view name =
      fileName.substr(0, std::min(fileName.find(u'.'), fileName.size()));
  // The first character may take two UTF-16 units.
  const std::size_t first =
      !name.empty() && name.front() >= 0xD800 && name.front() < 0xDC00 ? 2 : 1;
  if (name.size() <= first) return std::u16string(name);
  return std::u16string(name.substr(0, first)) + lowerCase(std::u16string(name.substr(first)));
}

}  // namespace words

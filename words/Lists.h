#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lists of words as people write them.
namespace words {

// Items joined by commas, the last by Last: "a", "a and b", "a, b and c"
// for "and"; "a, b or c" for "or"; empty for none.
std::string Listed(const std::vector<std::string>& items, std::string_view last = "and");

}  // namespace words

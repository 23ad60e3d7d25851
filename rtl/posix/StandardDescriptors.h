#pragma once

#include <string>

namespace rtl {

// Opens each of the standard descriptors 0, 1 and 2 that is closed on
// /dev/null, before anything else can take its number: a display connection
// or a data file that became descriptor 2 would otherwise receive the
// program's warnings. Where /dev/null cannot be opened, a descriptor that
// nothing goes through takes the number. Empty when all three are open;
// otherwise why not.
std::string ReopenClosedStandardDescriptors() noexcept;

}  // namespace rtl

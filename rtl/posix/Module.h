#pragma once

#include <string>

namespace rtl {

// The address of Symbol in the module Name ("tailbench-window", "tailbench-plot"):
// the file Name.so beside the executable first, else in the folder the build or the
// installation put it (a compile-time definition). Throws an exception whose message
// names the file(s) tried and the loader's reason.
void* LoadModuleSymbol(const std::string& name, const char* symbol);

}  // namespace rtl

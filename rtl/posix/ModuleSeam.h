#pragma once

#include <string>
#include <vector>

namespace rtl {

// A folder a module is looked for in, and whether it must pass the checks of
// a trusted place before a module there is loaded.
struct ModuleFolder {
  std::string path;
  bool checked;
};

// LoadModuleSymbol over the given folders, in order; Notes says what was
// already found wanting, for the message when no module can be loaded.
void* LoadModuleSymbolFrom(const std::vector<ModuleFolder>& folders, std::string notes,
                           const std::string& name, const char* symbol);

}  // namespace rtl

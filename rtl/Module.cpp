#include "Module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "SysUtils.h"

namespace rtl {
namespace {

// The folders a module is looked for in, in order. The build's folder comes
// before the installed ones so that a copy of a freshly built program never
// picks up an older installed module; an installed program skips it, so that
// a build tree on the same machine cannot lend it a module of another build.
std::vector<std::string> Folders(std::string& notes) {
  std::vector<std::string> folders;
  bool installed = false;
  try {
    const std::string executable = ParamStr0();
    folders.push_back(std::filesystem::path(executable).parent_path().string());
    installed = InstalledCopy(executable);
  } catch (const std::exception& e) {
    notes += "the executable's folder is unknown (" + std::string(e.what()) + "); ";
  }
  for (const char* folder :
       {TAILBENCH_BUILD_MODULE_DIR, TAILBENCH_MODULE_DIR, TAILBENCH_PACKAGED_MODULE_DIR}) {
    if (installed && folder == std::string_view(TAILBENCH_BUILD_MODULE_DIR)) continue;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.emplace_back(folder);
  }
  return folders;
}

std::string LoaderError() {
  const char* reason = ::dlerror();
  return reason ? reason : "unknown reason";
}

// A module once opened stays for the life of the process: the window's
// objects and Qt's plugins it loaded may be in use until exit.
void* OpenModule(const std::string& file, const char* symbol) {
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("cannot load " + file + ": " + LoaderError());
  ::dlerror();
  void* address = ::dlsym(handle, symbol);
  if (!address) throw std::runtime_error("cannot load " + file + ": " + LoaderError());
  return address;
}

}  // namespace

void* LoadModuleSymbol(const std::string& name, const char* symbol) {
  std::string notes;
  for (const std::string& folder : Folders(notes)) {
    const std::string file = folder + "/" + name + ".so";
    struct stat status {};
    // A file that is there is the one meant: when it fails to load, that is
    // said, and no other copy is tried in its place.
    if (::stat(file.c_str(), &status) == 0) return OpenModule(file, symbol);
    notes += file + ": " + std::strerror(errno) + "; ";
  }
  notes.erase(notes.size() - 2);
  throw std::runtime_error("cannot find the module " + name + ".so: " + notes);
}

}  // namespace rtl

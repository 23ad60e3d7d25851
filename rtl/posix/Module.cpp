#include "Module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "ModuleSeam.h"
#include "SysUtils.h"
#include "TrustedPath.h"

namespace rtl {
namespace {

// The folders a module is looked for in, in order, and whether each must
// pass the checks of a trusted place. The executable's own folder needs none:
// whoever may change what is there may change the executable itself. The
// folders compiled in are trusted only while nobody else may change them: a
// lone copy of a build must not load another user's modules. The build's
// folder comes before the installed ones so that a copy of a freshly built
// program never picks up an older installed module; an installed program
// skips it, so that a build tree on the same machine cannot lend it a module
// of another build.
std::vector<ModuleFolder> Folders(std::string& notes) {
  std::vector<ModuleFolder> folders;
  bool installed = false;
  try {
    const std::string executable = ParamStr0();
    folders.push_back({std::filesystem::path(executable).parent_path().string(), false});
    installed = InstalledCopy(executable);
  } catch (const std::exception& e) {
    notes += "the executable's folder is unknown (" + std::string(e.what()) + "); ";
  }
  for (const char* folder :
       {TAILBENCH_BUILD_MODULE_DIR, TAILBENCH_MODULE_DIR, TAILBENCH_PACKAGED_MODULE_DIR}) {
    if (installed && folder == std::string_view(TAILBENCH_BUILD_MODULE_DIR)) continue;
    const auto same = [&](const ModuleFolder& f) { return f.path == folder; };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back({folder, true});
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

void* LoadModuleSymbolFrom(const std::vector<ModuleFolder>& folders, std::string notes,
                           const std::string& name, const char* symbol) {
  for (const ModuleFolder& folder : folders) {
    const std::string file = folder.path + "/" + name + ".so";
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
      notes += file + ": " + std::strerror(errno) + "; ";
      continue;
    }
    if (folder.checked) {
      try {
        CheckTrustedFile(file, FileUse::Code, false);
      } catch (const Exception& refused) {
        notes += file + ": not loaded, " + refused.what() + "; ";
        continue;
      }
    }
    // A file that is there and may be used is the one meant: when it fails
    // to load, that is said, and no other copy is tried in its place.
    return OpenModule(file, symbol);
  }
  notes.erase(notes.size() - 2);
  throw std::runtime_error("cannot find the module " + name + ".so: " + notes);
}

void* LoadModuleSymbol(const std::string& name, const char* symbol) {
  std::string notes;
  const std::vector<ModuleFolder> folders = Folders(notes);
  return LoadModuleSymbolFrom(folders, std::move(notes), name, symbol);
}

}  // namespace rtl

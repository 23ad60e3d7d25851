/*
 * Collects facts about the running machine from uname, sysconf and the kernel's /proc files. Each
 * fact is gathered on its own, so one that cannot be had stays unset without stopping the rest.
 * The folder passed in decides which mount the file system and device are taken from.
 */
#include "Machine.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "InputFile.h"
#include "MachineSeam.h"
#include "Sys.h"

namespace rtl {
namespace {

// A file of the kernel's, whole; empty when it cannot be read. These are a
// few kilobytes at most; the cap keeps a strange one from filling memory.
std::string KernelFile(const char* path) {
  InputFile file(path);
  if (file.OpenError() != 0 || file.Folder()) return {};
  std::string text;
  char buffer[4096];
  // The cap is tested before each read, so the text can pass 4194304 bytes, but by less than one
  // 4096-byte buffer.
  while (text.size() < (1u << 22)) {
    const InputRead got = file.Read(buffer, sizeof buffer);
    if (got.size == 0) break;
    text.append(buffer, got.size);
  }
  return text;
}

std::optional<std::int64_t> Positive(long value) {
  if (value <= 0) return std::nullopt;
  return value;
}

std::optional<std::string> Named(const char* text) {
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}

}  // namespace

MachineFacts GatherMachineFacts(const std::string& folder) {
  MachineFacts facts;
  if (utsname names{}; ::uname(&names) == 0) {
    facts.host = Named(names.nodename);
    facts.system = Named(names.sysname);
    facts.kernel = Named(names.release);
    facts.architecture = Named(names.machine);
  }
  facts.cpuModel = CpuModelOf(KernelFile("/proc/cpuinfo"));
  facts.cpus = Positive(::sysconf(_SC_NPROCESSORS_ONLN));
  const auto pageSize = Positive(::sysconf(_SC_PAGESIZE));
  const auto pages = Positive(::sysconf(_SC_PHYS_PAGES));
  facts.pageSize = pageSize;
  // Dividing first keeps the product from overflowing; 4194304 pages of 4096 bytes give
  // 17179869184.
  if (pageSize && pages && *pages <= INT64_MAX / *pageSize) facts.memoryBytes = *pages * *pageSize;
  struct stat status {};
  if (sys::Stat(folder.c_str(), &status) == 0) {
    // The mount is matched by the folder's device number, so its path need not be compared with
    // mount points.
    if (const auto mount = MountOfDevice(KernelFile("/proc/self/mountinfo"), major(status.st_dev),
                                         minor(status.st_dev))) {
      facts.fileSystem = mount->type;
      if (!mount->source.empty() && mount->source != "none") facts.device = mount->source;
    }
  }
  return facts;
}

}  // namespace rtl

/*
 * Gathers what Windows tells of the machine, and of the volume a folder lies on, into one
 * MachineFacts. Each helper asks one system interface and gives nullopt, or leaves its facts
 * alone, when the call fails, so one failed question costs only its own fact. Names come from the
 * system as UTF-16 and are stored as UTF-8.
 */
#include "Machine.h"

#include <windows.h>

#include <string>

#include "Wide.h"

namespace rtl {
namespace {

std::optional<std::string> Host() {
  wchar_t name[256];
  DWORD size = sizeof name / sizeof name[0];
  // On success size becomes the length without the closing null, which is what the view below
  // needs.
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return std::nullopt;
  return Utf8(std::wstring_view(name, size));
}

// GetVersionEx answers what the program's manifest allows it to know;
// RtlGetVersion answers what the system is.
std::optional<std::string> Kernel() {
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return std::nullopt;
  const auto get = reinterpret_cast<GetVersion>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // RtlGetVersion returns a status, where 0 is success, and wants the structure's size filled in
  // beforehand.
  if (!get || get(&version) != 0) return std::nullopt;
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
         "." + std::to_string(version.dwBuildNumber);
}

std::optional<std::string> Architecture(WORD architecture) {
  switch (architecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return "x86_64";
    case PROCESSOR_ARCHITECTURE_ARM64:
      return "aarch64";
    case PROCESSOR_ARCHITECTURE_INTEL:
      return "x86";
    case PROCESSOR_ARCHITECTURE_ARM:
      return "arm";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> CpuModel() {
  wchar_t name[256];
  // In bytes here, unlike the count of characters that Host passes.
  DWORD size = sizeof name;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring_view model(name);
  // Some processors pad their names with blanks.
  while (!model.empty() && model.front() == L' ') model.remove_prefix(1);
  while (!model.empty() && model.back() == L' ') model.remove_suffix(1);
  if (model.empty()) return std::nullopt;
  return Utf8(model);
}

void FileSystemOf(const std::string& folder, MachineFacts& facts) {
  std::wstring path;
  try {
    // A folder that is not UTF-8 raises here; both volume facts then stay unset and the other
    // facts are kept.
    path = Utf16(folder);
  } catch (...) {
    return;
  }
  wchar_t root[MAX_PATH + 1];
  if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return;
  wchar_t type[MAX_PATH + 1];
  if (::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, type, MAX_PATH + 1) &&
      type[0] != L'\0')
    facts.fileSystem = Utf8(type);
  // Set even when the volume would not name its file system.
  facts.device = Utf8(root);
}

}  // namespace

MachineFacts GatherMachineFacts(const std::string& folder) {
  MachineFacts facts;
  facts.host = Host();
  facts.system = "Windows";
  facts.kernel = Kernel();
  // The native call reports the real processor even to a 32-bit program on a 64-bit system.
  SYSTEM_INFO system{};
  ::GetNativeSystemInfo(&system);
  facts.architecture = Architecture(system.wProcessorArchitecture);
  if (system.dwNumberOfProcessors > 0) facts.cpus = system.dwNumberOfProcessors;
  if (system.dwPageSize > 0) facts.pageSize = system.dwPageSize;
  facts.cpuModel = CpuModel();
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  // The upper bound keeps the cast to a signed count from turning negative.
  if (::GlobalMemoryStatusEx(&memory) && memory.ullTotalPhys > 0 &&
      memory.ullTotalPhys <= static_cast<DWORDLONG>(INT64_MAX))
    facts.memoryBytes = static_cast<std::int64_t>(memory.ullTotalPhys);
  FileSystemOf(folder, facts);
  return facts;
}

}  // namespace rtl

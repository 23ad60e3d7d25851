/*
 * Maps a read-only view of part of a file from any offset, though Windows takes only multiples of
 * its allocation granularity. The view begins at the multiple below; start_ points at the byte
 * asked for, base_ at what must be unmapped.
 */
#include "Mapping.h"

#include <windows.h>

#include "Exceptions.h"

namespace rtl {
namespace {

// Closes the mapping object once the view holds it.
struct Section {
  HANDLE handle;
  ~Section() {
    if (handle) ::CloseHandle(handle);
  }
};

}  // namespace

Mapping::Mapping(const FileHandle& file, std::int64_t offset, std::size_t length)
    : length_(length) {
  // MapViewOfFile takes 0 as the whole rest.
  if (length == 0) return;
  SYSTEM_INFO system;
  ::GetSystemInfo(&system);
  // With a granularity of 65536, offset 70000 gives skip 4464 and from 65536.
  const std::int64_t skip = offset % system.dwAllocationGranularity;
  const auto from = static_cast<std::uint64_t>(offset - skip);
  mapped_ = length + static_cast<std::size_t>(skip);
  const Section section{::CreateFileMappingW(file.handle_, nullptr, PAGE_READONLY, 0, 0, nullptr)};
  if (!section.handle) throw EInOutError(static_cast<int>(::GetLastError()));
  void* address = ::MapViewOfFile(section.handle, FILE_MAP_READ, static_cast<DWORD>(from >> 32),
                                  static_cast<DWORD>(from), mapped_);
  if (!address) throw EInOutError(static_cast<int>(::GetLastError()));
  base_ = address;
  start_ = static_cast<const char*>(address) + skip;
}

Mapping::~Mapping() {
  if (base_) ::UnmapViewOfFile(base_);
}

}  // namespace rtl

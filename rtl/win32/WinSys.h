#pragma once

#include <windows.h>

#include <cstdint>

// Every Win32 call the run-time library makes on a file goes through here, so
// that tests can make any one of them fail, or come up short, on purpose
// (SysFault.h). Each reports failure as the call it wraps does, the code
// left for GetLastError.
namespace rtl::sys {

HANDLE Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition);
BOOL Read(HANDLE file, void* buffer, DWORD count, DWORD* got);
BOOL Write(HANDLE file, const void* buffer, DWORD count, DWORD* done);
BOOL Seek(HANDLE file, std::int64_t distance, std::int64_t* position, DWORD method);
BOOL Size(HANDLE file, std::int64_t* size);
HANDLE FindFirst(const wchar_t* path, WIN32_FIND_DATAW* data);
DWORD Attributes(const wchar_t* path);
// Returns the length copied, as GetModuleFileNameW does.
DWORD ModuleFileName(wchar_t* buffer, DWORD size);
// The handle is released even when the call reports an error.
BOOL Close(HANDLE handle);

}  // namespace rtl::sys

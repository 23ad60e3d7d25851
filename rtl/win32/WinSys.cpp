/*
 * Passes file calls on to Win32, first asking the fault judge whether the call is to fail. An
 * injected failure returns the value the real call uses for failure and sets the last error, so
 * callers handle both alike.
 */
#include "WinSys.h"

#include "SysFaultJudge.h"

namespace rtl::sys {
namespace {

// The verdict on a call, the fault's code left for GetLastError when it fails.
Verdict Judged(Call call) {
  // With no fault armed, Judge is not consulted.
  if (!Armed()) return Verdict::Run;
  const Verdict verdict = Judge(call);
  if (verdict == Verdict::Fail) ::SetLastError(Hit().error);
  return verdict;
}

// The same for a Read or Write of count bytes, cut short as the fault says.
Verdict JudgedTransfer(Call call, DWORD& count) {
  const Verdict verdict = JudgeTransfer(call, count);
  if (verdict == Verdict::Fail) ::SetLastError(Hit().error);
  return verdict;
}

}  // namespace

HANDLE Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
  if (Judged(Call::Create) == Verdict::Fail) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The judge may lower count, which is this function's own copy: the caller learns of a short read
// from got alone. An injected failure leaves got as it was.
BOOL Read(HANDLE file, void* buffer, DWORD count, DWORD* got) {
  if (JudgedTransfer(Call::Read, count) == Verdict::Fail) return FALSE;
  return ::ReadFile(file, buffer, count, got, nullptr);
}

BOOL Write(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
  if (JudgedTransfer(Call::Write, count) == Verdict::Fail) return FALSE;
  return ::WriteFile(file, buffer, count, done, nullptr);
}

// On failure position keeps its old value, so a caller must look at the result before using it.
BOOL Seek(HANDLE file, std::int64_t distance, std::int64_t* position, DWORD method) {
  if (Judged(Call::Seek) == Verdict::Fail) return FALSE;
  LARGE_INTEGER to, now;
  to.QuadPart = distance;
  if (!::SetFilePointerEx(file, to, &now, method)) return FALSE;
  *position = now.QuadPart;
  return TRUE;
}

BOOL Size(HANDLE file, std::int64_t* size) {
  if (Judged(Call::Size) == Verdict::Fail) return FALSE;
  LARGE_INTEGER bytes;
  if (!::GetFileSizeEx(file, &bytes)) return FALSE;
  *size = bytes.QuadPart;
  return TRUE;
}

HANDLE FindFirst(const wchar_t* path, WIN32_FIND_DATAW* data) {
  if (Judged(Call::FindFirst) == Verdict::Fail) return INVALID_HANDLE_VALUE;
  return ::FindFirstFileW(path, data);
}

DWORD Attributes(const wchar_t* path) {
  if (Judged(Call::Attributes) == Verdict::Fail) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(path);
}

DWORD ModuleFileName(wchar_t* buffer, DWORD size) {
  // GetModuleFileNameW reports failure as 0, since a real path has at least one unit.
  if (Judged(Call::ModuleFileName) == Verdict::Fail) return 0;
  return ::GetModuleFileNameW(nullptr, buffer, size);
}

BOOL Close(HANDLE handle) {
  if (Judged(Call::Close) == Verdict::Fail) {
    // The handle is closed even for an injected failure, or the test would leak it. The fault's
    // code is kept aside because CloseHandle may overwrite the last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
    return FALSE;
  }
  return ::CloseHandle(handle);
}

}  // namespace rtl::sys

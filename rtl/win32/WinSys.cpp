#include "WinSys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "WinSysFault.h"

namespace rtl::sys {
namespace {

constexpr std::size_t kCalls = static_cast<std::size_t>(Call::Close) + 1;

// Faults are armed, and the actions they hit run, on the test's own thread;
// the flag is atomic only so that other threads' calls read it cleanly.
std::atomic<bool> armed{false};
std::vector<Fault> faults;
const Fault* hit = nullptr;  // the fault that the call being judged meets
std::array<int, kCalls> counts{};

enum class Verdict { Run, Fail, Shorten };

Verdict Judge(Call call) {
  if (!armed.load(std::memory_order_relaxed)) return Verdict::Run;
  const int n = ++counts[static_cast<std::size_t>(call)];
  const auto meets = [&](const Fault& f) { return f.call == call && f.nth == n; };
  const auto found = std::find_if(faults.begin(), faults.end(), meets);
  if (found == faults.end()) return Verdict::Run;
  hit = &*found;
  if (hit->before) hit->before();
  if (hit->shortTo >= 0) return Verdict::Shorten;
  if (hit->error == 0) return Verdict::Run;
  ::SetLastError(hit->error);
  return Verdict::Fail;
}

// The verdict on a Read or Write of count bytes; a shortened one moves at
// most the fault's shortTo bytes, and count is cut to that.
Verdict JudgeTransfer(Call call, DWORD& count) {
  const Verdict verdict = Judge(call);
  if (verdict == Verdict::Shorten) count = std::min(count, static_cast<DWORD>(hit->shortTo));
  return verdict;
}

}  // namespace

HANDLE Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
  if (Judge(Call::Create) == Verdict::Fail) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL Read(HANDLE file, void* buffer, DWORD count, DWORD* got) {
  if (JudgeTransfer(Call::Read, count) == Verdict::Fail) return FALSE;
  return ::ReadFile(file, buffer, count, got, nullptr);
}

BOOL Write(HANDLE file, const void* buffer, DWORD count, DWORD* done) {
  if (JudgeTransfer(Call::Write, count) == Verdict::Fail) return FALSE;
  return ::WriteFile(file, buffer, count, done, nullptr);
}

BOOL Seek(HANDLE file, std::int64_t distance, std::int64_t* position, DWORD method) {
  if (Judge(Call::Seek) == Verdict::Fail) return FALSE;
  LARGE_INTEGER to, now;
  to.QuadPart = distance;
  if (!::SetFilePointerEx(file, to, &now, method)) return FALSE;
  *position = now.QuadPart;
  return TRUE;
}

BOOL Size(HANDLE file, std::int64_t* size) {
  if (Judge(Call::Size) == Verdict::Fail) return FALSE;
  LARGE_INTEGER bytes;
  if (!::GetFileSizeEx(file, &bytes)) return FALSE;
  *size = bytes.QuadPart;
  return TRUE;
}

HANDLE FindFirst(const wchar_t* path, WIN32_FIND_DATAW* data) {
  if (Judge(Call::FindFirst) == Verdict::Fail) return INVALID_HANDLE_VALUE;
  return ::FindFirstFileW(path, data);
}

DWORD Attributes(const wchar_t* path) {
  if (Judge(Call::Attributes) == Verdict::Fail) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(path);
}

DWORD ModuleFileName(wchar_t* buffer, DWORD size) {
  if (Judge(Call::ModuleFileName) == Verdict::Fail) return 0;
  return ::GetModuleFileNameW(nullptr, buffer, size);
}

BOOL Close(HANDLE handle) {
  if (Judge(Call::Close) == Verdict::Fail) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
    return FALSE;
  }
  return ::CloseHandle(handle);
}

void Inject(const Fault& fault) { Inject(std::vector<Fault>{fault}); }

void Inject(std::vector<Fault> all) {
  faults = std::move(all);
  hit = nullptr;
  counts = {};
  armed.store(true, std::memory_order_relaxed);
}

void ClearFault() {
  armed.store(false, std::memory_order_relaxed);
  faults.clear();
  hit = nullptr;
  counts = {};
}

int CallsSince(Call call) { return counts[static_cast<std::size_t>(call)]; }

}  // namespace rtl::sys

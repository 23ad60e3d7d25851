/*
 * Reads the user's number separators, copies text to the clipboard and loads the program's icon.
 * Separators and icon have substitutes for when the system gives none, while a failed clipboard
 * step raises an error. Two guards undo a copy that stops halfway.
 */
#include "Desktop.h"

#include <cstring>
#include <memory>
#include <string>

#include "OSError.h"
#include "Wide.h"

namespace {

// The id of the program's icon among its resources.
constexpr WORD kIconId = 1;

std::string LocaleText(LCTYPE what, const wchar_t* otherwise) {
  wchar_t text[8];
  // Zero also means that the text and its terminator did not fit in the buffer.
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, 8) == 0) return rtl::Utf8(otherwise);
  return rtl::Utf8(text);
}

[[noreturn]] void RaiseClipboardError(const char* step) {
  rtl::RaiseLastOSError(std::string("Cannot copy to the clipboard: ") + step + " failed");
}

// The clipboard opened for as long as the guard lives.
class OpenClipboardGuard {
 public:
  explicit OpenClipboardGuard(HWND owner) {
    if (!::OpenClipboard(owner)) RaiseClipboardError("OpenClipboard");
  }
  ~OpenClipboardGuard() { ::CloseClipboard(); }
  OpenClipboardGuard(const OpenClipboardGuard&) = delete;
  OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
};

struct GlobalFreer {
  void operator()(void* block) const noexcept { ::GlobalFree(block); }
};

}  // namespace

report::Numbers UserNumbers() {
  return {LocaleText(LOCALE_STHOUSAND, L","), LocaleText(LOCALE_SDECIMAL, L".")};
}

// The block is the system's (GlobalAlloc), not the counted heap's, and the
// clipboard owns it once SetClipboardData takes it.
void CopyToClipboard(HWND owner, std::string_view text) {
  const std::wstring wide = rtl::Utf16(text);
  // CF_UNICODETEXT needs the terminating null: "abc" takes (3 + 1) * 2 = 8 bytes.
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  std::unique_ptr<void, GlobalFreer> block(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!block) RaiseClipboardError("GlobalAlloc");
  void* at = ::GlobalLock(block.get());
  if (!at) RaiseClipboardError("GlobalLock");
  std::memcpy(at, wide.c_str(), bytes);
  ::GlobalUnlock(block.get());
  // Opened only when the block is filled, so a failure up to here leaves the clipboard's old
  // content alone. Declared after block, the guard closes the clipboard before block is freed.
  const OpenClipboardGuard open(owner);
  if (!::EmptyClipboard()) RaiseClipboardError("EmptyClipboard");
  if (!::SetClipboardData(CF_UNICODETEXT, block.get())) RaiseClipboardError("SetClipboardData");
  // The system owns the memory now, and freeing it here would pull it from under the clipboard.
  block.release();
}

HICON ProgramIcon(int size) {
  const HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId),
                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED);
  // Both icons are shared ones, so callers must not destroy them.
  return icon ? static_cast<HICON>(icon) : ::LoadIconW(nullptr, IDI_APPLICATION);
}

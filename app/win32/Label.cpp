/*
 * Implements a label as a child window that stores, measures and paints its own caption. The
 * constructor hands the object to Procedure through WM_NCCREATE and then sets the first caption;
 * until that exists, messages get default handling. A new caption or font goes through AutoSize
 * and then a repaint, so the window's size follows its text.
 */
#include "Label.h"

#include <algorithm>

#include "Gdi.h"
#include "OSError.h"
#include "Wide.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"TLabel";

}  // namespace

// The font is borrowed: the label never deletes it, so the caller keeps it alive until Place
// supplies another or the label is gone.
TLabel::TLabel(HWND parent, int x, int y, HFONT font, std::wstring_view caption) : font_(font) {
  RegisterWindowClass(
      {kClassName, &TLabel::Procedure, false, true, "Cannot register the label class"});
  window_ = ::CreateWindowExW(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE, x, y, 0, 0, parent,
                              nullptr, ::GetModuleHandleW(nullptr), this);
  if (!window_) rtl::RaiseLastOSError("Cannot create a label");
  SetCaption(caption);
}

void TLabel::Place(int x, int y, HFONT font) {
  font_ = font;
  ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  AutoSize();
  ::InvalidateRect(window_, nullptr, TRUE);
}

TLabel::~TLabel() {
  if (window_) ::DestroyWindow(window_);
}

void TLabel::SetText(std::string_view caption) { SetCaption(rtl::Utf16(caption)); }

std::string TLabel::Text() const { return rtl::Utf8(Caption()); }

// A new block for every caption, however short: the original's strings
// live on the heap whatever their length, and so the figure counts them.
void TLabel::SetCaption(std::wstring_view caption) {
  auto text = std::make_unique_for_overwrite<wchar_t[]>(caption.size() + 1);
  std::copy(caption.begin(), caption.end(), text.get());
  text[caption.size()] = L'\0';
  // The old block is freed only here, after the copy, so caption may be a view of the label's
  // current text.
  text_ = std::move(text);
  length_ = caption.size();
  AutoSize();
  ::InvalidateRect(window_, nullptr, TRUE);
}

// An empty caption gives zero width but keeps the font's height.
void TLabel::AutoSize() {
  const WindowDC dc(window_);
  const Selected font(dc.get(), font_);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc.get(), text_.get(), static_cast<int>(length_), &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc.get(), &metrics);
  ::SetWindowPos(window_, nullptr, 0, 0, extent.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  {
    // This guard's scope ends before EndPaint, so the previous font is back before the context is
    // released.
    const Selected font(dc, font_);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::TextOutW(dc, 0, 0, text_.get(), static_cast<int>(length_));
  }
  ::EndPaint(window_, &paint);
}

LRESULT CALLBACK TLabel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* label = reinterpret_cast<TLabel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!label || !label->text_) return ::DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      label->Paint();
      return 0;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(label->length_);
    case WM_GETTEXT: {
      if (wParam == 0) return 0;
      // wParam counts the terminator: with room for 4, a caption of 9 characters yields 3 and a
      // null.
      const std::size_t copied = std::min(label->length_, static_cast<std::size_t>(wParam) - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      std::copy_n(label->text_.get(), copied, out);
      out[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_NCDESTROY:
      // Windows also destroys a child along with its parent; clearing the handle keeps the
      // destructor from destroying it again.
      label->window_ = nullptr;
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Probe.h"

// A text label of the form. It holds its caption in a block of the
// program's own heap, as the original's labels do, so that the heap figure
// counts a caption's every change; it draws the caption itself and sizes
// itself to it. WM_GETTEXT reads the caption, as from any control.
class TLabel final : public probe::Caption {
 public:
  TLabel(HWND parent, int x, int y, HFONT font, std::wstring_view caption);
  ~TLabel();
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  // caption: UTF-8.
  void SetText(std::string_view caption) override;
  std::string Text() const override;
  void SetCaption(std::wstring_view caption);
  // Moves the label to X, Y and draws it in Font from now on, sized anew.
  void Place(int x, int y, HFONT font);
  std::wstring_view Caption() const noexcept { return {text_.get(), length_}; }
  HWND Handle() const noexcept { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void AutoSize();

  HWND window_ = nullptr;
  HFONT font_;
  std::unique_ptr<wchar_t[]> text_;
  std::size_t length_ = 0;
};

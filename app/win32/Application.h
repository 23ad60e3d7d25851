#pragma once

#include <windows.h>

// The application's own window, as the original platform keeps one: it has
// no size, so it is never seen itself, but it gives the taskbar button its
// label, the application title, and its icon, and owns the main form, whose
// own caption stays "Form1". The taskbar's minimize, restore and close reach
// the form through it.
class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HWND Handle() const noexcept { return window_; }
  // Form: the main form, which this window stands for on the taskbar; shown
  // with it.
  void ShowFor(HWND form);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HWND mainForm_ = nullptr;
};

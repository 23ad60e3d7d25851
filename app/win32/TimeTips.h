#pragma once

#include <windows.h>

#include <string_view>

// The tooltips of the time labels: the run's time in microseconds, finer
// than the label's milliseconds. A tooltip control of the system's.
class TimeTips {
 public:
  explicit TimeTips(HWND form);
  ~TimeTips();
  TimeTips(const TimeTips&) = delete;
  TimeTips& operator=(const TimeTips&) = delete;

  // Gives Label a tooltip, empty at first (an empty one never shows).
  void Add(HWND label);
  // Text: UTF-8; empty hides the tooltip.
  void Set(HWND label, std::string_view text);
  HWND Handle() const noexcept { return tips_; }

 private:
  HWND form_;
  HWND tips_ = nullptr;
};

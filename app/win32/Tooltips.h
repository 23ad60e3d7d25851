#pragma once

#include <windows.h>

#include <string_view>

// The form's tooltips, in one tooltip control of the system's: the buttons
// name the data file they work on; the time labels give the run's time in
// microseconds, finer than the label's milliseconds.
class Tooltips {
 public:
  explicit Tooltips(HWND form);
  ~Tooltips();
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  // Gives Control a tooltip of Text (UTF-8); an empty one never shows.
  void Add(HWND control, std::string_view text = {});
  // Text: UTF-8; empty hides the tooltip.
  void Set(HWND control, std::string_view text);
  HWND Handle() const noexcept { return tips_; }

 private:
  HWND form_;
  HWND tips_ = nullptr;
};

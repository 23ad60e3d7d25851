#pragma once

#include <windows.h>

#include <string>

#include "Failure.h"

// The application title: the executable's file name cut at its first dot,
// every character after the first in lower case ("tailbench" for
// TailBench.exe). The message boxes carry it.
std::wstring ApplicationTitle();

// The standard exception report: a modal box with the stop icon and one OK
// button, titled with the application title, showing the failure's message
// with a full stop appended when its last character sorts after the full stop.
void ShowFailure(HWND owner, const rtl::Failure& failure);
// The same for the exception being handled; call it only inside a catch block.
void ShowCaught(HWND owner) noexcept;

// Runs action and reports any exception that leaves it: none passes on into
// the window procedure.
template <class Action>
void RunReported(HWND owner, Action&& action) noexcept {
  try {
    action();
  } catch (...) {
    ShowCaught(owner);
  }
}

#pragma once

#include <windows.h>

// The window classes the program registers: the hidden application window,
// the form and its labels.

struct WindowClass {
  const wchar_t* name;
  WNDPROC procedure;
  bool icon;             // the program's icon, large and small
  bool buttonFaceBrush;  // painted with the dialog colour, as a form and a label are
  const char* doing;     // what a failure says it could not do
};

// Registers Class the first time it is asked for; later calls find it there.
// A registration that fails raises rtl::Exception with the system's words,
// and the next call tries again.
void RegisterWindowClass(const WindowClass& windowClass);

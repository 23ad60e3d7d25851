#pragma once

#include <windows.h>

#include <string_view>

#include "Words.h"

// What the form takes from the desktop it runs on, and gives it.

// The user's locale's separators, which the figures are grouped with.
report::Numbers UserNumbers();

// Puts Text (UTF-8) on the clipboard as Unicode text, owned by Owner.
// Raises rtl::Exception naming the step that failed, with the system's words.
void CopyToClipboard(HWND owner, std::string_view text);

// The program's icon at Size pixels, from its resources; the system's
// generic one where the module has none (a test program).
HICON ProgramIcon(int size);

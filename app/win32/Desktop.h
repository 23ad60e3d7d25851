#pragma once

#include <windows.h>

#include <string_view>

#include "Words.h"

// What the form takes from the desktop it runs on, and gives it.

// The user's locale's separators, which the figures are grouped with.
report::Numbers UserNumbers();

// Puts Text (UTF-8) on the clipboard as Unicode text, owned by Owner.
// Raises std::runtime_error naming the step that failed and the system's code.
void CopyToClipboard(HWND owner, std::string_view text);

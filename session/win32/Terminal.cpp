#include "Terminal.h"

#include <windows.h>

#include <string>

#include "Wide.h"

namespace session {
namespace {

// A console answers GetConsoleMode; a file, a pipe or NUL does not.
bool IsConsole(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  DWORD mode;
  return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, &mode);
}

HANDLE ErrorConsole() { return ::GetStdHandle(STD_ERROR_HANDLE); }

// Blanks the cursor's row and puts the cursor at its start, through the
// console's own calls: a console need not read escape sequences.
bool ClearRow(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return false;
  const COORD start{0, info.dwCursorPosition.Y};
  DWORD written;
  ::FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X), start, &written);
  ::FillConsoleOutputAttribute(console, info.wAttributes, static_cast<DWORD>(info.dwSize.X), start,
                               &written);
  return ::SetConsoleCursorPosition(console, start) != 0;
}

}  // namespace

bool OutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

// One column short of the width: a line that fills the row moves the cursor
// to the next, and the row could no longer be cleared.
std::size_t ErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(ErrorConsole(), &info) && info.dwSize.X > 1)
    return static_cast<std::size_t>(info.dwSize.X - 1);
  return 79;
}

void DrawErrorLine(std::string_view line) {
  const HANDLE console = ErrorConsole();
  if (!ClearRow(console)) return;
  try {
    const std::wstring text = rtl::Utf16(line);
    DWORD written;
    ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  } catch (...) {
    // A line that cannot be drawn is no failure.
  }
}

void EraseErrorLine() { ClearRow(ErrorConsole()); }

}  // namespace session

#pragma once

#include <cstddef>
#include <string_view>

// The terminal the command line may be writing to: what the session asks of
// it, on either system.
namespace session {

// True when standard output, or standard error, is a terminal (on Windows a
// console: the NUL device is a character device too, and is none).
bool OutputIsTerminal();
bool ErrorIsTerminal();

// The columns a line on standard error's terminal may take without wrapping.
std::size_t ErrorColumns();

// Replaces the line the cursor is on in standard error's terminal by Line,
// the cursor left at its end. A line that cannot be drawn is no failure.
void DrawErrorLine(std::string_view line);
// Clears that line, the cursor left at its start.
void EraseErrorLine();

}  // namespace session

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text for machine-readable output, written by hand: a QJsonDocument a line
// costs more than the run it describes.
namespace report {

// Bytes as valid UTF-8: every byte that is not part of a well-formed UTF-8
// sequence is shown as the four characters \xHH, so that a path that is no
// UTF-8 keeps its bytes readable instead of becoming U+FFFD.
std::string ShownText(std::string_view bytes);

// Bytes as a terminal or a message box may show them: ShownText, with every
// control character written as \xHH for each of its bytes too (C0, DEL, and
// C1 in its UTF-8 form), so that no text from a file or a path can move the
// cursor, set the terminal's title or start a line of its own.
std::string TerminalText(std::string_view bytes);

// Appends the JSON string of ShownText(Bytes), quoted.
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends a CSV field of ShownText(Bytes), quoted where it holds a comma, a
// quote (doubled inside) or a line break.
void AppendCsvField(std::string& out, std::string_view bytes);

// Numbers in their shortest form that reads back the same.
void AppendNumber(std::string& out, std::int64_t value);
void AppendNumber(std::string& out, double value);

}  // namespace report

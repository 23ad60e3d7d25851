/*
 * Checks bytes against the rules of UTF-8 and writes them for JSON, CSV and terminals, and writes
 * numbers. ForEachPiece walks the input once, asks SequenceLength about each position and hands
 * well-formed runs to one callback and stray bytes to another. The writers differ in those
 * callbacks, while the CSV writer quotes what ShownText returns.
 */
#include "Escape.h"

#include <charconv>

namespace report {
namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at Bytes[At], or 0: no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char least = 0x80, most = 0xBF;  // the bounds of the second byte
  // C0 and C1 are left out, since they could start only overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 followed by less than A0 would encode a value below U+0800, which fits in two bytes; ED
    // followed by A0 or more would be a surrogate.
    if (lead == 0xE0) least = 0xA0;
    if (lead == 0xED) most = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) least = 0x90;
    if (lead == 0xF4) most = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before any later byte is read, so a sequence cut off at the end of the
  // input is refused without reading past it.
  if (bytes.size() - at < length) return 0;
  if (byte(1) < least || byte(1) > most) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!Continuation(byte(i))) return 0;
  return length;
}

constexpr char kHex[] = "0123456789abcdef";

// Calls Plain for each well-formed run of bytes and Raw for each other byte.
template <class Plain, class Raw>
void ForEachPiece(std::string_view bytes, Plain plain, Raw raw) {
  std::size_t start = 0, at = 0;
  while (at < bytes.size()) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length > 0) {
      at += length;
      continue;
    }
    // The run before a bad byte may be empty. Just one byte is then skipped, so the next is judged
    // afresh: in E2 82 62, E2 and 82 go to Raw and 62 stays plain.
    plain(bytes.substr(start, at - start));
    raw(static_cast<unsigned char>(bytes[at]));
    start = ++at;
  }
  plain(bytes.substr(start));
}

void AppendRaw(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string ShownText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachPiece(
      bytes, [&](std::string_view plain) { out += plain; },
      [&](unsigned char c) { AppendRaw(out, c); });
  return out;
}

std::string TerminalText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto raw = [&](unsigned char c) { AppendRaw(out, c); };
  const auto plain = [&](std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // Zero stands for no next byte and falls outside the C1 range tested below.
      const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      if (c < 0x20 || c == 0x7F) {
        raw(c);
      } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
        raw(c);
        raw(next);
        ++i;
      } else {
        out += text[i];
      }
    }
  };
  ForEachPiece(bytes, plain, raw);
  return out;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  const auto plain = [&](std::string_view text) {
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        out += "\\u00";
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
      } else {
        out += c;
      }
    }
  };
  // The shown form's backslash is itself escaped in JSON.
  ForEachPiece(bytes, plain, [&](unsigned char c) {
    out += "\\\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  });
  out += '"';
}

void AppendCsvField(std::string& out, std::string_view bytes) {
  // The test for quoting runs on the shown form, which is what is written: a"b,c becomes "a""b,c".
  const std::string shown = ShownText(bytes);
  if (shown.find_first_of(",\"\r\n") == std::string::npos) {
    out += shown;
    return;
  }
  out += '"';
  for (const char c : shown) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot run out
  // of room.
  char text[24];
  const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  out.append(text, end);
}

void AppendNumber(std::string& out, double value) {
  char text[32];
  const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  out.append(text, end);
}

}  // namespace report

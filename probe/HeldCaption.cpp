/*
 * Keeps a caption as UTF-16 in a heap block and gives it back as UTF-8. SetText decodes through
 * Utf16 and copies the units in behind the header space; Text skips that space, joins surrogate
 * pairs and encodes through AppendUtf8. The block and its length change together.
 */
#include "HeldCaption.h"

#include <cstring>
#include <vector>

namespace probe {
namespace {

// The header a label's text carries before its characters: a reference
// count, flags and a capacity, 16 bytes in all.
constexpr std::size_t kHeader = 16;

// Expects well-formed UTF-8, as nothing is validated; a sequence cut off at the end is decoded
// from the bytes there are.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload: for 0xC3 0xA9 the length is 2, 0xC3 & 0x1F is 3, and
    // (3 << 6) | 0x29 gives U+00E9.
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    // Beyond 16 bits a pair is needed: U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D
    // and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

void HeldCaption::SetText(std::string_view text) {
  const std::u16string units = Utf16(text);
  // The characters and their terminating zero, as a label keeps them.
  auto block = std::make_unique<char[]>(kHeader + (units.size() + 1) * sizeof(char16_t));
  std::memcpy(block.get() + kHeader, units.c_str(), (units.size() + 1) * sizeof(char16_t));
  // The old block is freed only here, so an allocation that throws leaves the former caption
  // whole.
  block_ = std::move(block);
  length_ = units.size();
}

std::string HeldCaption::Text() const {
  std::string out;
  if (!block_) return out;
  std::vector<char16_t> units(length_);
  std::memcpy(units.data(), block_.get() + kHeader, length_ * sizeof(char16_t));
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    // Reverses the split made in Utf16 and steps over the second unit; 0xD83D 0xDE00 becomes
    // U+1F600 again.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size())
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace probe

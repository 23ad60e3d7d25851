#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rtl {

class TFileStream;

// An ordered list of text lines. Loading and setting its text split the text
// into lines: a line ends at CR, at LF or at a CR LF pair, and the text ends
// at its end or at its first NUL byte.
class TStringList {
 public:
  std::size_t Count() const noexcept { return lines_.size(); }
  const std::string& operator[](std::size_t index) const { return lines_[index]; }
  auto begin() const noexcept { return lines_.cbegin(); }
  auto end() const noexcept { return lines_.cend(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() noexcept { lines_.clear(); }

  // Replaces the lines with those of text, which ends at its first NUL.
  void SetText(const char* text);
  // Replaces the lines with those of the bytes from the stream's position to
  // its end, read in one read into one temporary text.
  void LoadFromStream(TFileStream& stream);

 private:
  std::vector<std::string> lines_;
};

}  // namespace rtl

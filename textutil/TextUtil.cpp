#include "TextUtil.h"

#include <array>
#include <string_view>

#include "TextFile.h"

namespace textutil {
namespace {

// The line as the file holds it, its CR LF included.
constexpr std::array<char, kLineSize> kLine = [] {
  std::array<char, kLineSize> line{};
  for (int i = 0; i < kLineBodySize - 1; ++i) line[i] = '*';
  line[kLineBodySize - 1] = '#';
  line[kLineBodySize] = '\r';
  line[kLineBodySize + 1] = '\n';
  return line;
}();

}  // namespace

void MakeTextFile(const std::string& fileName, std::int32_t sizeMB) {
  rtl::TextFile file(fileName);
  file.Rewrite();
  // A whole line at a time: a line is larger than the text layer's buffer,
  // so each goes to the system in one call of its own, as the floor writes
  // it. Body and CR LF handed over apart would make every call carry one
  // line's CR LF and the next line's body, straddling lines and pages.
  const std::string_view line(kLine.data(), kLine.size());
  for (std::int32_t mb = 0; mb < sizeMB; ++mb) {
    for (int i = 0; i < kLinesPerMB; ++i) file.Write(line);
  }
  file.Close();
}

}  // namespace textutil

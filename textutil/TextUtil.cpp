#include "TextUtil.h"

#include <array>
#include <string_view>

#include "TextFile.h"

namespace textutil {

void MakeTextFile(const std::string& fileName, std::int32_t sizeMB) {
  rtl::TextFile file(fileName);
  file.Rewrite();
  std::array<char, kLineBodySize> line;
  line.fill('*');
  line.back() = '#';
  // The prepared line goes to the text layer as it is: a string copied from
  // it for every line would write the same bytes at the cost of an
  // allocation and a copy a line.
  for (std::int32_t mb = 0; mb < sizeMB; ++mb) {
    for (int i = 0; i < kLinesPerMB; ++i) {
      file.Write(std::string_view(line.data(), line.size()));
      file.Write("\r\n");
    }
  }
  file.Close();
}

}  // namespace textutil

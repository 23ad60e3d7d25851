#include "TextUtil.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "TextFile.h"

namespace textutil {

void MakeTextFile(const std::string& fileName, std::int32_t sizeMB) {
  MakeSizedTextFile(fileName, sizeMB > 0 ? std::int64_t{sizeMB} << 20 : 0, kLineSize);
}

void MakeSizedTextFile(const std::string& fileName, std::int64_t fileSize,
                       std::int64_t lineLength) {
  rtl::TextFile file(fileName);
  file.Rewrite();
  const auto bodySize = static_cast<std::size_t>(lineLength - 2);
  std::string line(bodySize, '*');
  line.back() = '#';
  // The prepared line goes to the text layer as it is: a string copied from
  // it for every line would write the same bytes at the cost of an
  // allocation and a copy a line.
  const std::string_view body(line);
  for (std::int64_t lines = fileSize / lineLength; lines > 0; --lines) {
    file.Write(body);
    file.Write("\r\n");
  }
  const auto rest = static_cast<std::size_t>(fileSize % lineLength);
  if (rest > 2) file.Write(body.substr(bodySize - (rest - 2)));
  if (rest > 0) file.Write(std::string_view("\r\n").substr(2 - std::min<std::size_t>(rest, 2)));
  file.Close();
}

}  // namespace textutil

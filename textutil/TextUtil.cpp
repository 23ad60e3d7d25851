#include "TextUtil.h"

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
  // The line as the file holds it, its CR LF included, prepared once and
  // handed over whole: a line larger than the text layer's buffer goes to
  // the system in one call of its own, as the benchmark's floor writes it.
  // Body and CR LF handed over apart would make every call carry one line's
  // CR LF and the next line's body, straddling lines and pages.
  std::string line(static_cast<std::size_t>(lineLength), '*');
  line[line.size() - 3] = '#';
  line[line.size() - 2] = '\r';
  line[line.size() - 1] = '\n';
  const std::string_view whole(line);
  for (std::int64_t lines = fileSize / lineLength; lines > 0; --lines) file.Write(whole);
  const auto rest = static_cast<std::size_t>(fileSize % lineLength);
  if (rest > 0) file.Write(whole.substr(whole.size() - rest));
  file.Close();
}

}  // namespace textutil

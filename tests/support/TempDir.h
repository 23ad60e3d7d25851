#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds, even
// where a test took the owner's permissions away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Name inside the folder.
  std::string Path(std::string_view name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support

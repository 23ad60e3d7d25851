#include "TextFile.h"

#include <cstring>
#include <utility>

namespace rtl {

TextFile::TextFile(std::string fileName) : fileName_(std::move(fileName)) {}

TextFile::~TextFile() {
  if (!handle_.IsOpen()) return;
  // Only reached while an earlier error is on its way out: that error is the
  // one to report, so a second failure here is dropped.
  try {
    Flush();
  } catch (...) {
  }
}

void TextFile::Rewrite() {
  handle_ = FileHandle::OpenToRewrite(fileName_);
  used_ = 0;
}

void TextFile::Write(std::string_view text) {
  if (text.size() <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
    return;
  }
  const std::size_t buffered = std::exchange(used_, 0);
  handle_.Write(buffer_.data(), buffered, text.data(), text.size());
}

void TextFile::Flush() {
  if (used_ > 0) handle_.Write(buffer_.data(), std::exchange(used_, 0));
}

void TextFile::Close() {
  try {
    Flush();
  } catch (...) {
    handle_ = FileHandle();  // the handle goes whether or not the flush did
    throw;
  }
  handle_.Close();
}

}  // namespace rtl

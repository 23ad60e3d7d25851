#include "TextFile.h"

#include <fcntl.h>
#include <sys/file.h>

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
  // O_NONBLOCK: opening a FIFO that nobody reads fails instead of hanging.
  // Once open, writes wait as usual, so a reader that is slower than the
  // writer still gets every byte.
  // Truncated only once the lock is held: a writer that finds the file in
  // use must leave it as it was. A file with nothing in it is left alone:
  // ext4 takes any truncation to nothing for a file being replaced, and
  // close() then starts writing back all that was written since
  // (auto_da_alloc), an eighth more time for a new 50-MiB data file.
  handle_ = FileHandle(fileName_, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  handle_.SetBlocking();
  handle_.Lock(LOCK_EX);
  if (handle_.RegularFileSize().value_or(0) > 0) handle_.Truncate(0);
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
    handle_ = FileHandle();  // the descriptor goes whether or not the flush did
    throw;
  }
  handle_.Close();
}

}  // namespace rtl

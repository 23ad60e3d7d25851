#pragma once

#include <string>

namespace rtl {

// Holds a file against writers for as long as it lives, as a reader that
// shares the file with other readers and record files, not with a text file
// writing it. A writer holds its lock from before it truncates the file until
// the file is whole, so a reader that looks at the size without such a hold
// may see the empty file of a write under way.
class ReadLock {
 public:
  // Opens the file and asks for the hold without waiting. A file that cannot
  // be opened is not held, and whoever opens it next says why.
  explicit ReadLock(const std::string& path) noexcept;
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

  // True when a writer held the file, so that it could not be held.
  bool WriterHolds() const noexcept { return writerHolds_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool writerHolds_ = false;
};

}  // namespace rtl

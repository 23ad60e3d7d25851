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
  // Opens the file and asks for the hold without waiting; Error says whether
  // it was taken. A reader goes on only with the hold: without it, a writer
  // could empty the file under the read.
  explicit ReadLock(const std::string& path) noexcept;
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

  // True when a writer held the file, so that it could not be held.
  bool WriterHolds() const noexcept { return writerHolds_; }
  // 0 when the file is held; otherwise the system's error code of the open
  // or the lock that failed.
  int Error() const noexcept { return error_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool writerHolds_ = false;
  int error_ = 0;
};

}  // namespace rtl

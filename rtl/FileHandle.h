#pragma once

#ifdef _WIN32
#include "win32/FileHandle.h"
#else

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct iovec;

namespace rtl {

// An open file descriptor, owned. Every operation checks its result and raises
// EInOutError with the operating system's code.
class FileHandle {
 public:
  static constexpr std::size_t kJoinLimit = 4096;

  FileHandle() = default;
  // Opens path with open(2) flags (O_CLOEXEC is always added).
  FileHandle(const std::string& path, int flags, unsigned mode = 0);
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  bool IsOpen() const noexcept { return fd_ >= 0; }
  // Makes reads and writes wait again on a handle opened with O_NONBLOCK.
  void SetBlocking();
  // Takes an advisory lock on the whole file without waiting, for as long as
  // the handle is open: LOCK_EX to share the file with readers only,
  // LOCK_SH to share it with anyone but such a writer. A lock another
  // process holds against it raises EFileInUse.
  void Lock(int operation);
  // The size of a regular file; none for a FIFO, a terminal or another device.
  std::optional<std::int64_t> RegularFileSize() const;
  void Truncate(std::int64_t length);
  std::int64_t Size() const;
  std::int64_t Seek(std::int64_t offset, int whence);
  // Reads until count bytes or the end of the file; returns the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes all of head, then all of tail, in one call when the system takes it
  // all. Up to kJoinLimit bytes together go as one buffer, larger ones gathered.
  void Write(const void* head, std::size_t headSize, const void* tail = nullptr,
             std::size_t tailSize = 0);
  // The handle counts as closed even when closing fails: close is never retried.
  void Close();

 private:
  void WriteAll(const void* data, std::size_t count);
  void WriteGathered(iovec* next, int left);

  int fd_ = -1;
};

}  // namespace rtl

#endif

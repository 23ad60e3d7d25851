#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl {

// An open Win32 file handle, owned. Every operation checks its result and
// raises EInOutError with the system's error code; a sharing violation
// raises EFileInUse.
class FileHandle {
 public:
  static constexpr std::size_t kJoinLimit = 4096;

  FileHandle() = default;
  // Opens path (UTF-8) with CreateFileW's access, FILE_SHARE_* flags and
  // creation disposition.
  FileHandle(const std::string& path, unsigned long access, unsigned long share,
             unsigned long disposition);
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  bool IsOpen() const noexcept { return handle_ != kInvalid; }
  std::int64_t Size() const;
  // Moves to offset from FILE_BEGIN, FILE_CURRENT or FILE_END; returns the
  // new position.
  std::int64_t Seek(std::int64_t offset, unsigned long method);
  // Reads until count bytes or the end of the file; returns the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes all of head, then all of tail: in one call while the two together
  // take at most kJoinLimit bytes, otherwise one call each (Windows gathers
  // only unbuffered, sector-aligned writes).
  void Write(const void* head, std::size_t headSize, const void* tail = nullptr,
             std::size_t tailSize = 0);
  // The handle counts as closed even when closing fails.
  void Close();

 private:
  static inline void* const kInvalid = reinterpret_cast<void*>(-1);

  void WriteAll(const void* data, std::size_t count);

  void* handle_ = kInvalid;
};

}  // namespace rtl

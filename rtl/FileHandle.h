#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rtl {

// An open file, owned: a descriptor on POSIX, a handle on Windows. Every
// operation checks its result and raises EInOutError with the operating
// system's code; a file held by another process against the sharing asked
// for raises EFileInUse.
class FileHandle {
 public:
  static constexpr std::size_t kJoinLimit = 4096;
  // SEEK_SET and FILE_BEGIN alike.
  static constexpr int kFromStart = 0;

  FileHandle() = default;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  // The program's ways of opening a file, each with the sharing it asks.
  // For writing only, created or emptied, shared with readers but no other
  // writer nor a record file: when another process has it open so, the file
  // is left as it was.
  static FileHandle OpenToRewrite(const std::string& path);
  // Read-only, denying nobody reading or writing.
  static FileHandle OpenToRead(const std::string& path);
  // Read and write access to an existing file, shared with readers and other
  // record files, not with a file opened to rewrite it.
  static FileHandle OpenRecords(const std::string& path);

#ifdef _WIN32
  // Opens path (UTF-8) with CreateFileW's access, FILE_SHARE_* flags and
  // creation disposition.
  FileHandle(const std::string& path, unsigned long access, unsigned long share,
             unsigned long disposition);
#else
  // Opens path with open(2) flags (O_CLOEXEC is always added).
  FileHandle(const std::string& path, int flags, unsigned mode = 0);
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
#endif

  bool IsOpen() const noexcept { return handle_ != kInvalid; }
  std::int64_t Size() const;
  // Moves to offset from whence (SEEK_* or FILE_*, the beginning unless
  // told); returns the new position.
  std::int64_t Seek(std::int64_t offset, int whence = kFromStart);
  // Reads until count bytes or the end of the file; returns the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes all of head, then all of tail, in one call when the system takes it
  // all. Up to kJoinLimit bytes together go as one buffer; larger ones are
  // gathered where the system can (POSIX), else go one call each (Windows
  // gathers only unbuffered, sector-aligned writes).
  void Write(const void* head, std::size_t headSize, const void* tail = nullptr,
             std::size_t tailSize = 0);
  // The handle counts as closed even when closing fails: close is never retried.
  void Close();

 private:
#ifdef _WIN32
  using Native = void*;
  static inline Native const kInvalid = reinterpret_cast<Native>(-1);
#else
  using Native = int;
  static constexpr Native kInvalid = -1;
#endif

  // Closes an open handle, its failure dropped: only an explicit Close reports.
  void Discard() noexcept;
  void WriteAll(const void* data, std::size_t count);
  // Head and tail too long to join, written without copying either.
  void WriteApart(const void* head, std::size_t headSize, const void* tail, std::size_t tailSize);

  Native handle_ = kInvalid;
  // A view of the file maps it through its handle.
  friend class Mapping;
};

}  // namespace rtl

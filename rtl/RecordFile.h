#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileHandle.h"

namespace rtl {

// An untyped file of fixed-size records, opened in the default file mode:
// read and write access to an existing file, shared with readers and with
// other record files, not with a text file writing it (a shared lock).
class RecordFile {
 public:
  // Binds the file to fileName; touches no file yet.
  explicit RecordFile(std::string fileName);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the file; a record size of 0 raises ERangeError, a text file
  // writing it EFileInUse.
  void Reset(std::size_t recordSize);
  // Moves to record recordNo, counted from 0.
  void Seek(std::int64_t recordNo);
  // Reads up to count records into buffer; returns how many whole records it got.
  std::size_t BlockRead(void* buffer, std::size_t count);
  // The file's size in bytes, asked anew.
  std::int64_t FileSize() const { return handle_.Size(); }
  void Close();
  bool IsOpen() const noexcept { return handle_.IsOpen(); }

 private:
  std::string fileName_;
  FileHandle handle_;
  std::size_t recordSize_ = 0;
};

}  // namespace rtl

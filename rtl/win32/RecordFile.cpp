#include "RecordFile.h"

#include <windows.h>

#include <utility>

#include "Checked.h"

namespace rtl {

RecordFile::RecordFile(std::string fileName) : fileName_(std::move(fileName)) {}

// The default file mode: read and write access to an existing file, shared
// for reading and writing, so a text file writing it (which shares it with
// readers only) refuses the open with a sharing violation, as it refuses a
// record file it finds open.
void RecordFile::Reset(std::size_t recordSize) {
  if (recordSize == 0) throw ERangeError();
  handle_ = FileHandle(fileName_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       OPEN_EXISTING);
  recordSize_ = recordSize;
}

void RecordFile::Seek(std::int64_t recordNo) {
  handle_.Seek(CheckedMul(recordNo, static_cast<std::int64_t>(recordSize_)), FILE_BEGIN);
}

std::size_t RecordFile::BlockRead(void* buffer, std::size_t count) {
  return handle_.Read(buffer, CheckedMul(count, recordSize_)) / recordSize_;
}

void RecordFile::Close() { handle_.Close(); }

}  // namespace rtl

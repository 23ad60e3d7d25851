#include "RecordFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

#include "Checked.h"

namespace rtl {

RecordFile::RecordFile(std::string fileName) : fileName_(std::move(fileName)) {}

void RecordFile::Reset(std::size_t recordSize) {
  if (recordSize == 0) throw ERangeError();
  // O_NONBLOCK: a FIFO with no writer must not hang the program.
  handle_ = FileHandle(fileName_, O_RDWR | O_NONBLOCK);
  handle_.Lock(LOCK_SH);
  recordSize_ = recordSize;
}

void RecordFile::Seek(std::int64_t recordNo) {
  handle_.Seek(CheckedMul(recordNo, static_cast<std::int64_t>(recordSize_)), SEEK_SET);
}

std::size_t RecordFile::BlockRead(void* buffer, std::size_t count) {
  return handle_.Read(buffer, CheckedMul(count, recordSize_)) / recordSize_;
}

void RecordFile::Close() { handle_.Close(); }

}  // namespace rtl

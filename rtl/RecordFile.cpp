/*
 * Turns record numbers and counts into byte offsets and lengths for a FileHandle; Reset comes
 * first, since it sets the record size.
 */
#include "RecordFile.h"

#include <utility>

#include "Checked.h"

namespace rtl {

RecordFile::RecordFile(std::string fileName) : fileName_(std::move(fileName)) {}

void RecordFile::Reset(std::size_t recordSize) {
  if (recordSize == 0) throw ERangeError();
  handle_ = FileHandle::OpenRecords(fileName_);
  recordSize_ = recordSize;
}

void RecordFile::Seek(std::int64_t recordNo) {
  handle_.Seek(CheckedMul(recordNo, static_cast<std::int64_t>(recordSize_)));
}

std::size_t RecordFile::BlockRead(void* buffer, std::size_t count) {
  // Division drops a partial record: 10 bytes read at size 4 give 2.
  return handle_.Read(buffer, CheckedMul(count, recordSize_)) / recordSize_;
}

void RecordFile::Close() { handle_.Close(); }

}  // namespace rtl

/*
 * Reads through an owned FileHandle, tracking the position from what Seek and Read return.
 */
#include "FileStream.h"

#include "Exceptions.h"

namespace rtl {
namespace {

FileHandle OpenForReading(const std::string& fileName) {
  try {
    return FileHandle::OpenToRead(fileName);
  } catch (const EInOutError& e) {
    // An EFileInUse caught here becomes Reason::Io too; only its code survives.
    throw EFOpenError(fileName, e.ErrorCode());
  }
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : handle_(OpenForReading(fileName)) {}

std::int64_t TFileStream::Size() {
  if (!size_) size_ = handle_.Size();
  return *size_;
}

std::int64_t TFileStream::Seek(std::int64_t offset) {
  position_ = handle_.Seek(offset);
  return position_;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::size_t got = handle_.Read(buffer, count);
  // Advances by the bytes obtained, not requested; if Read throws, position_ keeps its old value.
  position_ += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace rtl

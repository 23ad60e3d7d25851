#include "FileStream.h"

#include <fcntl.h>

#include <cstdio>

#include "Exceptions.h"

namespace rtl {
namespace {

FileHandle OpenForReading(const std::string& fileName) {
  try {
    // O_NONBLOCK: a FIFO with no writer must not hang the program.
    return FileHandle(fileName, O_RDONLY | O_NONBLOCK);
  } catch (const EInOutError& e) {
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
  position_ = handle_.Seek(offset, SEEK_SET);
  return position_;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::size_t got = handle_.Read(buffer, count);
  position_ += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace rtl

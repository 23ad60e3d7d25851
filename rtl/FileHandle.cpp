#include "FileHandle.h"

#include <array>
#include <cstring>
#include <utility>

namespace rtl {

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalid)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Discard();
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

FileHandle::~FileHandle() { Discard(); }

void FileHandle::Write(const void* head, std::size_t headSize, const void* tail,
                       std::size_t tailSize) {
  if (tailSize == 0) return WriteAll(head, headSize);
  if (headSize == 0) return WriteAll(tail, tailSize);
  // A gather write costs the kernel more than one buffer of the same bytes:
  // while the two fit a page, copying them together costs less than the
  // difference.
  if (headSize + tailSize <= kJoinLimit) {
    std::array<char, kJoinLimit> joined;
    std::memcpy(joined.data(), head, headSize);
    std::memcpy(joined.data() + headSize, tail, tailSize);
    return WriteAll(joined.data(), headSize + tailSize);
  }
  WriteApart(head, headSize, tail, tailSize);
}

}  // namespace rtl

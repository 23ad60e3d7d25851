#include "FileHandle.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace rtl {
namespace {

// The unit a processor moves memory in, on x86-64 and most ARM cores.
constexpr std::uintptr_t kCacheLine = 64;

}  // namespace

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
  // A gather write costs the kernel more than one buffer of the same bytes,
  // and a text file's every line comes as head and tail: while the two fit a
  // page, copying them together costs less than the difference.
  if (headSize + tailSize <= kJoinLimit) {
    // The tail, nearly all of the bytes, keeps its place within a cache line:
    // copied to another place, the copy of a 1,022-byte line measured at a
    // tenth of the write() it is made for, against a thirtieth in place.
    alignas(kCacheLine) char area[kJoinLimit + kCacheLine];
    char* const joined = area + (reinterpret_cast<std::uintptr_t>(tail) - headSize) % kCacheLine;
    std::memcpy(joined, head, headSize);
    std::memcpy(joined + headSize, tail, tailSize);
    return WriteAll(joined, headSize + tailSize);
  }
  WriteApart(head, headSize, tail, tailSize);
}

}  // namespace rtl

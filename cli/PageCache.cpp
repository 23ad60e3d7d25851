/*
 * Flushes a file, advises the kernel to drop its cached pages and then checks the end of the file
 * for pages that stayed. The advice is a request that can succeed without effect, so the verdict
 * rests on what mincore reports over a short-lived mapping. The descriptor and the mapping are
 * owned by local objects, which release them on the early returns too.
 */
#include "PageCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace cli {
namespace {

constexpr off_t kTail = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class Mapping {
 public:
  Mapping(int fd, std::size_t length, off_t offset)
      : address_(::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, offset)), length_(length) {}
  ~Mapping() {
    if (address_ != MAP_FAILED) ::munmap(address_, length_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  void* get() const { return address_ == MAP_FAILED ? nullptr : address_; }

 private:
  void* address_;
  std::size_t length_;
};

// Whether any page of the file from Offset to Size is in the page cache.
// Mapping a file reads nothing: mincore only looks.
bool AnyResident(int fd, off_t offset, off_t size) {
  const off_t page = ::sysconf(_SC_PAGESIZE);
  // mmap takes only offsets that are multiples of the page size. With 4096-byte pages, offset
  // 1,951,424 becomes 1,949,696, and a file of 3,000,000 bytes then has 257 pages to look at.
  const off_t start = offset / page * page;
  const auto length = static_cast<std::size_t>(size - start);
  // An empty file has no pages, and mmap refuses a length of zero.
  if (length == 0) return false;
  const Mapping mapping(fd, length, start);
  if (!mapping.get()) return true;  // cannot look: never claim cold
  std::vector<unsigned char> resident((length + page - 1) / page);
  if (::mincore(mapping.get(), length, resident.data()) != 0) return true;
  for (unsigned char pageState : resident) {
    // Only the lowest bit of each byte has a defined meaning for mincore.
    if (pageState & 1) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> DropFromPageCache(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the check for a
  // regular file can refuse it.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // Dirty pages cannot be dropped: write them out first.
  if (::fdatasync(file.get()) != 0) return std::strerror(errno);
  const int advice = ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
  // posix_fadvise returns its error number and leaves errno alone.
  if (advice != 0) return std::strerror(advice);
  if (AnyResident(file.get(), std::max<off_t>(st.st_size - kTail, 0), st.st_size))
    return "the file system keeps them";
  return std::nullopt;
}

}  // namespace cli

#include "PageCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Exceptions.h"
#include "Mapping.h"
#include "posix/Descriptor.h"
#include "posix/Sys.h"

namespace session {
namespace {

namespace sys = rtl::sys;

constexpr off_t kTail = 1 << 20;

// The call that failed and the system's words for why.
std::string CallFailed(const char* call, int error) {
  return std::string(call) + ": " + std::strerror(error);
}

// Whether any page of a range is resident, or why that cannot be told.
using Residency = std::variant<bool, std::string>;

// The range from Start to End, on page boundaries.
struct Range {
  off_t start, end;
};

// The kernel's own count; nothing where it will not give one: before Linux
// 6.5 (ENOSYS), or, on kernels that guard it as they guard mincore, to a
// caller who neither owns the file nor may write it (EPERM).
std::optional<Residency> ByCachestat(int fd, Range range) {
  sys::CacheState state{};
  if (sys::Cachestat(fd, range.start, range.end - range.start, &state) == 0) {
    return Residency(state.cached > 0);
  }
  if (errno == ENOSYS || errno == EPERM) return std::nullopt;
  return Residency(CallFailed("cachestat", errno));
}

// Since Linux 5.2 mincore calls every page of a file resident unless the
// caller owns the file or may write it: only then does it tell the truth.
bool MincoreTrusted(const std::string& path, const struct stat& st) {
  return st.st_uid == ::geteuid() || sys::Access(path.c_str(), W_OK) == 0;
}

// Mapping a file reads nothing: mincore only looks.
Residency ByMincore(int fd, Range range) {
  const off_t page = ::sysconf(_SC_PAGESIZE);
  const auto length = static_cast<std::size_t>(range.end - range.start);
  std::optional<rtl::Mapping> mapping;
  try {
    mapping.emplace(fd, range.start, length);
  } catch (const rtl::EInOutError& error) {
    return CallFailed("mmap", error.ErrorCode());
  }
  std::vector<unsigned char> resident((length + page - 1) / page);
  // mincore takes the address as it is mapped, and only looks.
  if (sys::Mincore(const_cast<char*>(mapping->View().data()), length, resident.data()) != 0)
    return CallFailed("mincore", errno);
  return std::any_of(resident.begin(), resident.end(), [](unsigned char s) { return s & 1; });
}

// A read that may take only what the page cache holds gets a byte of a
// resident page and EAGAIN for any other; but on a miss it starts reading in
// that page and maybe its neighbours, so a page found resident may be one
// this very looking brought in. A page found absent was absent. Clears the
// marks of the pages found absent.
std::optional<std::string> LookWithoutReading(int fd, Range range, std::vector<bool>& resident) {
  const off_t page = ::sysconf(_SC_PAGESIZE);
  for (std::size_t i = resident.size(); i-- > 0;) {
    if (!resident[i]) continue;
    char byte;
    const iovec one{&byte, 1};
    const ssize_t got =
        sys::Preadv2(fd, &one, 1, range.start + static_cast<off_t>(i) * page, RWF_NOWAIT);
    if (got < 0 && errno != EAGAIN) return CallFailed("preadv2", errno);
    resident[i] = got > 0;
  }
  return std::nullopt;
}

// Waits for the reads the looking started, by reading what they read, and
// drops the pages they brought in, which nothing else held before.
std::optional<std::string> DropAgain(int fd, Range range) {
  std::vector<char> chunk(64 * 1024);
  for (off_t at = range.start; at < range.end;) {
    const iovec into{chunk.data(), chunk.size()};
    const ssize_t got = sys::Preadv2(fd, &into, 1, at, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CallFailed("preadv2", errno);
    if (got == 0) break;
    at += got;
  }
  const int advice = sys::Fadvise(fd, range.start, range.end - range.start, POSIX_FADV_DONTNEED);
  if (advice != 0) return CallFailed("posix_fadvise", advice);
  return std::nullopt;
}

// Pages another process holds are found every time; one a looking brought
// in itself only now and then: a page counts as resident when every looking
// found it so.
Residency ByNowaitReads(int fd, Range range) {
  constexpr int kLookings = 4;
  const int random = sys::Fadvise(fd, range.start, range.end - range.start, POSIX_FADV_RANDOM);
  if (random != 0) return CallFailed("posix_fadvise", random);
  const off_t page = ::sysconf(_SC_PAGESIZE);
  std::vector<bool> resident(static_cast<std::size_t>((range.end - range.start + page - 1) / page),
                             true);
  const auto any = [&] {
    return std::find(resident.begin(), resident.end(), true) != resident.end();
  };
  for (int looking = 0; looking < kLookings && any(); ++looking) {
    const std::optional<std::string> failed = LookWithoutReading(fd, range, resident);
    if (auto why = DropAgain(fd, range)) return *why;
    if (failed) return *failed;
  }
  return any();
}

Residency TailResidency(const std::string& path, int fd, const struct stat& st) {
  const off_t page = ::sysconf(_SC_PAGESIZE);
  const Range tail{std::max<off_t>(st.st_size - kTail, 0) / page * page, st.st_size};
  if (tail.start == tail.end) return false;
  if (auto counted = ByCachestat(fd, tail)) return *counted;
  if (MincoreTrusted(path, st)) return ByMincore(fd, tail);
  return ByNowaitReads(fd, tail);
}

}  // namespace

std::optional<rtl::Failure> DropFromPageCache(const std::string& path) {
  const auto notCold = [](std::string why, int error = 0) {
    return rtl::Failure{rtl::Reason::NotCold, error, std::move(why)};
  };
  const auto callFailed = [](const char* call, int error) {
    return rtl::Failure{rtl::Reason::NotCold, error, CallFailed(call, error)};
  };
  const rtl::Descriptor file(sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return callFailed("open", errno);
  struct stat st;
  if (sys::Fstat(file.get(), &st) != 0) return callFailed("fstat", errno);
  if (!S_ISREG(st.st_mode)) return notCold("not a regular file");
  // Dirty pages cannot be dropped: write them out first.
  if (sys::Fdatasync(file.get()) != 0) {
    const int error = errno;
    return rtl::Failure{rtl::Reason::WriteOut, error, CallFailed("fdatasync", error)};
  }
  const int advice = sys::Fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
  if (advice != 0) return callFailed("posix_fadvise", advice);
  const Residency residency = TailResidency(path, file.get(), st);
  if (const auto* why = std::get_if<std::string>(&residency)) return notCold(*why);
  if (std::get<bool>(residency)) {
    return notCold(
        "still resident after the drop: the file system keeps them, or another process holds "
        "them");
  }
  return std::nullopt;
}

}  // namespace session

#include "Target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace plot {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;
constexpr int kMaxTemporaryNames = 100;

[[noreturn]] void Fail(WriteReason reason, int error, const std::string& path,
                       const std::string& words = {}) {
  std::string why = error ? std::strerror(error) : "";
  if (!words.empty()) why = why.empty() ? words : why + ": " + words;
  throw WriteError({reason, error, "cannot write " + path + ": " + why});
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const noexcept { return fd_; }
  // Closes now, for the error a close can report (NFS reports a failed write
  // only here). Never retried: the descriptor is gone whatever it says.
  int Close() noexcept {
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(WriteReason::Write, errno, path);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A folder held open, and the name in it the picture goes to.
struct Place {
  Descriptor folder;
  std::string name;
};

// Where Target (a path, or a link's text) leads, looked up from the folder At.
Place OpenPlace(int at, const std::string& target, const std::string& path) {
  const std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") Fail(WriteReason::NotAFile, EISDIR, path);
  const int fd = ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(WriteReason::Folder, errno, path);
  return {Descriptor(fd), std::move(name)};
}

// The rule of fs.protected_symlinks, which the kernel applies only to links it
// follows itself: in a sticky world-writable folder, a link is followed only
// when it belongs to this user or to the folder's owner.
void CheckMayFollow(const Place& place, const struct stat& link, const std::string& path) {
  struct stat folder {};
  if (::fstat(place.folder.Get(), &folder) != 0) Fail(WriteReason::Folder, errno, path);
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
    Fail(WriteReason::LinkNotFollowed, EACCES, path,
         "a link in a sticky folder that others may write to is followed only when it "
         "belongs to you or to the folder's owner");
}

std::string ReadLink(const Place& place, const struct stat& link, const std::string& path) {
  std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
  const ssize_t length =
      ::readlinkat(place.folder.Get(), place.name.c_str(), target.data(), target.size());
  if (length < 0) Fail(WriteReason::Open, errno, path);
  // A link rewritten longer since it was looked at is taken as gone.
  if (static_cast<std::size_t>(length) == target.size()) Fail(WriteReason::Open, ENOENT, path);
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// The temporary file is removed unless it took the target's place.
class TemporaryFile {
 public:
  TemporaryFile(const Place& place, mode_t mode, const std::string& path) : place_(place) {
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
      name_ = ".tailbench-plot-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      const int fd = ::openat(place.folder.Get(), name_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        file_ = Descriptor(fd);
        return;
      }
      if (errno != EEXIST) Fail(WriteReason::Open, errno, path);
    }
    Fail(WriteReason::Open, EEXIST, path);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlinkat(place_.folder.Get(), name_.c_str(), 0);
  }
  Descriptor& File() { return file_; }
  void RenameOverTarget(const std::string& path) {
    if (::renameat(place_.folder.Get(), name_.c_str(), place_.folder.Get(), place_.name.c_str()))
      Fail(WriteReason::Replace, errno, path);
    renamed_ = true;
  }

 private:
  const Place& place_;
  std::string name_;
  Descriptor file_;
  bool renamed_ = false;
};

// A new file gets the mode the umask leaves it; a replaced one keeps its own.
void Replace(std::string_view bytes, const Place& place, const std::optional<mode_t> oldMode,
             const std::string& path) {
  TemporaryFile temporary(place, oldMode ? S_IRUSR | S_IWUSR : 0666, path);
  const int fd = temporary.File().Get();
  if (oldMode && ::fchmod(fd, *oldMode & 07777) != 0) Fail(WriteReason::Open, errno, path);
  WriteAll(fd, bytes, path);
  if (::fsync(fd) != 0) Fail(WriteReason::Write, errno, path);
  if (const int error = temporary.File().Close()) Fail(WriteReason::Write, error, path);
  temporary.RenameOverTarget(path);
}

// A FIFO or a character device takes the bytes as they come. False when what
// opened is no longer one, having been swapped since it was looked at.
bool WriteInPlace(std::string_view bytes, const Place& place, const std::string& path) {
  Descriptor file(::openat(place.folder.Get(), place.name.c_str(),
                           O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) Fail(WriteReason::Open, errno, path);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0) Fail(WriteReason::Open, errno, path);
  if (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode)) return false;
  WriteAll(file.Get(), bytes, path);
  if (const int error = file.Close()) Fail(WriteReason::Write, error, path);
  return true;
}

}  // namespace

void WriteTarget(std::string_view bytes, const std::string& path) {
  if (path == kStandardOutput) return WriteAll(STDOUT_FILENO, bytes, "standard output");
  Place place = OpenPlace(AT_FDCWD, path, path);
  for (int looks = 0; looks <= kMaxLinks; ++looks) {
    struct stat found {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) Fail(WriteReason::Open, errno, path);
      return Replace(bytes, place, std::nullopt, path);
    }
    if (S_ISREG(found.st_mode)) return Replace(bytes, place, found.st_mode, path);
    if (S_ISFIFO(found.st_mode) || S_ISCHR(found.st_mode)) {
      if (WriteInPlace(bytes, place, path)) return;
      continue;
    }
    if (S_ISDIR(found.st_mode)) Fail(WriteReason::NotAFile, EISDIR, path);
    if (!S_ISLNK(found.st_mode))
      Fail(WriteReason::NotAFile, 0, path, "not a file, a FIFO or a character device");
    CheckMayFollow(place, found, path);
    const std::string target = ReadLink(place, found, path);
    place = OpenPlace(!target.empty() && target.front() == '/' ? AT_FDCWD : place.folder.Get(),
                      target, path);
  }
  Fail(WriteReason::Open, ELOOP, path);
}

}  // namespace plot

#include "TrustedPath.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>

#include "Descriptor.h"
#include "Sys.h"

namespace rtl {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool Trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

bool OthersMayWrite(const struct stat& status) {
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string UserName(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user && user->pw_name ? user->pw_name : "uid " + std::to_string(uid);
}

void Split(std::string_view path, std::deque<std::string>& names, bool front) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == path.npos ? std::string_view() : path.substr(slash + 1);
  }
  names.insert(front ? names.begin() : names.end(), parts.begin(), parts.end());
}

struct stat StatusOf(int fd) {
  struct stat status {};
  if (sys::Fstat(fd, &status) != 0) throw EInOutError(errno);
  return status;
}

// One walk down a path: the folder reached so far, its status and its path
// as walked (links replaced by their targets), for the messages.
class Walk {
 public:
  Walk(FileUse use, bool create) : use_(use), create_(create) {}

  void Run(std::string_view path) {
    std::deque<std::string> names;
    Split(path, names, false);
    ToRoot();
    while (!names.empty()) {
      const std::string name = std::move(names.front());
      names.pop_front();
      if (Step(name, names.empty(), names)) return;
    }
  }

 private:
  void ToRoot() {
    folder_ = Descriptor(sys::Openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0) throw EInOutError(errno);
    status_ = StatusOf(folder_.get());
    where_ = "/";
  }

  std::string Named(const std::string& name) const {
    return where_ == "/" ? "/" + name : where_ + "/" + name;
  }

  void Refuse(const std::string& why) const { throw EUntrustedPlace(why); }

  // Opens Name in the folder reached, without following it; makes it first
  // when it is a missing folder and the walk may create.
  Descriptor Open(const std::string& name, bool last) {
    Descriptor next(sys::Openat(folder_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() >= 0 || errno != ENOENT || last || !create_) return next;
    if (sys::Mkdirat(folder_.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
      throw EInOutError(errno);
    return Descriptor(sys::Openat(folder_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }

  // Takes one name of the path; true when the walk is done.
  bool Step(const std::string& name, bool last, std::deque<std::string>& names) {
    // What others may write to, they may replace, unless the sticky bit
    // keeps each entry to its owner; the file's own folder they may not
    // write at all, or they could put the file there before the user does.
    if (OthersMayWrite(status_) && (last || !(status_.st_mode & S_ISVTX)))
      Refuse(where_ + " may be written by other users");
    Descriptor next = Open(name, last);
    if (next.get() < 0) {
      if (errno == ENOENT && last) return true;
      throw EInOutError(errno);
    }
    const struct stat status = StatusOf(next.get());
    if (S_ISLNK(status.st_mode)) {
      if (!Trusted(status.st_uid))
        Refuse(Named(name) + " is a link another user (" + UserName(status.st_uid) + ") made");
      Follow(next.get(), names);
      return false;
    }
    if (!Trusted(status.st_uid))
      Refuse(Named(name) + " belongs to another user (" + UserName(status.st_uid) + ")");
    if (last) {
      if (use_ == FileUse::Code && OthersMayWrite(status))
        Refuse(Named(name) + " may be written by other users");
      return true;
    }
    if (!S_ISDIR(status.st_mode)) throw EInOutError(ENOTDIR);
    where_ = name == ".." ? Parent() : Named(name);
    folder_ = std::move(next);
    status_ = status;
    return false;
  }

  // The link's target takes its place in what is left to walk, from the
  // root when it is absolute.
  void Follow(int link, std::deque<std::string>& names) {
    if (++links_ > kMostLinks) throw EInOutError(ELOOP);
    char target[PATH_MAX];
    const ssize_t length = sys::Readlinkat(link, "", target, sizeof target);
    if (length < 0) throw EInOutError(errno);
    if (static_cast<std::size_t>(length) == sizeof target) throw EInOutError(ENAMETOOLONG);
    const std::string_view text(target, static_cast<std::size_t>(length));
    if (text.starts_with('/')) ToRoot();
    Split(text, names, true);
  }

  std::string Parent() const {
    const std::size_t slash = where_.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : where_.substr(0, slash);
  }

  FileUse use_;
  bool create_;
  Descriptor folder_{-1};
  struct stat status_ {};
  std::string where_;
  int links_ = 0;
};

}  // namespace

void CheckTrustedFile(const std::string& path, FileUse use, bool create) {
  if (!path.starts_with('/')) throw EInOutError(EINVAL);
  Walk(use, create).Run(path);
}

}  // namespace rtl

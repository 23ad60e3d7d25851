#pragma once

#include <string>

#include "Exceptions.h"

namespace rtl {

// A place the program will not use because someone other than the user
// running it, or root, could change what it holds; what() says which part
// of the path and why ("/home/ann belongs to another user (ann)").
class EUntrustedPlace : public Exception {
 public:
  using Exception::Exception;
};

// What a file is for: code must not be writable by anyone else either.
enum class FileUse { Data, Code };

// Checks the file at Path (absolute) the way the kernel's rules for
// protected links and the XDG rules for a user's folders ask, walking it
// from the root one name at a time, each step opened without following a
// link from the folder checked before it (openat with O_NOFOLLOW):
// - every folder and link on the way, and the file when it is there, belongs
//   to the user or to root;
// - a folder on the way that others may write to is sticky, so that they
//   cannot replace what the user or root keeps there;
// - the file's own folder is writable by nobody else;
// - a link is followed only when it passes these rules, and its target is
//   checked the same way.
// With Create, missing folders are made as the walk reaches them, for the
// user alone (0700); a missing file is no fault. Raises EUntrustedPlace
// when a rule fails and EInOutError when a step cannot be looked at: a
// check that cannot be made does not pass.
void CheckTrustedFile(const std::string& path, FileUse use, bool create);

}  // namespace rtl

/*
 * Gives the tests their tools: a child process without privileges, whole-file reads and writes,
 * sparse files, a measured run of a read method and a count of open descriptors. Trouble in the
 * tools themselves is thrown as an exception, while a read method's own failure comes back as a
 * value in ReadOutcome.
 */
#include "Support.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Exceptions.h"
#include "StringList.h"

namespace testing_support {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void DropAllCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface spreads 64 capability bits over two structs; all zero clears every
  // set.
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capset, &header, data) != 0) Fail("capset");
}

}  // namespace

// The result travels as an exit status, so only 0 to 255 survive; a body that throws gives 126.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    int result = 125;
    try {
      DropAllCapabilities();
      result = body();
    } catch (...) {
      result = 126;
    }
    ::_exit(result);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets the failbit of content, but its string is still the right, empty one.
  content << in.rdbuf();
  return std::move(content).str();
}

void WriteAll(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushed here because the destructor would swallow a failed write.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void MakeSparse(const std::string& path, std::int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path);
  const int rc = ::ftruncate(fd, size);
  ::close(fd);
  if (rc != 0) Fail("ftruncate " + path);
}

ReadOutcome RunMethod(tailread::ReadMethod method, const std::string& path, std::int64_t tailSize) {
  RecordingCaption time("time"), heap("heap");
  probe::Probe probe(time, heap, ",");
  ReadOutcome outcome;
  const tailread::Outcome failure = method(
      path, probe,
      [&](const rtl::TStringList& list) {
        // Set even for an empty list, which tells "loaded no lines" from "never got so far".
        outcome.loaded = true;
        outcome.lines.assign(list.begin(), list.end());
      },
      tailSize);
  if (failure && failure->reported && failure->reason == rtl::Reason::Range) {
    outcome.rangeError = true;
  } else if (failure) {
    outcome.failure = failure->words;
  }
  outcome.time = time.text;
  outcome.heap = heap.text;
  return outcome;
}

// Drops the thousands separators: "2,088 kbyte" gives 2088. A caption that starts without a digit
// makes stoi throw.
int KiB(std::string_view caption) {
  std::string digits;
  for (char c : caption.substr(0, caption.find(' ')))
    if (c != ',') digits += c;
  return std::stoi(digits);
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) Fail("opendir /proc/self/fd");
  while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
  ::closedir(dir);
  return count - 1;  // the folder's own descriptor
}

}  // namespace testing_support

#include "FirstRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace bench {
namespace {

constexpr std::string_view kFirstRunFlag = "--first-run=";
constexpr std::string_view kDataFlag = "--data=";
constexpr const char* kSelf = "/proc/self/exe";

std::optional<std::string_view> FlagValue(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(flag)) return arg.substr(flag.size());
  }
  return std::nullopt;
}

// One line: the nanoseconds, a tab, the heap text.
std::string Serialized(const Sample& sample) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sample.elapsed).count();
  return std::to_string(ns) + '\t' + sample.heapText + '\n';
}

Sample Parsed(const std::string& line) {
  std::istringstream in(line);
  long long ns = -1;
  Sample sample;
  if (!(in >> ns) || ns < 0 || in.get() != '\t' || !std::getline(in, sample.heapText)) {
    throw std::runtime_error("unreadable first-run output: " + line);
  }
  sample.elapsed = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
  return sample;
}

class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseWriteEnd();
    ::close(ends_[0]);
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }
  // Until the parent drops its write end, reading never sees the end.
  void CloseWriteEnd() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2];
};

std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[256];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) return text;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read");
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

pid_t SpawnWithStdout(std::vector<std::string>& args, int stdoutFd) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, kSelf, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::generic_category(), kSelf);
  return pid;
}

bool ExitedCleanly(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<int> RunFirstIfAsked(int argc, char** argv) {
  const auto name = FlagValue(argc, argv, kFirstRunFlag);
  if (!name) return std::nullopt;
  const auto reader = ReaderNamed(*name);
  const auto path = FlagValue(argc, argv, kDataFlag);
  if (!reader || !path) {
    std::fprintf(stderr, "usage: %s --first-run=stream|record|floor --data=FILE\n", argv[0]);
    return 2;
  }
  try {
    const std::string text = Serialized(ReadTail(*reader, std::string(*path)));
    std::fputs(text.c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "first run of %s: %s\n", std::string(*name).c_str(), e.what());
    return 1;
  }
}

Sample FirstRunInFreshProcess(Reader reader, const std::string& path) {
  std::vector<std::string> args{kSelf, std::string(kFirstRunFlag) + std::string(NameOf(reader)),
                                std::string(kDataFlag) + path};
  Pipe pipe;
  const pid_t pid = SpawnWithStdout(args, pipe.WriteEnd());
  pipe.CloseWriteEnd();
  std::string output;
  std::exception_ptr readError;
  try {
    output = ReadToEnd(pipe.ReadEnd());
  } catch (...) {
    readError = std::current_exception();  // the child is reaped first all the same
  }
  const bool clean = ExitedCleanly(pid);
  if (readError) std::rethrow_exception(readError);
  if (!clean) {
    throw std::runtime_error("first run of " + std::string(NameOf(reader)) + " failed");
  }
  return Parsed(output);
}

}  // namespace bench

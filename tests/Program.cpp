/*
 * Runs a program as a child and collects its output and exit status against deadlines. The
 * constructor forks and keeps the read ends of two pipes, which Pump drains into one buffer each;
 * ReadLine takes lines from the first and Finish hands over what is left in both. status_ is set
 * when the child is reaped, and tells Finish and the destructor that pid_ must no longer be waited
 * for or killed.
 */
#include "Program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Names in unset or env are left out of the inherited entries and env is appended afterwards, so
// an overridden name keeps no old entry and one in both lists ends up set.
std::vector<std::string> Environment(const ProgramSetup& setup) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const auto overridden = [&](const std::string& other) { return name == other; };
    if (std::any_of(setup.unset.begin(), setup.unset.end(), overridden)) continue;
    if (std::any_of(setup.env.begin(), setup.env.end(),
                    [&](const auto& pair) { return name == pair.first; })) {
      continue;
    }
    env.emplace_back(text);
  }
  for (const auto& [name, value] : setup.env) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into the strings' own storage, so the vector must outlive them unchanged. exec
// needs the null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

const std::string& ProgramPath() {
  static const std::string path = TAILBENCH_PROGRAM;
  return path;
}

Program::Program(const ProgramSetup& setup) {
  // With a wrapper its command becomes argv[0] and the program one of its arguments.
  std::vector<std::string> args = setup.wrapper;
  args.push_back(setup.program);
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  std::vector<std::string> env = Environment(setup);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  int out[2], err[2];
  // Exec closes these descriptors, while the copies dup2 makes stay open. A stray write end in the
  // program would keep a pipe from ending.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  pid_ = ::fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    ::setpgid(0, 0);  // a group of its own, so that whatever it starts is ended with it
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // Done after the redirection, as dup2 would open them again.
    for (int fd : setup.closed) ::close(fd);
    if (!setup.cwd.empty() && ::chdir(setup.cwd.c_str()) != 0) ::_exit(126);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The tests' write ends are closed first, or reading would never meet the end of the output.
  out_ = out[0];
  err_ = err[0];
}

Program::~Program() {
  if (!status_) {
    ::kill(-pid_, SIGKILL);
    int ignored;
    ::waitpid(pid_, &ignored, 0);
  }
  for (int fd : {out_, err_}) {
    if (fd >= 0) ::close(fd);
  }
}

// Reads whatever is ready before Deadline; false once both pipes have ended.
bool Program::Pump(Clock::time_point deadline) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (out_ < 0 && err_ < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A negative timeout would wait for ever. Timeout and error both give true, since the callers
  // watch the clock.
  if (::poll(fds, 2, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return true;
  int* ends[2] = {&out_, &err_};
  std::string* buffers[2] = {&outBuffer_, &errBuffer_};
  for (int i = 0; i < 2; ++i) {
    // A closed pipe with nothing left reports POLLHUP alone; the read then returns 0 and marks it
    // ended.
    if (*ends[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[65536];
    const ssize_t n = ::read(*ends[i], chunk, sizeof chunk);
    if (n > 0) {
      buffers[i]->append(chunk, static_cast<std::size_t>(n));
    } else {
      ::close(*ends[i]);
      *ends[i] = -1;
    }
  }
  return true;
}

std::optional<std::string> Program::ReadLine(std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  for (;;) {
    // A line already buffered is returned even when no time is left. After "a\nb" and the end of
    // output, "a" is returned, then nothing, and "b" stays for Finish.
    const std::size_t end = outBuffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = outBuffer_.substr(0, end);
      outBuffer_.erase(0, end + 1);
      return line;
    }
    if (out_ < 0 || Clock::now() >= deadline || !Pump(deadline)) return std::nullopt;
  }
}

void Program::CloseOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

void Program::Signal(int signal) const { ::kill(-pid_, signal); }

bool Program::EndsWithin(std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  for (;;) {
    int waitStatus = 0;
    // Asked at least once, even when no time is given.
    const pid_t done = ::waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) {
      status_ = StatusOf(waitStatus);
      return true;
    }
    if (Clock::now() >= deadline) return false;
    ::usleep(10'000);
  }
}

ProgramResult Program::Finish(std::chrono::milliseconds within) {
  // The pipes are read to their end first, since a program blocked on a full pipe cannot exit. A
  // process it left behind with a pipe open keeps this going until the deadline.
  const auto deadline = Clock::now() + within;
  while ((out_ >= 0 || err_ >= 0) && Clock::now() < deadline) Pump(deadline);
  if (!status_ && !EndsWithin(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - Clock::now()),
                                       std::chrono::milliseconds(0)))) {
    ::kill(-pid_, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid_, &waitStatus, 0);
    status_ = StatusOf(waitStatus);
  }
  return {*status_, std::exchange(outBuffer_, {}), std::exchange(errBuffer_, {})};
}

ProgramResult RunProgram(const ProgramSetup& setup) { return Program(setup).Finish(); }

ProgramResult RunProgram(std::vector<std::string> args) {
  ProgramSetup setup;
  setup.args = std::move(args);
  return RunProgram(setup);
}

}  // namespace testing_support

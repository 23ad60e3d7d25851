#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The real tailbench program, started by the tests as a child process.
namespace testing_support {

// The built program's path.
const std::string& ProgramPath();

struct ProgramSetup {
  std::vector<std::string> args;
  std::string program = ProgramPath();
  // Unset by default: the command line must work without any display.
  std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<int> closed;           // standard descriptors the program starts without
  std::string cwd;                   // empty: the tests' own
  std::vector<std::string> wrapper;  // a command the program is started through
};

struct ProgramResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

// A running program, its output read through pipes, in a process group of
// its own with whatever it starts. Killed if still running when it goes.
class Program {
 public:
  explicit Program(const ProgramSetup& setup);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }
  // The next line of standard output, without its newline; nothing when the
  // output ended or Within passed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds within = std::chrono::seconds(30));
  // As a reader that goes away does.
  void CloseOutput();
  // Signals the program's whole process group.
  void Signal(int signal) const;
  // True when the program ended within the time given (it is then reaped).
  bool EndsWithin(std::chrono::milliseconds within);
  // Reads the rest of the output and waits for the end, killing the program
  // after Within.
  ProgramResult Finish(std::chrono::milliseconds within = std::chrono::seconds(120));

 private:
  bool Pump(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string outBuffer_, errBuffer_;
  std::optional<int> status_;
};

// Runs a program to its end.
ProgramResult RunProgram(const ProgramSetup& setup);
ProgramResult RunProgram(std::vector<std::string> args);

}  // namespace testing_support

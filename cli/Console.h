#pragma once

#include <string>
#include <string_view>

#include "Writer.h"

// The command line's console: lines on stderr, and a standard output that
// notices when it is closed or its reader has gone.
namespace cli {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitBrokenPipe = 141;  // what a shell shows for a reader that left

// What the command line says on stderr: "tailbench: " and the message.
void Complain(std::string_view message);

// Standard output a line at a time, so that each run shows as it ends and an
// interruption never cuts a line. A write the output cannot take fails: a
// reader that left is noticed silently, any other cause is said on stderr.
class Console final : public report::LineSink {
 public:
  bool Write(std::string_view text) override;
  void Say(std::string_view message) override { Complain(message); }
  bool BrokenPipe() const { return brokenPipe_; }
  // The exit status for an output that could take no more.
  int FailedStatus() const { return brokenPipe_ ? kExitBrokenPipe : kExitFailed; }

 private:
  bool brokenPipe_ = false;
};

// Writes Text to standard output; the exit status.
int WriteOutput(std::string_view text);

// "tailbench[ COMMAND]: WHAT" on stderr and, with Hint, a pointer at the
// command's --help; status 2.
int UsageError(std::string_view command, std::string_view what, bool hint = true);
// "tailbench COMMAND: WHAT" on stderr, for input that cannot be used; status 2.
int InputFailure(std::string_view command, std::string_view what);

}  // namespace cli

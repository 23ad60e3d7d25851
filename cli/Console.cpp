/*
 * Writes the command line's messages to stderr and its output to stdout, and turns the outcome
 * into an exit status. A failed stdout write leaves its cause in brokenPipe_, from which
 * FailedStatus picks 141 or 1.
 */
#include "Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Escape.h"
#include "Failure.h"
#include "Platform.h"

namespace cli {
namespace {

// "tailbench" or "tailbench COMMAND".
std::string Named(std::string_view command) {
  return command.empty() ? "tailbench" : "tailbench " + std::string(command);
}

// A line on stderr that cannot be written has nowhere else to go.
void SayOnStderr(const std::string& line) { static_cast<void>(WriteStream(stderr, line)); }

}  // namespace

void Complain(std::string_view message) {
  SayOnStderr("tailbench: " + report::TerminalText(message) + "\n");
}

bool Console::Write(std::string_view text) {
  // Empty text succeeds without touching stdout, even a closed one.
  if (text.empty()) return true;
  if (WriteStream(stdout, text)) return true;
  // Reads errno before Complain, whose own write could change it.
  brokenPipe_ = errno == EPIPE;
  if (!brokenPipe_) Complain("cannot write the output: " + rtl::ReportText(std::strerror(errno)));
  return false;
}

int WriteOutput(std::string_view text) {
  // Must precede the write: by default SIGPIPE ends a POSIX process before EPIPE can be seen.
  IgnoreBrokenPipe();
  Console console;
  return console.Write(text) ? kExitOk : console.FailedStatus();
}

int UsageError(std::string_view command, std::string_view what, bool hint) {
  const std::string name = Named(command);
  std::string lines = name + ": " + report::TerminalText(what) + "\n";
  // For "plot" this names 'tailbench plot --help'; for an empty command, 'tailbench --help'.
  if (hint) lines += "Try '" + name + " --help' for more information.\n";
  SayOnStderr(lines);
  return kExitUsage;
}

int InputFailure(std::string_view command, std::string_view what) {
  SayOnStderr(Named(command) + ": " + report::TerminalText(what) + "\n");
  return kExitUsage;
}

}  // namespace cli

#include "Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Failure.h"
#include "Platform.h"

namespace cli {
namespace {

// "tailbench" or "tailbench COMMAND".
std::string Named(std::string_view command) {
  return command.empty() ? "tailbench" : "tailbench " + std::string(command);
}

}  // namespace

void Complain(std::string_view message) {
  std::fprintf(stderr, "tailbench: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool Console::Write(std::string_view text) {
  if (text.empty()) return true;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return true;
  brokenPipe_ = errno == EPIPE;
  if (!brokenPipe_)
    Complain("cannot write the output: " + session::ReportText(std::strerror(errno)));
  return false;
}

int WriteOutput(std::string_view text) {
  IgnoreBrokenPipe();
  Console console;
  return console.Write(text) ? kExitOk : console.FailedStatus();
}

int UsageError(std::string_view command, std::string_view what, bool hint) {
  const std::string name = Named(command);
  std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(what.size()), what.data());
  if (hint) std::fprintf(stderr, "Try '%s --help' for more information.\n", name.c_str());
  return kExitUsage;
}

int InputFailure(std::string_view command, std::string_view what) {
  std::fprintf(stderr, "%s: %.*s\n", Named(command).c_str(), static_cast<int>(what.size()),
               what.data());
  return kExitUsage;
}

}  // namespace cli

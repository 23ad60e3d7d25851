#include "SavedCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <variant>

#include "Console.h"
#include "Escape.h"
#include "Failure.h"
#include "Platform.h"
#include "PlotCommand.h"
#include "SavedRuns.h"
#include "posix/Module.h"
#include "posix/SignalHandling.h"

namespace cli {
namespace {

using saved::InputError;
using saved::SavedGroups;

// Only Text is folded to lower case, so End must be given in lower case: "Plot.SVG" ends with
// ".svg", but nothing ends with ".SVG". The folding covers A to Z and does not depend on the
// locale.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != end[i]) return false;
  }
  return true;
}

// A FIFO or a character device such as /dev/stdout takes SVG whatever its
// name; anything else must say which picture it wants.
bool NamesPicture(const std::string& output) {
  return output == plot::kStandardOutput || IsStream(output.c_str()) ||
         EndsWithNoCase(output, ".svg") || EndsWithNoCase(output, ".png");
}

std::string PictureName(const std::string& output) {
  return output == plot::kStandardOutput ? "standard output" : output;
}

// Why -o cannot take the picture, said on stderr, as the exit status; none
// when it can.
std::optional<int> OutputRefused(const PlotOptions& options) {
  if (!NamesPicture(options.output))
    return UsageError("plot", "-o " + options.output + ": the name must end in .svg or .png");
  const saved::OutputCheck check = saved::InputAtOutput(options.files, options.output);
  switch (check.kind) {
    case saved::OutputCheck::Kind::Apart:
      break;
    case saved::OutputCheck::Kind::SameFile:
      return InputFailure("plot", "-o " + options.output + " is the input " +
                                      saved::InputName(check.path) +
                                      "; the picture would overwrite it");
    case saved::OutputCheck::Kind::Unknown:
      Note("plot", "cannot tell whether -o " + options.output + " is one of the inputs: " +
                       (check.output ? PictureName(check.path) : saved::InputName(check.path)) +
                       ": " + std::strerror(check.error) + "; nothing was drawn");
      return kExitFailed;
  }
  return std::nullopt;
}

// What the picture shows of the saved outputs, which are freed before it is
// drawn; or the exit status when one cannot be read or has nothing to draw,
// said on stderr.
std::variant<plot::PlotInput, int> ReadInput(const PlotOptions& options) {
  std::vector<SavedGroups> outputs;
  try {
    for (const std::string& path : options.files) {
      outputs.push_back(saved::ReadGroups(path, true));
      if (saved::NothingToDraw(outputs.back())) {
        Note("plot", saved::InputName(path) + ": nothing to draw, no read run that ended well");
        return kExitFailed;
      }
    }
  } catch (const InputError& error) {
    return InputFailure("plot", error.what());
  }
  return saved::PlotInputOf(outputs, options.labels);
}

// The picture written by the drawing module; none when it was written.
std::optional<plot::WriteFailure> WritePicture(const plot::PlotInput& input,
                                               const std::string& output) {
  plot::WriteFailure failure;
  try {
    const auto write = reinterpret_cast<plot::WritePlotFunction>(
        rtl::LoadModuleSymbol("tailbench-plot", plot::kWritePlotSymbol));
    if (write(input, output, failure)) return std::nullopt;
  } catch (const std::exception& e) {
    return plot::WriteFailure{plot::WriteReason::Drawing, 0, e.what()};
  }
  return failure;
}

// Draws Input into Output; a failure is said with its cause.
int Draw(const plot::PlotInput& input, const std::string& output) {
  // A reader that left and a file past its size limit are failed writes
  // with their cause, not an end with no word.
  IgnoreBrokenPipe();
  rtl::IgnoreFileSizeLimitSignal();
  const std::optional<plot::WriteFailure> failure = WritePicture(input, output);
  if (!failure) return kExitOk;
  if (failure->reason == plot::WriteReason::Write && failure->errorNumber == EPIPE)
    return kExitBrokenPipe;
  Note("plot", rtl::ReportText(failure->message));
  return kExitFailed;
}

}  // namespace

int PlotMain(const PlotOptions& options) {
  if (const std::optional<int> refused = OutputRefused(options)) return *refused;
  const std::variant<plot::PlotInput, int> input = ReadInput(options);
  if (const int* status = std::get_if<int>(&input)) return *status;
  return Draw(std::get<plot::PlotInput>(input), options.output);
}

}  // namespace cli

// C linkage keeps the name as written, so the string in RunCompare finds it, and default
// visibility exports it even from a module built with hidden symbols.
extern "C" __attribute__((visibility("default"))) int TailbenchCompareMain(
    const cli::CompareOptions& options) {
  return cli::CompareMain(options);
}

// RunPlot looks this up by the same spelling. A change to the name on one side only would still
// build and would fail when the command is run.
extern "C" __attribute__((visibility("default"))) int TailbenchPlotMain(
    const cli::PlotOptions& options) {
  return cli::PlotMain(options);
}

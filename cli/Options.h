#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Formats.h"
#include "Session.h"

namespace cli {

// A measuring run, or the window when the plan has no actions.
struct Options {
  session::Plan plan;
  std::string dataFile;  // empty: the one beside the executable
  bool summaryOnly = false;
  report::Format format = report::Format::Text;
  // The arguments as given, for the outputs' context: quoted where a shell
  // would need it, so that the line can be run again.
  std::string given;
};

struct CompareOptions {
  report::Format format = report::Format::Text;
  std::vector<std::string> files;   // BASE, then each NEW
  std::vector<std::string> labels;  // the names of the first files, in order
  // Status 1 when some NEW is slower than BASE by more than this many
  // percent at the comparison's confidence.
  std::optional<double> failIfSlowerPercent;
};

struct PlotOptions {
  std::vector<std::string> files;
  std::vector<std::string> labels;  // the names of the first files, in order
  std::string output;
};

// The commands of the command line; Measure is the one without a name.
enum class Command { Measure, Compare, Plot, Clean };

// What a command line asks for.
struct Request {
  enum class Kind { Window, Run, Compare, Plot, Clean, Help, Version, UsageError };
  Kind kind = Kind::Window;
  Command command = Command::Measure;  // whose help, or whose usage was wrong
  Options options;                     // for Clean, the data file named, if any
  CompareOptions compare;
  PlotOptions plot;
  std::string error;  // what is wrong, for a usage error
  bool hint = true;   // whether a usage error points at --help
  // The window's own options name the platform or the display to open.
  bool displayNamed = false;
};

// Reads Arguments (the program's name first) as bytes: a path comes out as
// it went in, whatever its encoding. Touches nothing, so that a usage error
// leaves everything as it was. Qt's own options for the window (-platform X,
// -display X, -style X...) are taken out first and left to Qt.
Request Parse(std::vector<std::string> arguments);

// How a command line is quoted where the program runs: for a POSIX shell, or
// for cmd.exe and a Windows program's parser.
enum class Quoting { Posix, Windows };
#ifdef _WIN32
inline constexpr Quoting kSystemQuoting = Quoting::Windows;
#else
inline constexpr Quoting kSystemQuoting = Quoting::Posix;
#endif

// Arguments after the program's name, each quoted where the system's shell
// would need it, joined by spaces.
std::string GivenArguments(const std::vector<std::string>& arguments,
                           Quoting quoting = kSystemQuoting);

// Command's name as the user types it: empty for Measure.
std::string_view NameOf(Command command);

// The --help text of Command; DataFile is the data file used when none is
// named, as the help of the commands that use it shows it.
std::string HelpText(Command command, std::string_view dataFile);
// True when Command's help names the data file.
bool NamesDataFile(Command command);
// The --version text: the program's name and version.
std::string VersionText();

}  // namespace cli

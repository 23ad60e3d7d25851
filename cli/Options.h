#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Action { Make, Stream, Record };
enum class Format { Text, Json, Csv };

// The name an action goes by on the command line and in the output.
std::string_view NameOf(Action action);

inline constexpr int kMaxRepeat = 1'000'000;

struct Options {
  std::vector<Action> actions;  // none: open the window
  std::string dataFile;         // empty: the one beside the executable
  int repeat = 1;
  bool cold = false;
  Format format = Format::Text;
};

// What a command line asks for.
struct Request {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  Options options;
  QString error;  // what is wrong, for a usage error
};

// Reads arguments (the program's name first), each decoded as Latin-1, a
// byte a character, so that a path keeps its bytes whatever their encoding;
// the error text of a usage error is in the same form. Needs no application
// object, so the program can decide which one to create. Qt's own options for
// the window (-platform, -display, -style...) are accepted and left to Qt.
Request Parse(const QStringList& arguments);

// The --help text; needs a QCoreApplication.
QString HelpText();
// The --version text: the program's name and version.
QString VersionText();

}  // namespace cli

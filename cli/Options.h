#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Formats.h"
#include "Session.h"

namespace cli {

struct Options {
  session::Plan plan;    // no actions: open the window
  std::string dataFile;  // empty: the one beside the executable
  bool summaryOnly = false;
  report::Format format = report::Format::Text;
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

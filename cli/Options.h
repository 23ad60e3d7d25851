#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Action { Make, Stream, Record };
enum class Format { Text, Json, Csv };
// Interleaved: every round runs each read action once, in an order that
// turns from round to round. Grouped: all runs of one action, then the next.
enum class Order { Interleaved, Grouped };

// The name an action goes by on the command line and in the output.
std::string_view NameOf(Action action);

inline constexpr int kMaxRepeat = 1'000'000;
inline constexpr int kMaxWarmup = 10'000;
inline constexpr double kMaxDuration = 1'000'000;  // seconds

struct Options {
  std::vector<Action> actions;  // none: open the window
  std::string dataFile;         // empty: the one beside the executable
  int repeat = 1;
  int warmup = 0;                  // unmeasured runs of each read action first
  std::optional<double> duration;  // seconds: rounds until spent, instead of repeat
  Order order = Order::Interleaved;
  bool cold = false;
  bool summaryOnly = false;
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

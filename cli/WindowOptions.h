#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Qt's own options for the window (-platform X, --display=X, -reverse...).
// QApplication reads them from the arguments itself; the command line only
// has to take them out of its way.
namespace cli {

struct WindowOptionsFound {
  std::vector<std::string> options;  // as given, each with its value
  bool displayNamed = false;         // a platform or a display is named
};

// Takes Qt's window options out of Arguments, single or double dash, with
// their values as the next argument or after '='. The value of one of the
// command line's own options (TakesValue names them) is left alone, and so
// is everything after an argument EndsOptions is true for ("--", a command).
WindowOptionsFound TakeOutWindowOptions(std::vector<std::string>& arguments,
                                        const std::function<bool(std::string_view)>& takesValue,
                                        const std::function<bool(std::string_view)>& endsOptions);

}  // namespace cli

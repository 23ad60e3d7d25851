/*
 * Splits an argument list in two: options found in a fixed table go to the result, and the rest
 * stay in order in the caller's list. Each argument is matched by its name after the dashes, and
 * the table tells whether the next argument belongs to it. The caller's two callbacks decide which
 * other arguments carry a value and where the search stops.
 */
#include "WindowOptions.h"

#include <algorithm>
#include <array>
#include <optional>

namespace cli {
namespace {

struct WindowOption {
  std::string_view name;
  bool takesValue;
  bool namesDisplay;
};

constexpr std::array kWindowOptions = {
    WindowOption{"platform", true, true},
    WindowOption{"display", true, true},
    WindowOption{"platformpluginpath", true, false},
    WindowOption{"platformtheme", true, false},
    WindowOption{"plugin", true, false},
    WindowOption{"qwindowgeometry", true, false},
    WindowOption{"qwindowicon", true, false},
    WindowOption{"qwindowtitle", true, false},
    WindowOption{"session", true, false},
    WindowOption{"geometry", true, false},
    WindowOption{"style", true, false},
    WindowOption{"stylesheet", true, false},
    WindowOption{"qmljsdebugger", true, false},
    WindowOption{"reverse", false, false},
    WindowOption{"widgetcount", false, false},
    WindowOption{"nograb", false, false},
    WindowOption{"dograb", false, false},
    WindowOption{"sync", false, false},
};

// The option Argument names, and whether its value is in it after '='.
std::optional<std::pair<WindowOption, bool>> WindowOptionOf(std::string_view argument) {
  if (!argument.starts_with('-')) return std::nullopt;
  // A bare "--" leaves an empty name, which matches no entry.
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const auto* option = std::find_if(kWindowOptions.begin(), kWindowOptions.end(),
                                    [&](const WindowOption& o) { return o.name == name; });
  if (option == kWindowOptions.end()) return std::nullopt;
  // A flag given a value, such as -reverse=1, counts as no window option and stays with the
  // caller.
  if (equals != std::string_view::npos && !option->takesValue) return std::nullopt;
  return std::pair{*option, equals != std::string_view::npos};
}

}  // namespace

WindowOptionsFound TakeOutWindowOptions(std::vector<std::string>& arguments,
                                        const std::function<bool(std::string_view)>& takesValue,
                                        const std::function<bool(std::string_view)>& endsOptions) {
  WindowOptionsFound found;
  std::vector<std::string> kept;
  std::size_t i = 0;
  for (; i < arguments.size() && !endsOptions(arguments[i]); ++i) {
    const auto option = WindowOptionOf(arguments[i]);
    if (!option) {
      // Its value moves along unexamined, so one that looks like a window option or an end marker
      // is not mistaken for it.
      kept.push_back(std::move(arguments[i]));
      if (takesValue(kept.back()) && i + 1 < arguments.size())
        kept.push_back(std::move(arguments[++i]));
      continue;
    }
    const auto [info, valueInside] = *option;
    std::string given = std::move(arguments[i]);
    // -platform followed by xcb becomes the one entry "-platform xcb"; a last -platform without a
    // value is still taken out, alone.
    if (info.takesValue && !valueInside && i + 1 < arguments.size()) given += " " + arguments[++i];
    found.options.push_back(std::move(given));
    found.displayNamed = found.displayNamed || info.namesDisplay;
  }
  // The argument that ended the search is kept too.
  for (; i < arguments.size(); ++i) kept.push_back(std::move(arguments[i]));
  arguments = std::move(kept);
  return found;
}

}  // namespace cli

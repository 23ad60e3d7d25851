#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "TailRead.h"

// The actions a run can take: writing the data file, or reading its tail by
// one of the read methods. A read method is added here and in tailread/.
namespace session {

enum class Action { Make, Stream, Record };

struct ActionInfo {
  Action action;
  std::string_view name;                // on the command line and in every output
  std::string_view help;                // a sentence for --help
  tailread::ReadMethod read = nullptr;  // null for make
};

// Every action, make first, then the read methods in the window's order.
std::span<const ActionInfo> Actions();

const ActionInfo& InfoOf(Action action);
std::string_view NameOf(Action action);
std::optional<Action> ActionNamed(std::string_view name);
// Every action's name, as a sentence lists them: "make, stream or record".
std::string ActionNamesInWords();
// The read methods' names alike: "stream or record".
std::string ReadActionNamesInWords();

}  // namespace session

/*
 * Keeps one table of the actions and answers from it the lookups by value and by name, and the
 * lists of names for sentences. A row added to the table reaches all of them.
 */
#include "Actions.h"

#include <algorithm>
#include <array>
#include <vector>

namespace session {
namespace {

// The order of the rows is the order that Actions() and the word lists give.
constexpr std::array kActions = {
    ActionInfo{Action::Make, "make", "write the data file", nullptr},
    ActionInfo{Action::Stream, "stream", "read its last mebibyte through a file stream",
               tailread::StreamTailRead},
    ActionInfo{Action::Record, "record",
               "read it through a file of one-byte records in one block read",
               tailread::RecordTailRead},
};

}  // namespace

std::span<const ActionInfo> Actions() { return kActions; }

const ActionInfo& InfoOf(Action action) {
  // The result is dereferenced without a test for end(), so each Action value needs its row in
  // kActions.
  return *std::find_if(kActions.begin(), kActions.end(),
                       [&](const ActionInfo& info) { return info.action == action; });
}

std::string_view NameOf(Action action) { return InfoOf(action).name; }

std::optional<Action> ActionNamed(std::string_view name) {
  const auto* info = std::find_if(kActions.begin(), kActions.end(),
                                  [&](const ActionInfo& i) { return i.name == name; });
  if (info == kActions.end()) return std::nullopt;
  return info->action;
}

namespace {

// The names of the actions Which takes, as a sentence lists them.
template <class Which>
std::string NamesInWords(Which which) {
  std::vector<std::string_view> names;
  for (const ActionInfo& info : kActions)
    if (which(info)) names.push_back(info.name);
  std::string words;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first: with three names, i = 1 adds ", " and i =
    // 2, the last, adds " or ". A single name gets none, and no names give an empty string.
    if (i > 0) words += i + 1 == names.size() ? " or " : ", ";
    words += names[i];
  }
  return words;
}

}  // namespace

std::string ActionNamesInWords() {
  return NamesInWords([](const ActionInfo&) { return true; });
}

std::string ReadActionNamesInWords() {
  return NamesInWords([](const ActionInfo& info) { return info.read != nullptr; });
}

}  // namespace session

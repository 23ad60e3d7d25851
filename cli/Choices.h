#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "Session.h"

// The choices an option takes, each from one table of names and help: the
// actions (session/Actions.h), the formats (report/Formats.h), which compare
// takes too, and here the orders. Help and usage errors are made from them.
namespace cli {

struct OrderInfo {
  session::Order order;
  std::string_view name;
  std::string_view help;  // the name and what it means
};

std::span<const OrderInfo> Orders();

// The names of a table's choices.
template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
  std::vector<std::string> names;
  for (const auto& choice : table) names.emplace_back(choice.name);
  return names;
}

// Texts listed as people write them: "a", "a or b", "a, b or c".
std::string Listed(const std::vector<std::string>& texts);

// The help of an option taking one of a table's choices: each choice's help, listed.
template <typename Table>
std::string HelpOf(const Table& table) {
  std::vector<std::string> helps;
  for (const auto& choice : table) helps.emplace_back(choice.help);
  return Listed(helps) + ".";
}

// "Unknown WHAT 'x': choose a, b or c." for a value none of a table's names.
template <typename Table>
std::function<std::string(const std::string&)> UnknownChoice(std::string what, const Table& table) {
  return [what = std::move(what), names = NamesOf(table)](const std::string& value) {
    return "Unknown " + what + " '" + value + "': choose " + Listed(names) + ".";
  };
}

// The names of a table joined by Separator: "make|stream|record".
template <typename Table>
std::string JoinedNames(const Table& table, std::string_view separator) {
  std::string joined;
  for (const auto& choice : table)
    joined += (joined.empty() ? "" : std::string(separator)) + std::string(choice.name);
  return joined;
}

// The choice of a table that has Name; the table must have it.
template <typename Table>
const auto& ChoiceNamed(const Table& table, std::string_view name) {
  for (const auto& choice : table)
    if (choice.name == name) return choice;
  return table.front();
}

}  // namespace cli

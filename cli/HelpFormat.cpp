/*
 * Renders the help page of a command as one string. make_help joins the blocks from top to bottom,
 * taking the usage lines and the takes table from the constructor and the rest from the CLI11 app.
 * Name and help pairs go through Entry, running text through Wrapped.
 */
#include "HelpFormat.h"

#include <algorithm>

#include "Text.h"

namespace cli {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kColumn = 22;  // where the help of an entry starts

using report::Columns;

// "  NAME      help", the help wrapped in its column; a name too long for
// its column puts the help on the next line.
std::string Entry(const std::string& name, const std::string& help) {
  std::string line = "  " + name;
  // The 2 keeps at least two spaces before the help: a name of 18 columns gives 20 + 2 = 22 and
  // stays on the line, one of 19 moves its help down.
  if (Columns(line) + 2 > kColumn) {
    line += "\n" + std::string(kColumn, ' ');
  } else {
    line += std::string(kColumn - Columns(line), ' ');
  }
  return line + Wrapped(help, kWidth, kColumn) + "\n";
}

std::string OptionName(const CLI::Option& option) {
  std::string name;
  for (const std::string& s : option.get_snames()) name += (name.empty() ? "-" : ", -") + s;
  for (const std::string& l : option.get_lnames()) name += (name.empty() ? "--" : ", --") + l;
  // A type size of 0 marks a flag, which has no value to show.
  if (option.get_type_size() != 0) name += " " + option.get_type_name();
  return name;
}

}  // namespace

// Width counts from the left edge, indent included. The first line gets no indent, since the
// caller has already filled it. A word too wide for a line is kept whole and runs over.
std::string Wrapped(std::string_view text, std::size_t width, std::size_t indent) {
  std::string out;
  std::size_t column = indent;
  bool lineStart = true;
  while (!text.empty()) {
    if (text.front() == '\n') {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStart = true;
      text.remove_prefix(1);
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
    const std::string_view word = text.substr(0, end);
    // With width 80, a word of 5 at column 74 gives 74 + 1 + 5 = 80 and fits; at column 75 it
    // wraps.
    if (!lineStart && column + 1 + Columns(word) > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Columns(word);
    lineStart = false;
    text.remove_prefix(end);
    // Just one space goes, so a second one comes round as an empty word and is written out. A line
    // break is left for the next pass.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return out;
}

HelpFormat::HelpFormat(std::vector<std::string> usage, std::string takesTitle,
                       std::vector<HelpEntry> takes)
    : usage_(std::move(usage)), takesTitle_(std::move(takesTitle)), takes_(std::move(takes)) {}

std::string HelpFormat::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
  std::string out;
  for (std::size_t i = 0; i < usage_.size(); ++i)
    out += (i == 0 ? "Usage: " : "       ") + usage_[i] + "\n";
  out += Wrapped(app->get_description(), kWidth, 0) + "\n";
  if (!takes_.empty()) {
    out += "\n" + takesTitle_ + ":\n";
    for (const HelpEntry& entry : takes_) out += Entry(entry.name, entry.help);
  }
  out += Options(*app) + Commands(*app);
  if (!app->get_footer().empty()) out += "\n" + Wrapped(app->get_footer(), kWidth, 0) + "\n";
  return out;
}

std::string HelpFormat::Options(const CLI::App& app) const {
  std::string out = "\nOptions:\n";
  for (const CLI::Option* option :
       app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
    out += Entry(OptionName(*option), option->get_description());
  }
  return out;
}

std::string HelpFormat::Commands(const CLI::App& app) const {
  // An empty filter makes CLI11 return every subcommand; the overload without arguments gives
  // those that were parsed.
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  if (commands.empty()) return {};
  std::string out = "\nCommands:\n";
  for (const CLI::App* command : commands)
    out += Entry(command->get_name(), command->get_description());
  return out;
}

}  // namespace cli

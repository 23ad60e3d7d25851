#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

// The look of the help of every command: the usage lines, the description,
// what the command takes, its options, the commands, and a closing text,
// wrapped to 80 columns. An option's names go on one line, "-h, --help", each
// starting two spaces in, where the manual page's checks look for them.
namespace cli {

struct HelpEntry {
  std::string name;
  std::string help;
};

class HelpFormat final : public CLI::Formatter {
 public:
  // Usage: the usage lines after "Usage: ". Takes: what the command takes
  // besides options, under the title TakesTitle.
  HelpFormat(std::vector<std::string> usage, std::string takesTitle, std::vector<HelpEntry> takes);

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

 private:
  std::string Options(const CLI::App& app) const;
  std::string Commands(const CLI::App& app) const;

  std::vector<std::string> usage_;
  std::string takesTitle_;
  std::vector<HelpEntry> takes_;
};

// Text broken into lines of at most Width columns at spaces; every line but
// the first starts with Indent spaces. A line break in Text is kept.
std::string Wrapped(std::string_view text, std::size_t width, std::size_t indent);

}  // namespace cli

#pragma once

#include <QCommandLineParser>
#include <QString>
#include <functional>
#include <optional>
#include <string>

// The commands that work on saved outputs rather than measure: `compare` and
// `plot`. They are chosen by the first argument, before the measuring
// command line is parsed, and load nothing until chosen.
namespace cli {

// True when Argv[1] names such a command.
bool NamesSubcommand(int argc, char** argv);

// The exit status when Argv[1] names such a command and it ran; nothing
// otherwise.
std::optional<int> RunSubcommand(int argc, char** argv);

// Each command; Argv[1] is its name. Returns the exit status.
int CompareMain(int argc, char** argv);
int PlotMain(int argc, char** argv);

// Parses the command's arguments (Argv without the command's name) with its
// options already added, handling --help and --version. Returns the status
// when the command is done (help, version, a usage error), nothing when it
// should go on. Help is Parser's help with Extra's text after it.
std::optional<int> ParseSubcommand(QCommandLineParser& parser, const char* command, int argc,
                                   char** argv,
                                   const std::function<QString(QCommandLineParser&)>& help);

// The bytes of an argument the parser decoded a byte a character.
std::string LocalPath(const QString& argument);

}  // namespace cli

/*
 * Picks a command by the first argument and does the argument parsing the commands can share.
 * RunSubcommand hands over to the command's main function, and ParseSubcommand either returns a
 * final exit status or nothing, which tells the caller to go on.
 */
#include "Subcommands.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Console.h"
#include "Options.h"

namespace cli {

bool NamesSubcommand(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists.
  return argc >= 2 &&
         (argv[1] == std::string_view("compare") || argv[1] == std::string_view("plot"));
}

std::optional<int> RunSubcommand(int argc, char** argv) {
  if (!NamesSubcommand(argc, argv)) return std::nullopt;
  const std::string_view command = argv[1];
  if (command == "compare") return CompareMain(argc, argv);
  if (command == "plot") return PlotMain(argc, argv);
  return std::nullopt;
}

std::optional<int> ParseSubcommand(QCommandLineParser& parser, const char* command, int argc,
                                   char** argv,
                                   const std::function<QString(QCommandLineParser&)>& help) {
  const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Displays this help."));
  parser.addOption(helpOption);
  const QCommandLineOption versionOption = parser.addVersionOption();
  QStringList arguments{QString::fromLatin1(argv[0])};
  // Starts at 2 to leave out the command's name, while argv[0] stays because the parser skips the
  // first entry. Latin-1 maps each byte to one character, so LocalPath can restore a path's exact
  // bytes whatever its encoding.
  for (int i = 2; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
  // parse() reports an error instead of ending the process, so the status can go back to the
  // caller.
  if (!parser.parse(arguments)) return UsageError(command, parser.errorText().toStdString());
  if (parser.isSet(helpOption)) {
    QString text = help(parser);
    // The usage line names the program as started; the command belongs in it.
    const QString usage = QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst();
    if (text.startsWith(usage))
      text.replace(0, usage.size(), QStringLiteral("Usage: tailbench ") + command);
    return WriteOutput(text.toStdString());
  }
  if (parser.isSet(versionOption)) return WriteOutput(VersionText().toStdString() + "\n");
  return std::nullopt;
}

std::string LocalPath(const QString& argument) { return argument.toLatin1().toStdString(); }

}  // namespace cli

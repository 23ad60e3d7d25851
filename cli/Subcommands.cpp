#include "Subcommands.h"

#include <signal.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "CommandLine.h"
#include "Compare.h"
#include "Failure.h"
#include "Options.h"
#include "PlotCommand.h"

namespace cli {

bool NamesSubcommand(int argc, char** argv) {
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
  for (int i = 2; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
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

int UsageError(const char* command, const std::string& what) {
  std::fprintf(stderr, "tailbench %s: %s\nTry 'tailbench %s --help' for more information.\n",
               command, what.c_str(), command);
  return kExitUsage;
}

int InputFailure(const char* command, const std::string& what) {
  std::fprintf(stderr, "tailbench %s: %s\n", command, what.c_str());
  return kExitUsage;
}

int WriteOutput(const std::string& text) {
  ::signal(SIGPIPE, SIG_IGN);
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return kExitOk;
  if (errno == EPIPE) return kExitBrokenPipe;
  std::fprintf(stderr, "tailbench: cannot write the output: %s\n",
               ReportText(std::strerror(errno)).c_str());
  return kExitFailed;
}

std::string LocalPath(const QString& argument) { return argument.toLatin1().toStdString(); }

}  // namespace cli

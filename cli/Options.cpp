#include "Options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>

#include "SysUtils.h"

namespace cli {
namespace {

const QString kDataFile = QStringLiteral("data-file");
const QString kRepeat = QStringLiteral("repeat");
const QString kCold = QStringLiteral("cold");
const QString kFormat = QStringLiteral("format");
const QString kWarmup = QStringLiteral("warmup");
const QString kDuration = QStringLiteral("duration");
const QString kOrder = QStringLiteral("order");
const QString kSummaryOnly = QStringLiteral("summary-only");

// Qt's own options for a GUI program. QApplication takes them out of the
// arguments itself, so they only need to be let through here.
constexpr std::array kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// DataFile: the data file used when none is named, as the help shows it; on
// a line of its own, where Qt does not wrap it.
void SetUp(QCommandLineParser& parser, const QString& dataFile = {}) {
  parser.setApplicationDescription(
      QStringLiteral(
          "Reads the last mebibyte of a 50-MiB text file into a list of lines, two ways,\n"
          "and shows how long each took and how much the heap grew.\n"
          "Without an action it opens the window; with actions it runs them in order\n"
          "and prints one result a run.\n"
          "Data file: %1")
          .arg(dataFile));
  // -platform and -display are single-dash words, as Qt's own options are.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Not addHelpOption: its --help-all would promise Qt's options, which the
  // command line's help does not list.
  parser.addOption(
      {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
  parser.addVersionOption();
  parser.addOptions({
      {kDataFile,
       QStringLiteral("The data file to write and read, instead of the one named above "
                      "(the window takes it too)."),
       QStringLiteral("path")},
      {kRepeat,
       QStringLiteral("Run each read action N times (1 to 1000000; default 1); make "
                      "runs once, first. Two or more read actions run in N rounds of one "
                      "run each, their order turning from round to round."),
       QStringLiteral("N")},
      {kDuration,
       QStringLiteral("Instead of --repeat: run rounds until SECONDS have passed (at most "
                      "1000000 rounds)."),
       QStringLiteral("seconds")},
      {kWarmup,
       QStringLiteral("Run each read action N times more before the measured runs (0 to "
                      "10000; default 0); they are shown as warm-up and count in no figure."),
       QStringLiteral("N")},
      {kOrder,
       QStringLiteral("interleaved (default: rounds, the order turning from one to the next) "
                      "or grouped (all runs of one action, then the next)."),
       QStringLiteral("order")},
      {kSummaryOnly, QStringLiteral("Print only the summaries and the comparison, not every run.")},
      {kCold, QStringLiteral("Before every read run, drop the data file from the page cache, "
                             "and check that it is gone.")},
      {kFormat,
       QStringLiteral("text (default), json (a JSON object a line: one a run, then a "
                      "summary per repeated read action and the comparison) or csv (one "
                      "table: a header, then a row a run, summary and comparison)."),
       QStringLiteral("format")},
  });
  for (const char* name : kQtOptionsWithValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(
      QStringLiteral("action"),
      QStringLiteral("make: write the data file. stream: read its last mebibyte through a "
                     "file stream. record: read it through a file of one-byte records in "
                     "one block read."),
      QStringLiteral("[make|stream|record]..."));
}

// A whole number from Least to Most, digits only, or nothing.
std::optional<int> WholeNumber(const QString& text, int least, int most) {
  const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
  bool ok = false;
  const int value = digits ? text.toInt(&ok) : 0;
  if (!ok || value < least || value > most) return std::nullopt;
  return value;
}

// Seconds as a plain decimal number, above zero.
std::optional<double> Seconds(const QString& text) {
  const bool plain = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.';
  });
  bool ok = false;
  const double value = plain ? text.toDouble(&ok) : 0;
  if (!ok || !(value > 0) || value > session::kMaxDuration) return std::nullopt;
  return value;
}

Request UsageError(QString error) {
  Request request;
  request.kind = Request::Kind::UsageError;
  request.error = std::move(error);
  return request;
}

}  // namespace

Request Parse(const QStringList& arguments) {
  QCommandLineParser parser;
  SetUp(parser);
  if (!parser.parse(arguments)) return UsageError(parser.errorText());
  Request request;
  if (parser.isSet(QStringLiteral("help"))) {
    request.kind = Request::Kind::Help;
    return request;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    request.kind = Request::Kind::Version;
    return request;
  }

  Options& options = request.options;
  session::Plan& plan = options.plan;
  for (const QString& name : parser.positionalArguments()) {
    const auto action = session::ActionNamed(name.toStdString());
    if (!action) {
      return UsageError(
          QStringLiteral("Unknown action '%1': choose make, stream or record.").arg(name));
    }
    plan.actions.push_back(*action);
  }
  if (parser.isSet(kDataFile)) {
    const QString path = parser.value(kDataFile);
    if (path.isEmpty()) return UsageError(QStringLiteral("--data-file needs a path."));
    options.dataFile = path.toLatin1().toStdString();
  }
  if (parser.isSet(kRepeat)) {
    const QString text = parser.value(kRepeat);
    const auto repeat = WholeNumber(text, 1, session::kMaxRepeat);
    if (!repeat) {
      return UsageError(
          QStringLiteral("--repeat takes a whole number from 1 to 1000000, not '%1'.").arg(text));
    }
    plan.repeat = *repeat;
  }
  if (parser.isSet(kDuration)) {
    if (parser.isSet(kRepeat))
      return UsageError(QStringLiteral("--duration and --repeat exclude each other."));
    const QString text = parser.value(kDuration);
    plan.duration = Seconds(text);
    if (!plan.duration) {
      return UsageError(
          QStringLiteral("--duration takes seconds above 0, up to 1000000, not '%1'.").arg(text));
    }
  }
  if (parser.isSet(kWarmup)) {
    const QString text = parser.value(kWarmup);
    const auto warmup = WholeNumber(text, 0, session::kMaxWarmup);
    if (!warmup) {
      return UsageError(
          QStringLiteral("--warmup takes a whole number from 0 to 10000, not '%1'.").arg(text));
    }
    plan.warmup = *warmup;
  }
  if (parser.isSet(kOrder)) {
    const QString order = parser.value(kOrder);
    if (order == QLatin1String("interleaved")) {
      plan.order = session::Order::Interleaved;
    } else if (order == QLatin1String("grouped")) {
      plan.order = session::Order::Grouped;
    } else {
      return UsageError(
          QStringLiteral("Unknown order '%1': choose interleaved or grouped.").arg(order));
    }
  }
  options.summaryOnly = parser.isSet(kSummaryOnly);
  plan.summed = options.summaryOnly;
  plan.cold = parser.isSet(kCold);
  if (parser.isSet(kFormat)) {
    const QString format = parser.value(kFormat);
    if (format == QLatin1String("text")) {
      options.format = report::Format::Text;
    } else if (format == QLatin1String("json")) {
      options.format = report::Format::Json;
    } else if (format == QLatin1String("csv")) {
      options.format = report::Format::Csv;
    } else {
      return UsageError(
          QStringLiteral("Unknown format '%1': choose text, json or csv.").arg(format));
    }
  }
  if (plan.actions.empty()) {
    for (const QString& name :
         {kRepeat, kCold, kFormat, kWarmup, kDuration, kOrder, kSummaryOnly}) {
      if (parser.isSet(name)) {
        return UsageError(
            QStringLiteral("--%1 goes with an action (make, stream or record).").arg(name));
      }
    }
  }
  return request;
}

QString HelpText() {
  QString dataFile;
  try {
    dataFile = QFile::decodeName(QByteArray::fromStdString(rtl::DataFilePath()));
  } catch (const std::exception& failure) {
    dataFile = QStringLiteral("none (%1)").arg(QString::fromLocal8Bit(failure.what()));
  }
  QCommandLineParser parser;
  SetUp(parser, dataFile);
  return parser.helpText();
}

QString VersionText() { return QStringLiteral("tailbench " TAILBENCH_VERSION); }

}  // namespace cli

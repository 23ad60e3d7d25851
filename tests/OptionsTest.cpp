/*
 * Feeds command lines to the parser and compares the Request that comes back with the expected
 * one. The cases go through Parsed, which puts the program's name in front, except those for the
 * quoting and the help text, which call their functions directly. A Request carries a kind, which
 * says which of its other parts count: options for a window, a run or a clean, compare and plot
 * for those two commands, error for a usage error. Mistakes in the arguments are expected as that
 * last kind with an exact message, so changing a message in the parser means changing it here too.
 * The tests share no state and can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Actions.h"
#include "Options.h"

using cli::Command;
using cli::Parse;
using cli::Request;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Takes the arguments by value because it changes them: the program's name goes in front, where
// the parser expects it as in argv. The caller's list stays as written and can still be printed in
// a failure message.
Request Parsed(std::vector<std::string> args) {
  args.insert(args.begin(), "tailbench");
  return Parse(std::move(args));
}

}  // namespace

// Qt's own options reach the window untouched and are no concern of the
// command line's; the value of one of its own options is never taken for one.
TEST(ParseWindowOptions, AreTakenOutForTheWindowAlone) {
  // displayNamed follows the options that choose a platform or a display, in one-dash, two-dash
  // and = spelling; a style leaves it false. In the last row -display is the value of --data-file,
  // so it becomes the file's name and displayNamed stays false.
  struct Case {
    std::vector<std::string> args;
    bool displayNamed;
    std::string dataFile;
  } cases[] = {
      {{"-platform", "offscreen"}, true, ""},
      {{"--platform=offscreen"}, true, ""},
      {{"--display", ":1", "--data-file", "d.txt"}, true, "d.txt"},
      {{"-style", "fusion", "-reverse"}, false, ""},
      {{"-stylesheet=a.qss", "--data-file=x"}, false, "x"},
      {{"--data-file", "-display"}, false, "-display"},
  };
  for (const Case& c : cases) {
    const Request request = Parsed(c.args);
    // The parser's own message is printed on a mismatch, since a wrong kind here is most likely a
    // refusal.
    EXPECT_EQ(request.kind, Request::Kind::Window)
        << ::testing::PrintToString(c.args) << request.error;
    EXPECT_EQ(request.displayNamed, c.displayNamed) << ::testing::PrintToString(c.args);
    EXPECT_EQ(request.options.dataFile, c.dataFile) << ::testing::PrintToString(c.args);
  }
  // The same option is refused once an action is named, because no window opens then. The message
  // repeats the option together with its value.
  const Request withAction = Parsed({"-platform", "offscreen", "make"});
  EXPECT_EQ(withAction.kind, Request::Kind::UsageError);
  EXPECT_EQ(withAction.error,
            "-platform offscreen is an option of the window, which opens only without an action.");
}

// Gives nearly every field a value other than its default, so that an option that is parsed but
// not stored shows up.
TEST(ParseMeasuring, FillsThePlanFromEveryOption) {
  const Request request = Parsed({"--data-file", "first", "stream", "record", "--repeat", "010",
                                  "--warmup", "2", "--order", "grouped", "--format", "csv",
                                  "--summary-only", "--cold", "--data-file", "n\xff\xfe.txt"});
  // Stops the test here when the line is refused, since the plan checked below would then mean
  // nothing.
  ASSERT_EQ(request.kind, Request::Kind::Run) << request.error;
  const session::Plan& plan = request.options.plan;
  // ElementsAre also checks the order: actions stay in the order they were typed.
  EXPECT_THAT(plan.actions, ElementsAre(session::Action::Stream, session::Action::Record));
  // Read as octal, 010 would give 8.
  EXPECT_EQ(plan.repeat, 10) << "decimal, not octal";
  EXPECT_EQ(plan.warmup, 2);
  EXPECT_EQ(plan.order, session::Order::Grouped);
  EXPECT_TRUE(plan.cold);
  EXPECT_TRUE(plan.summed);
  // No --duration was given, so the plan must show none; the number of rounds alone decides when
  // the run ends.
  EXPECT_FALSE(plan.duration);
  EXPECT_EQ(request.options.format, report::Format::Csv);
  // The last one given counts, byte for byte.
  EXPECT_EQ(request.options.dataFile, "n\xff\xfe.txt");

  const Request timed = Parsed({"record", "--duration", "2.5"});
  ASSERT_EQ(timed.kind, Request::Kind::Run) << timed.error;
  // 2.5 has an exact binary form, so comparing for equality is sound here; a value such as 2.4
  // would depend on how it was rounded.
  EXPECT_EQ(timed.options.plan.duration, 2.5);
}

// A parse builds only the options its arguments name; one written with
// =VALUE is named too, and one given together with what it excludes, or
// followed by another option where its value should be, is still refused.
TEST(ParseMeasuring, ReadsOptionsWrittenWithEqualsAsNamed) {
  const Request request = Parsed(
      {"--repeat=3", "--warmup=1", "--order=grouped", "--format=json", "--cold=true", "stream"});
  ASSERT_EQ(request.kind, Request::Kind::Run) << request.error;
  EXPECT_EQ(request.options.plan.repeat, 3);
  EXPECT_EQ(request.options.plan.warmup, 1);
  EXPECT_EQ(request.options.plan.order, session::Order::Grouped);
  EXPECT_EQ(request.options.format, report::Format::Json);
  EXPECT_TRUE(request.options.plan.cold);

  // Each option is valid by itself, so only the check between the two can refuse this line.
  const Request both = Parsed({"stream", "--duration=1", "--repeat=2"});
  EXPECT_EQ(both.error, "--duration and --repeat exclude each other.");
  // Only the kind is checked, not the wording. Were --cold taken as the value of --order, the
  // refusal would have to come from the list of orders instead.
  const Request valueless = Parsed({"stream", "--order", "--cold"});
  EXPECT_EQ(valueless.kind, Request::Kind::UsageError);
}

// Covers what the two commands accept, what they refuse, and which help each one leads to.
TEST(ParseCommands, CompareAndPlotTakeTheirOwnOptions) {
  const Request compare = Parsed({"compare", "--format", "json", "a.json", "b.json"});
  ASSERT_EQ(compare.kind, Request::Kind::Compare) << compare.error;
  EXPECT_EQ(compare.compare.format, report::Format::Json);
  EXPECT_THAT(compare.compare.files, ElementsAre("a.json", "b.json"));

  // A label names one input, wherever it stands, in the order given.
  const Request labelled = Parsed({"compare", "--label", "old", "a.json", "b.json", "c.json",
                                   "--label=new one", "--label", "-x"});
  ASSERT_EQ(labelled.kind, Request::Kind::Compare) << labelled.error;
  EXPECT_THAT(labelled.compare.files, ElementsAre("a.json", "b.json", "c.json"));
  EXPECT_THAT(labelled.compare.labels, ElementsAre("old", "new one", "-x"));

  // The "-" after -o is the output and must not be counted as an input, although a lone "-"
  // elsewhere in the line means standard input. The options stand between and after the files to
  // show that position does not matter.
  const Request plot =
      Parsed({"plot", "a.json", "-o", "-", "b.json", "--label", "before", "--label", "after"});
  ASSERT_EQ(plot.kind, Request::Kind::Plot) << plot.error;
  EXPECT_THAT(plot.plot.files, ElementsAre("a.json", "b.json"));
  EXPECT_THAT(plot.plot.labels, ElementsAre("before", "after"));
  EXPECT_EQ(plot.plot.output, "-");

  // Labels are matched to inputs by position, so there may not be more of them than inputs: 3 for
  // 2 is refused, 3 for 3 passes above. The repeated x has a y between, so comparing neighbours
  // alone would miss it. Standard input is used up by one reading, hence the single "-".
  const struct {
    std::vector<std::string> args;
    const char* error;
  } wrong[] = {
      {{"compare", "a.json"}, "needs two files or more, BASE.json and NEW.json..."},
      {{"compare", "--label", "x", "--label", "y", "--label", "z", "a.json", "b.json"},
       "3 labels for 2 inputs; give at most one --label an input"},
      {{"plot", "--label", "x", "--label", "y", "a.json", "-o", "p.svg"},
       "2 labels for 1 input; give at most one --label an input"},
      {{"compare", "--label", "", "a.json", "b.json"}, "--label needs a name."},
      {{"compare", "--label", "x", "--label", "y", "--label", "x", "a", "b", "c"},
       "--label x is given twice; give each input a name of its own"},
      {{"plot", "--label", "same", "--label", "same", "a.json", "b.json", "-o", "p.svg"},
       "--label same is given twice; give each input a name of its own"},
      {{"compare", "a.json", "-", "-"}, "standard input (-) can be read only once"},
      {{"plot", "-", "-", "-o", "p.svg"}, "standard input (-) can be read only once"},
  };
  for (const auto& c : wrong) {
    const Request request = Parsed(c.args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError) << c.args.back();
    EXPECT_EQ(request.error, c.error);
  }

  // Help is answered before the command's own demands are checked: compare -h names no files,
  // which would otherwise be a usage error. Without a command the help is that of measuring.
  const std::pair<std::vector<std::string>, Command> helps[] = {
      {{"--help"}, Command::Measure},
      {{"compare", "-h"}, Command::Compare},
      {{"plot", "--help"}, Command::Plot},
      {{"clean", "--help"}, Command::Clean}};
  for (const auto& [args, command] : helps) {
    const Request help = Parsed(args);
    EXPECT_EQ(help.kind, Request::Kind::Help);
    EXPECT_EQ(help.command, command);
  }
  // The version too is given without the inputs and the output that plot needs.
  EXPECT_EQ(Parsed({"plot", "-v"}).kind, Request::Kind::Version);
}

// The outputs' context gives the arguments so that the system's shell runs
// them again: a POSIX shell, or on Windows cmd.exe and the program's parser.
TEST(ParseMeasuring, GivenArgumentsAreQuotedAsAShellReadsThem) {
  using cli::Quoting;
  // The first argument is the program's name and is left out, so a list with nothing else gives an
  // empty text. An empty argument must be written as a pair of quotes or it would vanish when run
  // again. In POSIX quoting a single quote closes the string, stands escaped, and opens it again:
  // it's becomes 'it'\''s'. $HOME and a* need quotes there but stay bare for Windows, where & and
  // | need them instead.
  const struct {
    Quoting quoting;
    std::vector<std::string> args;
    const char* given;
  } cases[] = {
      {Quoting::Posix, {"tailbench"}, ""},
      {Quoting::Posix,
       {"tailbench", "--repeat", "5", "stream", "--tail-size=4K,1M"},
       "--repeat 5 stream --tail-size=4K,1M"},
      {Quoting::Posix,
       {"tailbench", "--data-file", "/a b/it's.txt", "stream"},
       "--data-file '/a b/it'\\''s.txt' stream"},
      {Quoting::Posix, {"tailbench", "", "$HOME", "a*", "x\ny"}, "'' '$HOME' 'a*' 'x\ny'"},
      {Quoting::Windows, {"tailbench"}, ""},
      {Quoting::Windows,
       {"tailbench", "--data-file", "Z:\\tmp\\tb\\data.txt", "--repeat", "5", "stream"},
       "--data-file Z:\\tmp\\tb\\data.txt --repeat 5 stream"},
      {Quoting::Windows,
       {"tailbench", "--data-file", "C:\\Program Files\\it's.txt"},
       "--data-file \"C:\\Program Files\\it's.txt\""},
      // Backslashes before a quote, or before the closing one, are doubled.
      {Quoting::Windows, {"tailbench", "C:\\a b\\"}, "\"C:\\a b\\\\\""},
      {Quoting::Windows, {"tailbench", "say \"hi\\\""}, "\"say \\\"hi\\\\\\\"\""},
      {Quoting::Windows,
       {"tailbench", "", "a&b", "x|y", "$HOME", "a*"},
       "\"\" \"a&b\" \"x|y\" $HOME a*"},
  };
  // The quoting is passed in, so both styles are checked on whichever system runs the test.
  for (const auto& c : cases) EXPECT_EQ(cli::GivenArguments(c.args, c.quoting), c.given);
  // Parse fills this text itself, in the quoting it picks. Nothing here needs quotes, so the
  // result is the same in either style.
  EXPECT_EQ(Parsed({"--repeat", "2", "stream"}).options.given, "--repeat 2 stream");
}

// Checks that clean stands alone: it shares --data-file with measuring but goes with no action,
// whichever of the two comes first.
TEST(ParseCommands, CleanTakesTheDataFileAndNothingElse) {
  const Request plain = Parsed({"clean"});
  ASSERT_EQ(plain.kind, Request::Kind::Clean) << plain.error;
  EXPECT_EQ(plain.options.dataFile, "");
  const Request named = Parsed({"clean", "--data-file", "a b.txt"});
  ASSERT_EQ(named.kind, Request::Kind::Clean) << named.error;
  EXPECT_EQ(named.options.dataFile, "a b.txt");

  // An option before clean is answered with the whole line put right, ready to be typed again. The
  // other two rows differ only in order, and each order has its own message.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--data-file", "x.txt", "clean"},
       "--data-file goes after clean: tailbench clean --data-file x.txt"},
      {{"clean", "stream"}, "The following argument was not expected: stream"},
      {{"stream", "clean"},
       "an action and clean do not go together: tailbench clean removes the data file they use."},
  };
  for (const auto& [args, error] : refused) {
    const Request request = Parsed(args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError);
    EXPECT_EQ(request.error, error);
  }
  EXPECT_THAT(cli::HelpText(Command::Clean, "/data/tailbench.txt"),
              HasSubstr("Data file: /data/tailbench.txt"));
}

// One line says where an option given before a command goes.
TEST(ParseCommands, OptionsBeforeACommandAreToldWhereTheyGo) {
  // Where the option belongs to the command, the message moves it behind the command and ahead of
  // what already stood there: --format=csv comes before --format text, and its = form is written
  // with a space. Where it belongs to the actions, as --repeat does, no corrected line exists and
  // the message names the actions instead.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--format", "json", "compare", "a b.json", "c.json"},
       "--format goes after compare: tailbench compare --format json a b.json c.json"},
      {{"--format=csv", "compare", "--format", "text", "a", "b"},
       "--format goes after compare: tailbench compare --format csv --format text a b"},
      {{"--repeat", "3", "plot", "a", "-o", "p.svg"},
       "--repeat goes with an action (" + session::ActionNamesInWords() + "), not with plot."},
  };
  for (const auto& [args, error] : cases) {
    const Request request = Parsed(args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError);
    EXPECT_EQ(request.error, error);
    EXPECT_FALSE(request.hint) << "the line itself says what to type";
  }
}

// An option that wants a value and ends the line, and an action named twice,
// are said in the program's words.
TEST(ParseMeasuring, AMissingValueAndARepeatedActionAreNamed) {
  // The missing value is reported ahead of other faults: compare a.json --format also has a file
  // too few, and --repeat alone has no action. Each message ends with the placeholder for the
  // value, such as N or PCT, and names the option as it was typed.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"stream", "--repeat"}, "--repeat needs a value: N."},
      {{"--repeat"}, "--repeat needs a value: N."},
      {{"compare", "a.json", "--format"}, "--format needs a value: FORMAT."},
      {{"compare", "a.json", "b.json", "--fail-if-slower"}, "--fail-if-slower needs a value: PCT."},
      {{"plot", "a.json", "-o"}, "-o needs a value: FILE."},
      {{"stream", "stream", "--repeat", "3"},
       "stream is given twice: repeated runs go in rounds of one run of each action; name it "
       "once."},
  };
  for (const auto& [args, error] : cases) {
    const Request request = Parsed(args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError);
    EXPECT_EQ(request.error, error);
  }
}

// An option written with "=" and nothing after it names nothing: the next
// argument is not taken for its value.
TEST(ParseMeasuring, AnEmptyDataFileIsRefused) {
  // If the next argument were swallowed, the first line would lose its action and the second would
  // be left with a stray 2; both must instead give the same message about the path.
  for (const auto& args : {std::vector<std::string>{"--data-file=", "stream"},
                           std::vector<std::string>{"--data-file=", "--repeat", "2", "stream"}}) {
    const Request request = Parsed(args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError);
    EXPECT_EQ(request.error, "--data-file needs a path.");
  }
}

// Every line of every help fits 80 columns, and an option's line starts
// two spaces in, where the manual page's checks look.
TEST(HelpText, FitsEightyColumns) {
  for (const Command command :
       {Command::Measure, Command::Compare, Command::Plot, Command::Clean}) {
    // The help shows the data file's path, so the path's length counts towards the width; a short
    // fixed one keeps the result the same on each machine.
    std::istringstream help(cli::HelpText(command, "/data/tailbench.txt"));
    bool options = false, sawOptions = false;
    for (std::string line; std::getline(help, line);) {
      std::size_t columns = 0;
      // Counts characters, not bytes: in UTF-8 each byte after a character's first has the form
      // 10xxxxxx and is skipped. For the bytes C3 A9, C3 masked gives C0 and counts, A9 gives 80
      // and does not, so the two make one column.
      for (const char c : line) columns += (c & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << line;
      // Sets both flags: options marks the block being read and is cleared by the next blank line,
      // while sawOptions stays set for the check after the loop.
      if (line == "Options:") sawOptions = options = true;
      if (line.empty()) options = false;
      if (options && line.starts_with(" ")) {
        // An indented line in the block is either an option, two spaces in, or the continuation of
        // a description, indented much further. Anything between the two fails.
        EXPECT_TRUE(line.starts_with("  -") || line.starts_with("                  ")) << line;
      }
    }
    // Without the heading the indentation check would be skipped for the whole text and pass
    // without having looked at anything.
    EXPECT_TRUE(sawOptions) << cli::NameOf(command);
  }
}

// Sizes in bytes or binary multiples; a list or a range of tails is a
// sweep, smallest first.
TEST(ParseSizes, TakeBytesSuffixesListsAndRanges) {
  using Sizes = std::vector<std::int64_t>;
  // The 64-bit type matters: 3 * 1024 * M below is 3221225472, too large for a 32-bit int.
  constexpr std::int64_t K = 1024, M = K * K;
  // A range multiplies by 4 unless a factor follows the colon. 4K..100K gives 4K, 16K and 64K; the
  // next would be 256K, past the end, so 100K closes the list. With factor 3, 27K is followed by
  // 64K because 81K is too large. A list is sorted, so 64K,4K,1M starts with 4K.
  const struct {
    std::string tail;
    Sizes tails;
  } cases[] = {
      {"1M", {M}},
      {"4096", {4 * K}},
      {"4k", {4 * K}},
      {"1G", {1024 * M}},
      {"1", {1}},
      {"64K,4K,1M", {4 * K, 64 * K, M}},
      {"4K..64M", {4 * K, 16 * K, 64 * K, 256 * K, M, 4 * M, 16 * M, 64 * M}},
      {"4K..64K:2", {4 * K, 8 * K, 16 * K, 32 * K, 64 * K}},
      // The named end is the last size, where the factor reaches it or not.
      {"4K..100K", {4 * K, 16 * K, 64 * K, 100 * K}},
      {"1K..64K:3", {K, 3 * K, 9 * K, 27 * K, 64 * K}},
      {"4K..5K:2", {4 * K, 5 * K}},
      {"1m,1g", {M, 1024 * M}},
      {"1..1G:1024", {1, K, M, 1024 * M}},
  };
  for (const auto& c : cases) {
    const Request request = Parsed({"stream", "--tail-size", c.tail});
    // Ends the whole test at the first row refused, so later rows are not tried; the message names
    // the row.
    ASSERT_EQ(request.kind, Request::Kind::Run) << c.tail << ": " << request.error;
    EXPECT_EQ(request.options.plan.tails, c.tails) << c.tail;
  }
  // Given twice, like any option, the last counts.
  EXPECT_EQ(Parsed({"stream", "--tail-size", "1M", "--tail-size", "4K"}).options.plan.tails,
            Sizes{4 * K});
  const Request make = Parsed({"make", "--file-size", "3G", "--line-length", "80"});
  ASSERT_EQ(make.kind, Request::Kind::Run) << make.error;
  EXPECT_EQ(make.options.plan.fileSize, 3 * 1024 * M);
  EXPECT_EQ(make.options.plan.lineLength, 80);
  // Without them, the window's sizes.
  const session::Plan plain = Parsed({"make", "stream"}).options.plan;
  EXPECT_EQ(plain.tails, Sizes{M});
  EXPECT_EQ(plain.fileSize, 50 * M);
  EXPECT_EQ(plain.lineLength, 1024);
}

// Covers sizes that are out of bounds or malformed, and size options given to an action that has
// no use for them.
TEST(ParseSizes, RefuseWhatNamesNoSizeInTheProgramsWords) {
  // The bounds are tried from both sides: 0 and 2G for a tail of 1 to 1G, 2 and 17M for a line of
  // 3 to 16777216 bytes, which is 16M. A factor of 1 would never reach the end of its range. A
  // size named twice is refused, not merged. Rows with an empty error expect a refusal in whatever
  // words.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"stream", "--tail-size", "0"},
       "--tail-size takes sizes from 1 to 1G, in bytes or with K, M or G (binary multiples), as a "
       "list (4K,64K) or a range (4K..64M, 4K..64M:2), not '0'."},
      {{"stream", "--tail-size", "2G"},
       "--tail-size takes sizes from 1 to 1G, in bytes or with K, M "
       "or G (binary multiples), as a list (4K,64K) or a range "
       "(4K..64M, 4K..64M:2), not '2G'."},
      {{"stream", "--tail-size", "1.5M"}, ""},
      {{"stream", "--tail-size", "-4K"}, ""},
      {{"stream", "--tail-size", "4K,,8K"}, ""},
      {{"stream", "--tail-size", "4K,8K,4K"}, "--tail-size names 4K twice."},
      {{"stream", "--tail-size", "64M..4K"},
       "--tail-size's range goes from a smaller size to a larger, not '64M..4K'."},
      {{"stream", "--tail-size", "4K..64M:1"},
       "--tail-size's range grows by a whole factor from 2 to 1024, not '1'."},
      {{"make", "--tail-size", "4K"},
       "--tail-size goes with a read action (" + session::ReadActionNamesInWords() + ")."},
      {{"stream", "--file-size", "1M"}, "--file-size goes with make, which writes the data file."},
      // Without any action, a size still says what it goes with.
      {{"--tail-size", "1M"},
       "--tail-size goes with a read action (" + session::ReadActionNamesInWords() + ")."},
      {{"--line-length", "80"}, "--line-length goes with make, which writes the data file."},
      {{"make", "--file-size", "2T"},
       "--file-size takes a size from 0 to 1024G, in bytes or with K, "
       "M or G (binary multiples), not '2T'."},
      {{"make", "--line-length", "2"},
       "--line-length takes a whole number of bytes from 3 (a '#' and CR LF) to 16777216, not "
       "'2'."},
      {{"make", "--line-length", "17M"}, ""},
  };
  for (const auto& c : cases) {
    const Request request = Parsed(c.args);
    EXPECT_EQ(request.kind, Request::Kind::UsageError) << ::testing::PrintToString(c.args);
    // The kind has been checked for each row by now; the exact words are compared only where the
    // row gives them.
    if (!c.error.empty()) {
      EXPECT_EQ(request.error, c.error);
    }
  }
}

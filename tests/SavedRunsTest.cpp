/*
 * Feeds hand-written saved outputs to SavedRunsReader and checks either what it hands to its
 * visitor or the InputError it throws. The constants hold a good line of each kind, and Replaced,
 * RunWith and WithMember derive the other lines by editing their text. ReadText joins a Recorder
 * to a reader, feeds the text whole or in pieces, finishes, and returns copies of what was
 * visited. Tables of cases cover good lines, bad lines and single members; a loop of random edits
 * then looks for figures that slip through, and OversizedNumber is tested by itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Actions.h"
#include "SavedLine.h"
#include "SavedRuns.h"

using ::testing::StartsWith;

namespace {

// A run line as the measuring runs write it, with one part replaced.
const std::string kRun =
    R"({"format_version":2,"action":"stream","run":1,"runs":3,"round":1,"warmup":false,)"
    R"("ok":true,"time_text":"0 msec","heap_text":"1,064 kbyte","elapsed_us":150.125,)"
    R"("heap_growth_bytes":1089560,"cold":false,"data_file":"/data/tailbench.txt",)"
    R"("file_size":52428800,"error":null,"tail_size":1048576,"line_length":null,"bytes_read":1048576,)"
    R"("lines":1024,"reason":null,"error_number":null})";
// A context makes the reader ask more of the lines after it: a format 2 run without tail_size is
// read by itself and refused behind this line. cpu_model is null, which must come out as an empty
// optional.
const std::string kContext =
    R"({"context":true,"program_version":"1.0.0","started":"2026-12-18T10:00:00Z","host":"ci-7",)"
    R"("system":"Linux","kernel":"6.1.0","architecture":"x86_64","cpu_model":null,"cpus":2,)"
    R"("memory_bytes":8589934592,"page_size":4096,"data_file":"/data/tailbench.txt",)"
    R"("fs_type":"ext4","fs_device":"/dev/sda1","options":"--repeat 3 stream","format_version":2})";
const std::string kSummary = R"({"action":"stream","summary":true,"runs":3,"ok_runs":3})";
// A summary as the runs of today write it.
const std::string kFullSummary =
    R"({"summary":true,"action":"stream","tail_size":4096,"runs":6,"ok_runs":6,"warmup_runs":0,)"
    R"("min_us":2.864,"median_us":3.516,"mean_us":3.335,"max_us":3.755,"stddev_us":0.381,)"
    R"("p90_us":3.667,"p99_us":3.746,"outliers_mild":0,"outliers_severe":0,"first_run_us":13.320,)"
    R"("heap_growth_bytes":4280,"min_heap_bytes":4280,"max_heap_bytes":4280,)"
    R"("mib_per_s":1110.99,"cold":false,"format_version":2})";
// Recorder has nothing to receive this kind; the tests see it only by its being skipped or by the
// fault it raises.
const std::string kParting =
    R"({"parting":true,"a":"stream","b":"record","below_tail_size":4096,"below_verdict":null,)"
    R"("tail_size":8192,"verdict":"no_difference","format_version":2})";
const std::string kComparison =
    R"({"comparison":true,"a":"stream","b":"record","n":3,"method":"paired","ratio":1.25,)"
    R"("ci_low":1.125,"ci_high":1.5,"verdict":"a_faster","cold":true,"tail_size":1048576,)"
    R"("confidence":0.95,"p_value":0.01,"reason":null,"n_needed":null,)"
    R"("heap_difference_bytes":4104,"text":"record took 1.25× as long as stream"})";
// The same comparison as format 2: substr(1) drops the opening brace, which the new prefix brings.
// It must stay below kComparison, since globals of one file are initialized in the order they are
// written.
const std::string kComparison2 = R"({"format_version":2,)" + kComparison.substr(1);
// A sweep's model and crossover on an 8-MiB file swept to 16 MiB, as today's runs write them.
const std::string kModel =
    R"({"model":true,"action":"stream","method":"theil_sen","fixed_us":2.47,"fixed_ci_low":-2.58,)"
    R"("fixed_ci_high":2.56,"per_mib_us":66.19,"per_mib_ci_low":60.4,"per_mib_ci_high":142.56,)"
    R"("confidence":0.95,"sizes":7,"least_tail_size":4096,"most_tail_size":8388608,)"
    R"("whole_file_bytes":8388608,"whole_file_tail_size":16777216,"format_version":2})";
// crosses is false, and the crossover's three figures are null with it. whole_file_tail_size is
// larger than whole_file_bytes, as the reader demands.
const std::string kCrossover =
    R"({"crossover":true,"a":"stream","b":"record","method":"theil_sen","fixed_us":0.79,)"
    R"("fixed_ci_low":0.53,"fixed_ci_high":0.83,"per_mib_us":0.12,"per_mib_ci_low":-0.75,)"
    R"("per_mib_ci_high":1.25,"crosses":false,"crossover_bytes":null,"crossover_ci_low":null,)"
    R"("crossover_ci_high":null,"confidence":0.95,"below":null,"above":"a_faster","sizes":7,)"
    R"("least_tail_size":4096,"most_tail_size":8388608,"whole_file_bytes":8388608,)"
    R"("whole_file_tail_size":16777216,"text":"record and stream are not shown to cross",)"
    R"("format_version":2})";

// Changes the first match only. A from that is not there fails the test instead of quietly leaving
// a good line in a bad-line case. The failure is non-fatal, since the ASSERT_ macros cannot be
// used in a function that returns a value.
std::string Replaced(std::string line, const std::string& from, const std::string& to) {
  const std::size_t at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) line.replace(at, from.size(), to);
  return line;
}

// The first match is what counts: 1089560 hits heap_growth_bytes alone, as heap_text spells its
// figure 1,064 kbyte, while 1048576 would hit tail_size and leave bytes_read.
std::string RunWith(const std::string& from, const std::string& to) {
  return Replaced(kRun, from, to);
}

// What the visitor was given, copied out of the visits.
struct Read {
  struct Run {
    // An owned copy, since a Read outlives the reader and may outlive the fed text.
    std::string action;
    bool ok, cold, warmup;
    std::optional<double> elapsedUs;
    std::optional<std::int32_t> heapGrowth;
    std::optional<std::int64_t> fileSize, round;
    // Counted from 1 over the whole input, so lines that are skipped count as well.
    std::size_t line;
  };
  std::vector<Run> runs;
  std::vector<saved::SavedComparison> comparisons;
  std::vector<saved::SavedContext> contexts;
  std::vector<saved::SavedModel> models;
  std::vector<saved::SavedCrossover> crossovers;
};

class Recorder : public saved::SavedRunsVisitor {
 public:
  void Run(const saved::SavedRun& r) override {
    // Filled by position, so the order must be that of Read::Run's members; ok, cold and warmup
    // are all bool, and swapping two would still compile.
    read.runs.push_back({std::string(r.action), r.ok, r.cold, r.warmup, r.elapsedUs, r.heapGrowth,
                         r.fileSize, r.round, r.line});
  }
  void Comparison(const saved::SavedComparison& c) override { read.comparisons.push_back(c); }
  void Context(const saved::SavedContext& c) override { read.contexts.push_back(c); }
  void Model(const saved::SavedModel& m) override { read.models.push_back(m); }
  void Crossover(const saved::SavedCrossover& c) override { read.crossovers.push_back(c); }
  // Stays readable after the reader has thrown, with whatever was handed on before.
  Read read;
};

// Reads Text fed in pieces of Piece bytes (all at once for 0).
Read ReadText(const std::string& text, std::size_t piece = 0) {
  Recorder recorder;
  // The name is what each error message starts with. The recorder is declared first so that it
  // outlives the reader that calls it.
  saved::SavedRunsReader reader("in.json", recorder);
  // For piece 0 the step is the whole text. Empty text makes no Feed call at all, so the fault for
  // it must come from Finish. With piece 3, ten bytes go in as 3, 3, 3 and 1, since substr stops
  // at the end.
  for (std::size_t at = 0; at < text.size(); at += piece ? piece : text.size())
    reader.Feed(std::string_view(text).substr(at, piece ? piece : text.size()));
  // Only here can the reader know that a last line without a line break is complete or cut short,
  // or that no run came at all. An InputError from here or from Feed leaves through ReadText, and
  // nothing is returned.
  reader.Finish();
  return recorder.read;
}

// Line with the member Key's value replaced by Value, or the member left
// out when Value is empty.
std::string WithMember(const std::string& line, const std::string& key, const std::string& value) {
  // The quotes and the colon are part of the search, so run does not find runs and a does not find
  // action.
  const std::size_t at = line.find("\"" + key + "\":");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return line;
  // Past the key, its two quotes and the colon: for run, six characters.
  const std::size_t from = at + key.size() + 3;
  std::size_t end = from;
  // A string value is first skipped to its closing quote, or the comma in "1,064 kbyte" would end
  // it. This relies on values without escaped quotes, nested arrays or objects, and the constants
  // above have none.
  if (line[from] == '"') end = line.find('"', from + 1) + 1;
  end = line.find_first_of(",}", end);
  // value goes in as raw JSON, so a string brings its own quotes.
  if (!value.empty()) return line.substr(0, from) + value + line.substr(end);
  // The last member takes the comma before it along, any other the comma after it. From
  // {"a":1,"b":2}, leaving out a gives {"b":2} and leaving out b gives {"a":1}. The line needs at
  // least two members, since there must be a comma to take.
  const bool last = line[end] == '}';
  return last ? line.substr(0, at - 1) + line.substr(end)
              : line.substr(0, at) + line.substr(end + 1);
}

}  // namespace

// Each text holds exactly one run, in some cases among lines the reader skips. Without a
// format_version a run may lack round, warmup and the sizes; in format 2 without a context it may
// still lack the sizes and reasons. The limits are those of the types: a heap growth fills 32
// signed bits, a file size goes up to 2^63 - 1, and 52428800.0 counts as whole.
TEST(SavedRunsReader, TakesWhatEveryVersionWrote) {
  const struct {
    const char* name;
    std::string text;
    double elapsedUs;
    std::optional<std::int32_t> heap;
    std::optional<std::int64_t> fileSize;
    // The line the run stands on; 2 where a context or an unknown kind comes first.
    std::size_t line = 1;
  } cases[] = {
      {"nanosecond timing", kRun + "\n", 150.125, 1089560, 52428800},
      {"whole microseconds, no version",
       Replaced(RunWith(R"({"format_version":2,)", "{"), "150.125", "150") + "\n", 150, 1089560,
       52428800},
      {"a run of 0 µs", RunWith("150.125", "0") + "\n", 0, 1089560, 52428800},
      {"old whole microseconds", RunWith("150.125", "150") + "\n", 150, 1089560, 52428800},
      {"the least heap growth", RunWith("1089560", "-2147483648") + "\n", 150.125,
       std::numeric_limits<std::int32_t>::min(), 52428800},
      {"the most heap growth", RunWith("1089560", "2147483647") + "\n", 150.125,
       std::numeric_limits<std::int32_t>::max(), 52428800},
      {"the largest file", RunWith("52428800", "9223372036854775807") + "\n", 150.125, 1089560,
       std::numeric_limits<std::int64_t>::max()},
      {"a size written as a whole double", RunWith("52428800", "52428800.0") + "\n", 150.125,
       1089560, 52428800},
      {"no size", RunWith("52428800", "null") + "\n", 150.125, 1089560, std::nullopt},
      {"CRLF line ends", kRun + "\r\n", 150.125, 1089560, 52428800},
      {"no line break after the last line", kRun, 150.125, 1089560, 52428800},
      // Format 1 had no rounds, warm-up runs, sizes or reasons yet.
      {"format 1 without the later fields",
       std::string(R"({"action":"stream","run":1,"runs":3,"ok":true,"time_text":"0 msec",)"
                   R"("heap_text":"1,064 kbyte","elapsed_us":150,"heap_growth_bytes":1089560,)"
                   R"("cold":false,"data_file":"/data/tailbench.txt","file_size":52428800,)"
                   R"("error":null})") +
           "\n",
       150, 1089560, 52428800},
      // Format 2 outputs from before the context had no sizes or reasons yet.
      {"format 2 before the sizes",
       WithMember(WithMember(WithMember(WithMember(WithMember(WithMember(kRun, "tail_size", ""),
                                                              "line_length", ""),
                                                   "bytes_read", ""),
                                        "lines", ""),
                             "reason", ""),
                  "error_number", "") +
           "\n",
       150.125, 1089560, 52428800},
      {"after a context", kContext + "\n" + kRun + "\n" + kFullSummary + "\n" + kParting + "\n",
       150.125, 1089560, 52428800, 2},
      // A later kind of line begins with its flag and says its format.
      {"a kind this reader does not know",
       R"({"histogram":true,"action":"stream","format_version":2,"bins":[1,2]})"
       "\n" +
           kRun,
       150.125, 1089560, 52428800, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadText(c.text);
    ASSERT_EQ(read.runs.size(), 1u);
    EXPECT_EQ(read.runs[0].action, "stream");
    // An empty optional equals no number, so the row of 0 µs also proves that 0 is not taken for
    // absent. 150.125 is exact in binary, so plain equality holds.
    EXPECT_EQ(read.runs[0].elapsedUs, c.elapsedUs);
    EXPECT_EQ(read.runs[0].heapGrowth, c.heap);
    EXPECT_EQ(read.runs[0].fileSize, c.fileSize);
    EXPECT_EQ(read.runs[0].line, c.line);
  }
}

TEST(SavedRunsReader, HandsOnRunsAndComparisonsAndSkipsSummaries) {
  const std::string text = kRun + "\n" + RunWith("\"warmup\":false", "\"warmup\":true") + "\n" +
                           RunWith("\"ok\":true", "\"ok\":false") + "\n" + kSummary + "\n" +
                           kComparison + "\n" +
                           R"({"histogram":true,"action":"stream","format_version":2})" + "\n";
  const Read read = ReadText(text);
  ASSERT_EQ(read.runs.size(), 3u);
  EXPECT_TRUE(read.runs[1].warmup);
  EXPECT_FALSE(read.runs[2].ok);
  EXPECT_EQ(read.runs[2].line, 3u);
  ASSERT_EQ(read.comparisons.size(), 1u);
  EXPECT_EQ(read.comparisons[0].verdict, "a_faster");
  EXPECT_EQ(read.comparisons[0].cold, true);
  EXPECT_EQ(read.comparisons[0].ciHigh, 1.5);
}

TEST(SavedRunsReader, HandsOnTheContextOfTheRuns) {
  const Read read = ReadText(kContext + "\n" + kRun + "\n");
  ASSERT_EQ(read.contexts.size(), 1u);
  const saved::SavedContext& c = read.contexts[0];
  EXPECT_EQ(c.host, "ci-7");
  EXPECT_EQ(c.kernel, "6.1.0");
  EXPECT_EQ(c.cpuModel, std::nullopt);
  EXPECT_EQ(c.cpus, 2);
  // 8 GiB, more than 32 bits hold.
  EXPECT_EQ(c.memoryBytes, 8589934592);
  // The line calls this fs_type, and the device fs_device.
  EXPECT_EQ(c.fileSystem, "ext4");
  EXPECT_EQ(c.device, "/dev/sda1");
  EXPECT_EQ(c.options, "--repeat 3 stream");
  EXPECT_EQ(read.runs.size(), 1u);
  EXPECT_EQ(read.runs[0].line, 2u);
}

// A sweep's lines as each version wrote them: the run's own sentence, the
// sides it named and the tails that read the whole file, where it says them.
TEST(SavedRunsReader, HandsOnASweepsModelAndCrossoverAsTheyWereWritten) {
  // Makes the same edit in both lines, so from must stand word for word in each; Replaced fails
  // the test otherwise.
  const auto both = [](const std::string& from, const std::string& to) {
    return Replaced(kModel, from, to) + "\n" + Replaced(kCrossover, from, to) + "\n";
  };
  // Ends with its comma, so that replacing it by nothing leaves valid JSON.
  const std::string before = R"("whole_file_bytes":8388608,"whole_file_tail_size":16777216,)";
  const struct {
    const char* name;
    std::string text;
    // Given or left out together, as the loop reads wholeTail on the strength of wholeBytes.
    std::optional<std::int64_t> wholeBytes, wholeTail;
    std::optional<std::string> sentence, below, above;
  } cases[] = {
      {"today's", kModel + "\n" + kCrossover + "\n", 8388608, 16777216,
       "record and stream are not shown to cross", std::nullopt, "a_faster"},
      {"every tail in the file",
       both(before, R"("whole_file_bytes":null,"whole_file_tail_size":null,)"), std::nullopt,
       std::nullopt, "record and stream are not shown to cross", std::nullopt, "a_faster"},
      {"from before the whole file was said", both(before, ""), std::nullopt, std::nullopt,
       "record and stream are not shown to cross", std::nullopt, "a_faster"},
      {"a null sentence and both sides",
       kModel + "\n" +
           Replaced(Replaced(kCrossover, R"("text":"record and stream are not shown to cross")",
                             R"("text":null)"),
                    R"("below":null)", R"("below":"b_faster")") +
           "\n",
       8388608, 16777216, std::nullopt, "b_faster", "a_faster"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run comes first because an input without any run is refused.
    const Read read = ReadText(kRun + "\n" + c.text);
    ASSERT_EQ(read.models.size(), 1u);
    ASSERT_EQ(read.crossovers.size(), 1u);
    const saved::SavedModel& m = read.models[0];
    const saved::SavedCrossover& x = read.crossovers[0];
    EXPECT_EQ(m.mostTail, 8388608);
    for (const auto& whole : {m.wholeFile, x.wholeFile}) {
      EXPECT_EQ(whole.has_value(), c.wholeBytes.has_value());
      // The presence check above is non-fatal, so an empty optional can get this far and must not
      // be dereferenced.
      if (whole && c.wholeBytes) {
        EXPECT_EQ(whole->bytes, *c.wholeBytes);
        EXPECT_EQ(whole->leastTail, *c.wholeTail);
      }
    }
    EXPECT_FALSE(x.crosses);
    // No crossing, so no place for one: the line's crossover_bytes is null.
    EXPECT_FALSE(x.at);
    // A null sentence stays an empty optional, so it can be told from one that was written.
    EXPECT_EQ(x.text, c.sentence);
    EXPECT_EQ(x.below, c.below);
    EXPECT_EQ(x.above, c.above);
  }
}

// A line may end anywhere in what one read brings: every split gives the same.
TEST(SavedRunsReader, ReadsTheSameInPiecesOfAnySize) {
  const std::string text = kRun + "\n" + kSummary + "\n" + RunWith("150.125", "7") + "\n" + kRun;
  // A piece of 1 splits at every place there is; with the larger ones, line ends fall at varying
  // places within a piece.
  for (const std::size_t piece : {1u, 2u, 3u, 63u, 64u, 65u, 300u}) {
    SCOPED_TRACE(piece);
    const Read read = ReadText(text, piece);
    ASSERT_EQ(read.runs.size(), 3u);
    EXPECT_EQ(read.runs[1].elapsedUs, 7);
    EXPECT_EQ(read.runs[2].line, 4u);
  }
}

// Every input must be refused by an InputError whose kind and opening words match the row. Where a
// single kRun stands before the bad line, the message says :2:, which shows that the reader got
// past the good line and counted it.
TEST(SavedRunsReader, NamesEachKindOfBadLine) {
  // Half a line is no whole JSON. At the very end and without a line break it is CutShort, while
  // broken text that ends in a line break is NotJson.
  const std::string cut = kRun.substr(0, kRun.size() / 2);
  // Well-formed JSON, so its length is at fault and not its syntax: kLongestLine letters and 13
  // more characters around them before the line break.
  const std::string longLine = R"({"action":")" + std::string(saved::kLongestLine, 'x') + "\"}\n";
  // 1e400 is past a double and 18446744073709551616, which is 2^64, past 64 bits, so both are
  // NumberOutOfRange before any field is considered. 1.6e308 and 9223372036854775808, which is
  // 2^63, can still be held and are OutOfRange for their field, which the message names. Writing
  // 2^63 as a double changes nothing. A number of the wrong sort, such as 1.5 for a file size, is
  // WrongType.
  const struct {
    const char* name;
    // A line of an unknown kind is skipped only if its flag stands first and it gives a format:
    // {"histogram":true} alone is refused as a run without its action, and so is a line that
    // starts with cold, a run's own flag. Skipped lines do not count as runs: a lone histogram
    // line ends in NoRuns, a summary and a comparison without runs in SummaryOnly.
    std::string text;
    // For a comparison, the order of the bounds is named before the ratio's place between them:
    // ci_low 1.6e308 is above both ci_high 1.5 and the ratio, and the message speaks of the
    // bounds. With ci_low 1.3 the bounds are in order, and the ratio 1.25 is reported as outside.
    saved::InputFault fault;
    std::string message;  // after "in.json"
  } cases[] = {
      {"empty", "", saved::InputFault::Empty, ": empty, not a saved output"},
      {"an empty line", kRun + "\n\n" + kRun + "\n", saved::InputFault::EmptyLine,
       ":2: an empty line; tailbench writes none"},
      {"a line of blanks", " \t\r\n", saved::InputFault::EmptyLine, ":1: an empty line"},
      {"text output", "stream  run 1/1  0 msec  1,064 kbyte  150 µs\n", saved::InputFault::NotJson,
       ":1: not JSON ("},
      {"not UTF-8", RunWith("/data", "/d\xff") + "\n", saved::InputFault::NotJson,
       ":1: not JSON ("},
      {"cut short", kRun + "\n" + kRun + "\n" + cut, saved::InputFault::CutShort,
       ":3: the last line is cut short (no line break, not whole JSON)"},
      {"an array", kRun + "\n[1,2]\n", saved::InputFault::NotObject,
       ":2: not a JSON object; tailbench writes one a line"},
      {"too long", kRun + "\n" + longLine, saved::InputFault::LineTooLong,
       ":2: a line longer than 1048576 bytes; tailbench writes none so long"},
      {"a time past a double", RunWith("150.125", "1e400") + "\n",
       saved::InputFault::NumberOutOfRange,
       ":1: a number out of range: 1e400 (past 64 bits or a double)"},
      {"a whole number past 64 bits", RunWith("52428800", "18446744073709551616") + "\n",
       saved::InputFault::NumberOutOfRange, ":1: a number out of range: 18446744073709551616"},
      {"a time no run had", RunWith("150.125", "1.6e308") + "\n", saved::InputFault::OutOfRange,
       ":1: \"elapsed_us\" is the number 1.6e+308, out of range (0, or a time from 0.001 to "
       "9.2e15 µs)"},
      {"a time below the clock's nanosecond", RunWith("150.125", "0.0001") + "\n",
       saved::InputFault::OutOfRange,
       ":1: \"elapsed_us\" is the number 1e-04, out of range (0, or a time from 0.001 to "
       "9.2e15 µs)"},
      {"a time just above none", RunWith("150.125", "5e-324") + "\n", saved::InputFault::OutOfRange,
       ":1: \"elapsed_us\" is the number 5e-324, out of range"},
      {"a negative time", RunWith("150.125", "-3") + "\n", saved::InputFault::OutOfRange,
       ":1: \"elapsed_us\" is the number -3, out of range"},
      {"a heap growth past 32 bits", RunWith("1089560", "2147483648") + "\n",
       saved::InputFault::OutOfRange,
       ":1: \"heap_growth_bytes\" is the number 2147483648, out of range (from -2^31 to 2^31 - 1 "
       "bytes)"},
      {"a heap growth below 32 bits", RunWith("1089560", "-2147483649") + "\n",
       saved::InputFault::OutOfRange, ":1: \"heap_growth_bytes\" is the number -2147483649, out"},
      {"a file size of 2^63", RunWith("52428800", "9223372036854775808") + "\n",
       saved::InputFault::OutOfRange,
       ":1: \"file_size\" is the number 9223372036854775808, out of range (a size from 0 to 2^63 "
       "- 1 bytes)"},
      {"a file size of 2^63 as a double", RunWith("52428800", "9.223372036854775808e18") + "\n",
       saved::InputFault::OutOfRange, ":1: \"file_size\" is the number 9223372036854775808, out"},
      {"a negative round", RunWith("\"round\":1", "\"round\":-1") + "\n",
       saved::InputFault::OutOfRange,
       ":1: \"round\" is the number -1, out of range (from 0 to 2^63 - 1)"},
      {"a fractional size", RunWith("52428800", "1.5") + "\n", saved::InputFault::WrongType,
       ":1: \"file_size\" is the number 1.5, not a whole number"},
      {"time as text", RunWith("150.125", "\"150\"") + "\n", saved::InputFault::WrongType,
       ":1: \"elapsed_us\" is a string, not a number of microseconds"},
      {"ok as a number", RunWith("\"ok\":true", "\"ok\":1") + "\n", saved::InputFault::WrongType,
       ":1: \"ok\" is the number 1, not true or false"},
      {"an unknown action", RunWith("\"stream\"", "\"copy\"") + "\n", saved::InputFault::WrongType,
       ":1: \"action\" is \"copy\", not " + session::ActionNamesInWords()},
      {"no cold", kRun + "\n" + RunWith("\"cold\":false,", "") + "\n",
       saved::InputFault::MissingField, ":2: no \"cold\" field"},
      {"ok without a time", RunWith("150.125", "null") + "\n", saved::InputFault::MissingField,
       ":1: a run that ended well has no \"elapsed_us\""},
      {"a newer format", RunWith("\"format_version\":2", "\"format_version\":3") + "\n",
       saved::InputFault::NewerFormat,
       ":1: written in format 3 by a newer tailbench; this one reads formats 1 to 2"},
      {"format 0", RunWith("\"format_version\":2", "\"format_version\":0") + "\n",
       saved::InputFault::OutOfRange, ":1: \"format_version\" is the number 0, out of range"},
      {"an unknown verdict", kRun + "\n" + Replaced(kComparison, "a_faster", "faster") + "\n",
       saved::InputFault::WrongType,
       ":2: \"verdict\" is \"faster\", not one of a_faster, b_faster, no_difference"},
      {"a ratio of 0", kRun + "\n" + Replaced(kComparison, "1.25", "0") + "\n",
       saved::InputFault::OutOfRange,
       ":2: \"ratio\" is the number 0, out of range (a ratio above 0)"},
      {"an interval above its ratio",
       kRun + "\n" + Replaced(kComparison, "\"ci_low\":1.125", "\"ci_low\":1.3") + "\n",
       saved::InputFault::OutOfRange,
       ":2: \"ratio\" is the number 1.25, outside its interval (\"ci_low\" 1.3, \"ci_high\" 1.5)"},
      {"an interval below its ratio",
       kRun + "\n" + Replaced(kComparison, "\"ci_high\":1.5", "\"ci_high\":1.2") + "\n",
       saved::InputFault::OutOfRange,
       ":2: \"ratio\" is the number 1.25, outside its interval (\"ci_low\" 1.125, \"ci_high\" "
       "1.2)"},
      {"bounds out of order",
       kRun + "\n" + Replaced(kComparison, "\"ci_low\":1.125", "\"ci_low\":1.6e308") + "\n",
       saved::InputFault::OutOfRange,
       ":2: \"ci_low\" is the number 1.6e+308, above \"ci_high\", the number 1.5: the interval's "
       "bounds are out of order"},
      {"compare's own output",
       R"({"format_version":2,"comparison":true,"action":"stream","base":"a.json","new":"b.json"})"
       "\n",
       saved::InputFault::CompareOutput,
       ":1: a line of tailbench compare's output, not of a measuring run"},
      {"--summary-only", kSummary + "\n" + kComparison + "\n", saved::InputFault::SummaryOnly,
       ": summaries and no runs, an output of --summary-only; compare and plot need every run: "
       "save them without --summary-only"},
      // A line of no kind, or of a kind it does not say it has all of.
      {"no kind at all", kRun + "\n{}\n", saved::InputFault::MissingField,
       ":2: no \"action\" field, so not a run, and no flag of another kind first"},
      {"a run's figures without its action", kRun + "\n" + R"({"elapsed_us":5,"run":3})" + "\n",
       saved::InputFault::MissingField, ":2: no \"action\" field, so not a run"},
      {"a run without its action", WithMember(kRun, "action", "") + "\n",
       saved::InputFault::MissingField, ":1: no \"action\" field, so not a run"},
      {"a run's flag first is no kind's",
       kRun + "\n" + R"({"cold":true,"format_version":2,"run":1})" + "\n",
       saved::InputFault::MissingField, ":2: no \"action\" field, so not a run"},
      {"a kind's flag without a format", kRun + "\n" + R"({"histogram":true})" + "\n",
       saved::InputFault::MissingField, ":2: no \"action\" field, so not a run"},
      {"a parting line of nothing", kRun + "\n" + R"({"action":"stream","parting":true})" + "\n",
       saved::InputFault::MissingField, ":2: no \"a\" field"},
      {"a parting's unknown verdict",
       kRun + "\n" + WithMember(kParting, "verdict", "\"faster\"") + "\n",
       saved::InputFault::WrongType,
       ":2: \"verdict\" is \"faster\", not null or one of a_faster, b_faster, no_difference"},
      // What a line must have follows the format it says, not what it has.
      {"format 2 without its round", WithMember(kRun, "round", "") + "\n",
       saved::InputFault::MissingField,
       ":1: no \"round\" field, which every line of its kind has from format 2 on"},
      {"format 2 without its warm-up flag", WithMember(kRun, "warmup", "") + "\n",
       saved::InputFault::MissingField, ":1: no \"warmup\" field, which every line"},
      {"after a context, no format",
       kContext + "\n" + WithMember(kRun, "format_version", "") + "\n",
       saved::InputFault::MissingField,
       ":2: no \"format_version\" field, which every line has in an output with a context"},
      {"after a context, no tail size", kContext + "\n" + WithMember(kRun, "tail_size", "") + "\n",
       saved::InputFault::MissingField,
       ":2: no \"tail_size\" field, which every line of its kind has in an output with a context"},
      {"after a context, no bytes read",
       kContext + "\n" + WithMember(kRun, "bytes_read", "") + "\n", saved::InputFault::MissingField,
       ":2: no \"bytes_read\" field, which every line"},
      {"after a context, no lines", kContext + "\n" + WithMember(kRun, "lines", "") + "\n",
       saved::InputFault::MissingField, ":2: no \"lines\" field, which every line"},
      {"format 2 comparison without n", kRun + "\n" + WithMember(kComparison2, "n", "") + "\n",
       saved::InputFault::MissingField,
       ":2: no \"n\" field, which every line of its kind has from format 2 on"},
      {"format 2 comparison without its method",
       kRun + "\n" + WithMember(kComparison2, "method", "") + "\n", saved::InputFault::MissingField,
       ":2: no \"method\" field, which every line"},
      {"format 2 comparison without its confidence",
       kRun + "\n" + WithMember(kComparison2, "confidence", "") + "\n",
       saved::InputFault::MissingField, ":2: no \"confidence\" field, which every line"},
      {"format 2 comparison without its p-value",
       kRun + "\n" + WithMember(kComparison2, "p_value", "") + "\n",
       saved::InputFault::MissingField, ":2: no \"p_value\" field, which every line"},
      {"after a context, a comparison without n_needed",
       kContext + "\n" + kRun + "\n" + WithMember(kComparison2, "n_needed", "") + "\n",
       saved::InputFault::MissingField, ":3: no \"n_needed\" field, which every line"},
      {"after a context, a summary without its median",
       kContext + "\n" + kRun + "\n" + WithMember(kFullSummary, "median_us", "") + "\n",
       saved::InputFault::MissingField, ":3: no \"median_us\" field, which every line"},
      {"a summary's median as text",
       kRun + "\n" + WithMember(kFullSummary, "median_us", "\"3\"") + "\n",
       saved::InputFault::WrongType,
       ":2: \"median_us\" is a string, not a number of microseconds or null"},
      // Tokens come from their tables.
      {"an unknown reason", RunWith("\"reason\":null", "\"reason\":\"nonsense\"") + "\n",
       saved::InputFault::WrongType,
       ":1: \"reason\" is \"nonsense\", not null or one of no_data_file, file_in_use, io, "},
      {"a comparison's unknown reason",
       kRun + "\n" + WithMember(kComparison2, "reason", "\"nonsense\"") + "\n",
       saved::InputFault::WrongType, ":2: \"reason\" is \"nonsense\", not null or too_few_runs"},
      {"an unknown method", kRun + "\n" + WithMember(kComparison2, "method", "\"rank\"") + "\n",
       saved::InputFault::WrongType, ":2: \"method\" is \"rank\", not paired or unpaired"},
      {"no runs", std::string(R"({"histogram":true,"format_version":2})") + "\n",
       saved::InputFault::NoRuns, ": no runs in it; not an output of tailbench --format json"},
  };
  // Which members may be missing depends on the format a line gives and on a context before it. A
  // format 2 run needs round and warmup in any output, but tail_size, bytes_read and lines only
  // behind a context, where format_version itself is needed too. So taking out tail_size is a
  // fault here after kContext and none among the good inputs above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadText(c.text);
      // Reached only if nothing was thrown. It marks the test failed and lets the remaining rows
      // run.
      ADD_FAILURE() << "read";
    } catch (const saved::InputError& error) {
      EXPECT_EQ(error.fault(), c.fault);
      // Only the start is compared, so a row may stop early, as it does before the details that
      // follow "not JSON (".
      EXPECT_THAT(error.what(), StartsWith("in.json" + c.message));
      // An error must fit on one line, also where it quotes the input.
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
    }
  }
}

// Every member a run or comparison line has: a wrong type or a missing one
// is refused by name, never read as something else.
TEST(SavedRunsReader, RefusesEveryFieldOfTheWrongTypeOrMissing) {
  // Marks the rows that leave a member out, as WithMember reads an empty value.
  const std::string missing;
  // A null and a missing member differ: heap_text may be null but must be there, while time_text
  // may not be null either. A member its format does not demand is still checked when present:
  // kComparison gives no format, yet a p_value in quotes is refused. A run or cpus of 0 is out of
  // range, whereas round may be 0. The two whole_file members go together, and a tail of 8388608
  // on a file of 8388608 bytes is refused, since it must be longer than the file.
  const struct {
    // A reference, not a copy: the loop tells the rows of kRun by their address.
    const std::string& line;
    const char* key;
    std::string value;  // empty: the member left out
    saved::InputFault fault;
    const char* message;  // after "in.json:1: "
  } cases[] = {
      {kRun, "format_version", "\"2\"", saved::InputFault::WrongType,
       "\"format_version\" is a string, not a whole number"},
      {kRun, "action", "5", saved::InputFault::WrongType,
       "\"action\" is the number 5, not a string"},
      {kRun, "run", "1.5", saved::InputFault::WrongType,
       "\"run\" is the number 1.5, not a whole number"},
      {kRun, "run", "\"x\"", saved::InputFault::WrongType, "\"run\" is a string, not a whole"},
      {kRun, "run", "0", saved::InputFault::OutOfRange, "\"run\" is the number 0, out of range"},
      {kRun, "run", "null", saved::InputFault::MissingField, "a run without its number"},
      {kRun, "run", missing, saved::InputFault::MissingField, "no \"run\" field"},
      {kRun, "runs", "true", saved::InputFault::WrongType, "\"runs\" is true, not a whole number"},
      {kRun, "runs", missing, saved::InputFault::MissingField, "no \"runs\" field"},
      {kRun, "round", "1.5", saved::InputFault::WrongType, "\"round\" is the number 1.5, not"},
      {kRun, "warmup", "0", saved::InputFault::WrongType,
       "\"warmup\" is the number 0, not true or false"},
      {kRun, "ok", missing, saved::InputFault::MissingField, "no \"ok\" field"},
      {kRun, "time_text", "150", saved::InputFault::WrongType,
       "\"time_text\" is the number 150, not a string"},
      {kRun, "time_text", "null", saved::InputFault::WrongType, "\"time_text\" is null, not a"},
      {kRun, "time_text", missing, saved::InputFault::MissingField, "no \"time_text\" field"},
      {kRun, "heap_text", "[]", saved::InputFault::WrongType,
       "\"heap_text\" is an array, not a string or null"},
      {kRun, "heap_text", missing, saved::InputFault::MissingField, "no \"heap_text\" field"},
      {kRun, "elapsed_us", missing, saved::InputFault::MissingField, "no \"elapsed_us\" field"},
      {kRun, "heap_growth_bytes", "\"1\"", saved::InputFault::WrongType,
       "\"heap_growth_bytes\" is a string, not a whole number"},
      {kRun, "heap_growth_bytes", missing, saved::InputFault::MissingField,
       "no \"heap_growth_bytes\" field"},
      {kRun, "cold", "null", saved::InputFault::WrongType, "\"cold\" is null, not true or false"},
      {kRun, "data_file", "null", saved::InputFault::WrongType,
       "\"data_file\" is null, not a string"},
      {kRun, "data_file", missing, saved::InputFault::MissingField, "no \"data_file\" field"},
      {kRun, "file_size", missing, saved::InputFault::MissingField, "no \"file_size\" field"},
      {kRun, "tail_size", "\"1M\"", saved::InputFault::WrongType,
       "\"tail_size\" is a string, not a whole number"},
      {kRun, "line_length", "{}", saved::InputFault::WrongType,
       "\"line_length\" is an object, not a whole number"},
      {kRun, "bytes_read", "-1", saved::InputFault::OutOfRange,
       "\"bytes_read\" is the number -1, out of range"},
      {kRun, "lines", "true", saved::InputFault::WrongType, "\"lines\" is true, not a whole"},
      {kRun, "error", "5", saved::InputFault::WrongType,
       "\"error\" is the number 5, not a string or null"},
      {kRun, "error", missing, saved::InputFault::MissingField, "no \"error\" field"},
      {kRun, "reason", "false", saved::InputFault::WrongType, "\"reason\" is false, not a string"},
      {kRun, "error_number", "\"ENOENT\"", saved::InputFault::WrongType,
       "\"error_number\" is a string, not a whole number"},
      {kSummary, "summary", "\"yes\"", saved::InputFault::WrongType,
       "\"summary\" is a string, not true or false"},
      {kComparison, "comparison", "1", saved::InputFault::WrongType,
       "\"comparison\" is the number 1, not true or false"},
      {kComparison, "a", "\"copy\"", saved::InputFault::WrongType, "\"a\" is \"copy\", not "},
      {kComparison, "b", missing, saved::InputFault::MissingField, "no \"b\" field"},
      {kComparison, "n", "2.5", saved::InputFault::WrongType, "\"n\" is the number 2.5, not a"},
      {kComparison, "method", "1", saved::InputFault::WrongType,
       "\"method\" is the number 1, not a string"},
      {kComparison, "ratio", missing, saved::InputFault::MissingField, "no \"ratio\" field"},
      {kComparison, "ci_low", "\"1\"", saved::InputFault::WrongType,
       "\"ci_low\" is a string, not a number"},
      {kComparison, "confidence", "95", saved::InputFault::OutOfRange,
       "\"confidence\" is the number 95, out of range (from 0 to 1)"},
      {kComparison, "p_value", "\"0.01\"", saved::InputFault::WrongType,
       "\"p_value\" is a string, not a number from 0 to 1"},
      {kComparison, "verdict", "true", saved::InputFault::WrongType,
       "\"verdict\" is true, not a string"},
      {kComparison, "verdict", missing, saved::InputFault::MissingField, "no \"verdict\" field"},
      {kComparison, "n_needed", "-6", saved::InputFault::OutOfRange,
       "\"n_needed\" is the number -6, out of range"},
      {kComparison, "heap_difference_bytes", "\"4 kbyte\"", saved::InputFault::WrongType,
       "\"heap_difference_bytes\" is a string, not a whole number"},
      {kComparison, "cold", "\"no\"", saved::InputFault::WrongType,
       "\"cold\" is a string, not true or false"},
      {kComparison, "text", "1", saved::InputFault::WrongType,
       "\"text\" is the number 1, not a string or null"},
      {kModel, "whole_file_bytes", "\"8M\"", saved::InputFault::WrongType,
       "\"whole_file_bytes\" is a string, not a whole number"},
      {kModel, "whole_file_tail_size", missing, saved::InputFault::MissingField,
       "no \"whole_file_tail_size\" field"},
      {kModel, "whole_file_tail_size", "null", saved::InputFault::MissingField,
       "\"whole_file_tail_size\" is null beside a number in \"whole_file_bytes\""},
      {kCrossover, "whole_file_bytes", "null", saved::InputFault::MissingField,
       "\"whole_file_bytes\" is null beside a number in \"whole_file_tail_size\""},
      {kCrossover, "whole_file_tail_size", "8388608", saved::InputFault::OutOfRange,
       "\"whole_file_tail_size\" is the number 8388608, out of range (a tail longer than "
       "\"whole_file_bytes\", the file it read whole)"},
      {kCrossover, "whole_file_bytes", "-1", saved::InputFault::OutOfRange,
       "\"whole_file_bytes\" is the number -1, out of range"},
      {kCrossover, "below", "\"stream\"", saved::InputFault::WrongType,
       "\"below\" is \"stream\", not null or one of "},
      {kCrossover, "above", "true", saved::InputFault::WrongType,
       "\"above\" is true, not a string or null"},
      {kCrossover, "text", "7", saved::InputFault::WrongType,
       "\"text\" is the number 7, not a string or null"},
      {kCrossover, "text", missing, saved::InputFault::MissingField, "no \"text\" field"},
      {kContext, "context", "\"yes\"", saved::InputFault::WrongType,
       "\"context\" is a string, not true or false"},
      {kContext, "host", "7", saved::InputFault::WrongType,
       "\"host\" is the number 7, not a string or null"},
      {kContext, "kernel", missing, saved::InputFault::MissingField, "no \"kernel\" field"},
      {kContext, "cpus", "0", saved::InputFault::OutOfRange, "\"cpus\" is the number 0, out of"},
      {kContext, "memory_bytes", "\"8G\"", saved::InputFault::WrongType,
       "\"memory_bytes\" is a string, not a whole number"},
      {kContext, "page_size", "4096.5", saved::InputFault::WrongType,
       "\"page_size\" is the number 4096.5, not a whole number"},
      {kContext, "fs_type", "[]", saved::InputFault::WrongType, "\"fs_type\" is an array, not"},
      {kContext, "options", missing, saved::InputFault::MissingField, "no \"options\" field"},
  };
  for (const auto& c : cases) {
    // The rows have no names, so key and value tell them apart in a failure.
    SCOPED_TRACE(std::string(c.key) + " " + (c.value.empty() ? "missing" : c.value));
    const std::string line = WithMember(c.line, c.key, c.value);
    const std::string text = &c.line == &kRun ? line + "\n" : kRun + "\n" + line + "\n";
    const std::string where = &c.line == &kRun ? ":1: " : ":2: ";
    try {
      ReadText(text);
      ADD_FAILURE() << "read " << line;
    } catch (const saved::InputError& error) {
      EXPECT_EQ(error.fault(), c.fault);
      EXPECT_THAT(error.what(), StartsWith("in.json" + where + c.message));
    }
  }
}

// Deterministic mutations of good outputs, fed in pieces of random sizes:
// every input is either read, with every figure in range, or refused with
// an InputError; the sanitizer build checks the memory on the way.
TEST(SavedRunsReader, MutatedInputIsReadOrRefusedNeverMisread) {
  // Good inputs that between them hold runs of two actions, one of 0 µs, a summary, a comparison,
  // a model and a crossover, so that the edits can reach the checks of each of these kinds.
  const std::vector<std::string> seeds{
      kRun + "\n" + kRun + "\n" + kSummary + "\n" + kComparison + "\n",
      RunWith("150.125", "0") + "\n" + RunWith("\"stream\"", "\"record\"") + "\n",
      kRun + "\n" + kModel + "\n" + kCrossover + "\n",
  };
  // Pieces that random bytes would seldom form: numbers past a double or 64 bits, structure and
  // line breaks, a byte that is never valid in UTF-8 beside a valid two-byte letter, and whole
  // members that turn a line into a newer format or into compare's output.
  const std::vector<std::string> tokens{"1e400",
                                        "-",
                                        "\"",
                                        "\\",
                                        "\n",
                                        "\r\n",
                                        "{",
                                        "}",
                                        "[",
                                        ",",
                                        ":",
                                        "null",
                                        "true",
                                        "18446744073709551616",
                                        "9223372036854775808",
                                        "-9223372036854775809",
                                        "0.5e999",
                                        "1e-400",
                                        "\xff",
                                        "\xc3\xa9",
                                        " ",
                                        "\"format_version\":3,",
                                        "\"base\":\"x\","};
  // A fixed seed lets one build repeat a failure. How the distribution turns draws into numbers is
  // left to the standard library, so another library may try other texts.
  std::mt19937 random(20261215);
  // A number from 0 to n - 1. n must be above 0, as n - 1 would wrap round otherwise. The text
  // never becomes empty: four edits erase at most 60 bytes, and each seed is far longer.
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::size_t read = 0, refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = seeds[below(seeds.size())];
    for (std::size_t edits = 1 + below(4); edits > 0; --edits) {
      // May be the end of the text, where insert appends and erase removes nothing; overwriting a
      // byte there needs the check below.
      const std::size_t at = below(text.size() + 1);
      switch (below(4)) {
        case 0:
          if (at < text.size()) text[at] = static_cast<char>(below(256));
          break;
        case 1:
          text.insert(at, tokens[below(tokens.size())]);
          break;
        case 2:
          // Takes 0 to 15 bytes; near the end, erase stops at what is left.
          text.erase(at, below(16));
          break;
        default:
          // Repeats up to 63 bytes of the text in another place, which can double a member or join
          // parts of two lines.
          text.insert(at, text.substr(below(text.size()), below(64)));
      }
    }
    // Outside the try block, so that runs handed on before a refusal are checked as well.
    Recorder recorder;
    try {
      saved::SavedRunsReader reader("fuzz", recorder);
      const std::size_t piece = 1 + below(128);
      for (std::size_t at = 0; at < text.size(); at += piece)
        reader.Feed(std::string_view(text).substr(at, piece));
      reader.Finish();
      ++read;
    } catch (const saved::InputError&) {
      // Any other exception is not caught here and fails the test.
      ++refused;
    }
    for (const Read::Run& run : recorder.read.runs) {
      // Looser than the 9.2e15 µs in the reader's own message, so it catches a figure that got
      // past that check instead of repeating it. A NaN fails it too.
      ASSERT_TRUE(!run.elapsedUs || (*run.elapsedUs >= 0 && *run.elapsedUs < 1e16)) << text;
      ASSERT_TRUE(!run.fileSize || *run.fileSize >= 0) << text;
      // A run that ended well without a time is a MissingField for the reader and must not come
      // through.
      ASSERT_TRUE(!run.ok || run.elapsedUs) << text;
    }
  }
  // Shows that both outcomes were really tried; if nearly all texts were refused, the checks in
  // the loop would have had little to look at.
  EXPECT_GT(read, 100u);
  EXPECT_GT(refused, 100u);
}

// The result is the number as it is written, or an empty text if none is too large.
TEST(OversizedNumber, IsTheFirstNumberPastAnyFigure) {
  // The value counts, not the exponent: 0.00001e310 is 1e305 and fits a double, 0e99999 is 0, and
  // 1e-400 is too small rather than too large, so the search goes on to 2E+309. Among whole
  // numbers 18446744073709551615 still fits and one more is reported, as is one below -2^63.
  // Digits inside strings are passed over, also after an escaped quote in a key, and 1.e400 and
  // 01e400 are no JSON numbers.
  const struct {
    const char* text;
    const char* oversized;
  } cases[] = {
      {R"({"a":1e400})", "1e400"},
      {R"({"a":-0.5e400})", "-0.5e400"},
      {R"({"a":0.00001e310})", ""},
      {R"({"a":1e-400,"b":2E+309})", "2E+309"},
      {R"({"a":0e99999})", ""},
      {R"({"a":18446744073709551615})", ""},
      {R"({"a":18446744073709551616})", "18446744073709551616"},
      {R"({"a":-9223372036854775809})", "-9223372036854775809"},
      {R"({"a":"1e400"})", ""},
      {R"({"a\"1e400":1})", ""},
      {R"({"a":1.e400})", ""},
      {R"({"a":01e400})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(saved::OversizedNumber(c.text), c.oversized) << c.text;
}

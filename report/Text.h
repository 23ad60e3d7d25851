#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Context.h"
#include "Runs.h"
#include "Sweep.h"
#include "Tally.h"
#include "Words.h"

// The text format's lines, which the window's report shares.
namespace report {

// The columns a UTF-8 text takes on a terminal: one a character.
std::size_t Columns(std::string_view text);

// Rows as columns padded to their widest cell, three spaces apart: sizes
// and figures to the right, words to the left (the first LeadingWords
// columns, and the last one unless Figures). The first row is the heading.
enum class LastColumn { Words, Figures };
std::string Table(const std::vector<std::vector<std::string>>& rows,
                  LastColumn last = LastColumn::Words, std::size_t leadingWords = 0);

// The two lines a text output begins with: the program, when and where it
// ran; the machine's processors, memory and pages, the data file's file
// system and the options. A fact the system did not give is "unknown".
std::string ContextText(const RunContext& context, const Numbers& numbers);

// stream  run 3/10       1 msec   1,064 kbyte       612 µs  cold
std::string TextLine(const session::Run& run, const Numbers& numbers, int runDigits = 0);

// stream  1,000 runs  min 168  median 189 ... µs  2 outliers  heap 1,064 kbyte in every run
std::string TextSummary(const session::TallySummary& summary, const Numbers& numbers);

// record took 1.030× as long as stream (95% CI 1.012–1.048, p 0.002, 200 rounds): stream
// is faster; record's heap grew 1,024 kbyte more than stream's. No line end.
std::string ComparisonSentence(const session::TallyComparison& comparison, const Numbers& numbers);

// A sweep in words: a table a pair (size, each median, the ratio with its
// interval, the verdict), a line a method's model, then where each pair
// crosses and where its verdict changes.
std::string SweepText(const session::SweepResult& sweep, const Numbers& numbers);
// Where two methods' fitted lines cross, or that they do not inside the
// sizes swept. No line end.
std::string CrossoverSentence(const session::PairSweep& pair, const Numbers& numbers);
// Why a method has no model. No line end.
std::string NoModelSentence(session::Action action, const Numbers& numbers);

}  // namespace report

#pragma once

#include <string_view>

// The words a comparison counts its sample in, the token of its method and
// the words for a read's kind.
namespace words {

// Paired comparisons count rounds; unpaired ones count the runs of each side.
enum class CountUnit { Rounds, RunsEach };

// "rounds", "runs".
std::string_view Plural(CountUnit unit);
// What follows a count of each side: "" or " each".
std::string_view Each(CountUnit unit);
// What follows a count of the sample: "rounds", "runs each".
std::string_view CountedIn(CountUnit unit);
// The unit a comparison's method counts in.
constexpr CountUnit UnitOf(bool paired) { return paired ? CountUnit::Rounds : CountUnit::RunsEach; }
// The token of a comparison's method in machine-readable outputs: "paired", "unpaired".
std::string_view MethodToken(bool paired);

// A read's kind, as every output names it: "warm", "cold".
std::string_view KindName(bool cold);
// What stands for a comparison's verdict where the runs gave no interval.
inline constexpr std::string_view kTooFewRuns = "too few runs";

}  // namespace words

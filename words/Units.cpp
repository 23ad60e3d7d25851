/*
 * Maps a count unit or a flag to fixed words; the returned views point at string literals, so they
 * stay valid throughout the run.
 */
#include "Units.h"

namespace words {

std::string_view Plural(CountUnit unit) { return unit == CountUnit::Rounds ? "rounds" : "runs"; }

std::string_view Each(CountUnit unit) { return unit == CountUnit::Rounds ? "" : " each"; }

std::string_view CountedIn(CountUnit unit) {
  return unit == CountUnit::Rounds ? "rounds" : "runs each";
}

std::string_view MethodToken(bool paired) { return paired ? "paired" : "unpaired"; }

std::string_view KindName(bool cold) { return cold ? "cold" : "warm"; }

}  // namespace words

/*
 * Turns the text of a size option into bytes, and bytes back into text with the largest unit that
 * divides them. TailSizesNamed sends text holding ".." to Range and the rest to List, and both
 * read each size through Tail, which is SizeNamed with the limits of a tail. A refusal travels
 * back as a finished sentence in the string half of Named, so a caller tells success from failure
 * by the type it holds.
 */
#include "Sizes.h"

#include <algorithm>
#include <charconv>

#include "TailRead.h"

namespace cli {
namespace {

const std::string kTailOption = "--tail-size";

struct Suffix {
  char letter;
  int shift;
};
constexpr Suffix kSuffixes[] = {{'K', 10}, {'M', 20}, {'G', 30}};

// Digits alone, so a sign, a space or an empty text gives nothing; so does a number too large for
// 64 bits, which from_chars reports.
std::optional<std::int64_t> Whole(std::string_view digits) {
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (failed != std::errc()) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string Bounds() {
  return "from " + SizeWritten(tailread::kMinTailSize) + " to " +
         SizeWritten(tailread::kMaxTailSize);
}

std::string NotASize(std::string_view text) {
  return kTailOption + " takes sizes " + Bounds() +
         ", in bytes or with K, M or G (binary multiples), as a list (4K,64K) or a range "
         "(4K..64M, 4K..64M:2), not " +
         Quoted(text) + ".";
}

std::optional<std::int64_t> Tail(std::string_view text) {
  return SizeNamed(text, tailread::kMinTailSize, tailread::kMaxTailSize);
}

using Named = std::variant<std::vector<std::int64_t>, std::string>;

// "4K..64M" or "4K..64M:2": from the first size, each Factor times the last,
// and the second, the last size, even where the factor does not reach it
// exactly (1K..64K:3 is 1K, 3K, 9K, 27K and 64K).
Named Range(std::string_view text, std::size_t dots) {
  const std::string_view first = text.substr(0, dots);
  std::string_view last = text.substr(dots + 2);
  std::int64_t factor = kRangeFactor;
  if (const std::size_t colon = last.find(':'); colon != std::string_view::npos) {
    const auto given = Whole(last.substr(colon + 1));
    if (!given || *given < 2 || *given > kMaxRangeFactor) {
      return kTailOption + "'s range grows by a whole factor from 2 to " +
             std::to_string(kMaxRangeFactor) + ", not " + Quoted(last.substr(colon + 1)) + ".";
    }
    factor = *given;
    last = last.substr(0, colon);
  }
  const auto from = Tail(first), to = Tail(last);
  if (!from || !to) return NotASize(text);
  if (*from >= *to)
    return kTailOption + "'s range goes from a smaller size to a larger, not " + Quoted(text) + ".";
  std::vector<std::int64_t> sizes;
  for (std::int64_t size = *from; size < *to; size *= factor) {
    sizes.push_back(size);
    // Stops before the next product would pass the last size, which also keeps it from
    // overflowing. For 1K..64K:3, 27K (27648) is above 65536 / 3 = 21845, so the loop ends there
    // and 64K is added below.
    if (size > *to / factor) break;
  }
  sizes.push_back(*to);
  return sizes;
}

Named List(std::string_view text) {
  std::vector<std::int64_t> sizes;
  for (std::size_t start = 0;;) {
    // Without a further comma the piece runs to the end of the text. An empty piece, as after the
    // comma in "4K,", is no size and refuses the whole list.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto size = Tail(text.substr(start, comma - start));
    if (!size) return NotASize(text);
    // Compared in bytes, so "1024K,1M" names one size twice.
    if (std::find(sizes.begin(), sizes.end(), *size) != sizes.end())
      return kTailOption + " names " + SizeWritten(*size) + " twice.";
    sizes.push_back(*size);
    if (comma == text.size()) break;
    start = comma + 1;
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

}  // namespace

std::optional<std::int64_t> SizeNamed(std::string_view text, std::int64_t least,
                                      std::int64_t most) {
  int shift = 0;
  if (!text.empty()) {
    const char last = static_cast<char>(text.back() & ~0x20);  // either case
    for (const Suffix& suffix : kSuffixes) {
      if (last != suffix.letter) continue;
      shift = suffix.shift;
      text.remove_suffix(1);
    }
  }
  const auto number = Whole(text);
  // Compared before the shift, so that a huge number cannot overflow it: with a most of 64M and
  // the suffix M, 64 passes and 65 does not.
  if (!number || *number > (most >> shift)) return std::nullopt;
  const std::int64_t bytes = *number << shift;
  if (bytes < least) return std::nullopt;
  return bytes;
}

std::string SizeWritten(std::int64_t bytes) {
  // Largest unit first, and only one that divides exactly: 2097152 is "2M", 1536 stays "1536".
  for (auto it = std::rbegin(kSuffixes); it != std::rend(kSuffixes); ++it) {
    const std::int64_t unit = std::int64_t{1} << it->shift;
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + it->letter;
  }
  return std::to_string(bytes);
}

Named TailSizesNamed(std::string_view text) {
  const std::size_t dots = text.find("..");
  if (dots != std::string_view::npos) return Range(text, dots);
  // The sizes are read before they are counted, so a bad size is reported ahead of a list that is
  // too long.
  Named sizes = List(text);
  if (const auto* list = std::get_if<std::vector<std::int64_t>>(&sizes);
      list && list->size() > kMaxSweepSizes) {
    return kTailOption + " takes at most " + std::to_string(kMaxSweepSizes) + " sizes.";
  }
  return sizes;
}

}  // namespace cli

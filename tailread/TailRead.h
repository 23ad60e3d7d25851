#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Failure.h"
#include "Probe.h"

namespace rtl {
class TStringList;
}

namespace tailread {

// The size of the tail both methods read, unless told another.
inline constexpr std::int64_t kTailSize = 1 << 20;
// The tails they may be told: a byte at the least, and no more than a
// buffer the record method can hold.
inline constexpr std::int64_t kMinTailSize = 1;
inline constexpr std::int64_t kMaxTailSize = std::int64_t{1} << 30;

// Hands the loaded list out after the probe has finished, for a caller that
// wants to look at it before it is freed.
using ListSink = std::function<void(const rtl::TStringList&)>;

// How a read ended: nothing when it went well, else why it failed. Both
// methods swallow the failures of their work, as the window wants: the time
// label then keeps "---". A failure before that work (the record method's
// size out of range) is marked for the window's error report.
using Outcome = std::optional<rtl::Failure>;

// Reads the last tailSize bytes (the whole file when it is shorter) of the
// file at path through a file stream into a string list, measured by probe
// from start to finish.
Outcome StreamTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink = {},
                       std::int64_t tailSize = kTailSize);

// Reads the last tailSize bytes of the file at path through a record file of
// one-byte records, in one block read into a buffer of exactly that size
// handed to a string list as its text, measured by probe. A size the
// directory search reports as 2 GiB or more is a reported range error; a file
// it finds no entry for, or an empty one, ends the run after the probe's start.
Outcome RecordTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink = {},
                       std::int64_t tailSize = kTailSize);

// Either read method, as its callers hold it.
using ReadMethod = decltype(&StreamTailRead);

}  // namespace tailread

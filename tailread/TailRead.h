#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Probe.h"

namespace rtl {
class TStringList;
}

namespace tailread {

// The size of the tail both methods read.
inline constexpr std::int64_t kTailSize = 1 << 20;

// Hands the loaded list out after the probe has finished, for a caller that
// wants to look at it before it is freed.
using ListSink = std::function<void(const rtl::TStringList&)>;

// Reads the last mebibyte of the file at path through a file stream into a
// string list, measured by probe from start to finish. Every failure of the
// work is swallowed: the time label then keeps "---".
void StreamTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink = {});

// Reads the last mebibyte of the file at path through a record file of
// one-byte records, in one block read into a buffer of exactly that size
// handed to a string list as its text, measured by probe. A size the
// directory search reports as 2 GiB or more raises ERangeError; every other
// failure is swallowed, leaving "---" in the time label.
void RecordTailRead(const std::string& path, probe::Probe& probe, const ListSink& sink = {});

// Either read method, as its callers hold it.
using ReadMethod = decltype(&StreamTailRead);

}  // namespace tailread

#pragma once

// Every JSON line tailbench writes says the version of its format, so that a
// later reader can tell what it holds. Lines without it are version 1: whole
// microseconds, written before the field existed.
namespace cli {

inline constexpr const char* kFormatVersionKey = "format_version";
inline constexpr int kFormatVersion = 2;

}  // namespace cli

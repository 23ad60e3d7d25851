#pragma once

#include <string>
#include <string_view>

#include "Failure.h"

// How the help and the buttons' tooltips name the data file, on both
// platforms.
namespace words {

// What stands for the data file's path when where it goes cannot be told:
// "none (No home folder to keep the data file in.)", the failure as the error
// report shows it.
inline std::string NoDataFile(const rtl::Failure& failure) {
  return "none (" + failure.Message() + ")";
}

// The path Lookup gives, else what stands for it, from the failure it raised.
template <class Lookup>
std::string DataFileOrNone(const Lookup& lookup) {
  try {
    return lookup();
  } catch (...) {
    return NoDataFile(rtl::CaughtFailure());
  }
}

// The tooltips of the button that writes the data file and of those that read it.
inline std::string WritesDataFile(std::string_view path) {
  return "Writes the data file: " + std::string(path);
}
inline std::string ReadsDataFile(std::string_view path) {
  return "Reads the last mebibyte of the data file: " + std::string(path);
}

}  // namespace words

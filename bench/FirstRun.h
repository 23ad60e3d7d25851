#pragma once

#include <optional>
#include <string>

#include "Work.h"

// The first run of a reader in a process of its own: the bench program starts
// itself again with a flag that makes it do that one run and print it.
namespace bench {

// When the command line asks for a first run, does it, prints the sample on
// standard output and returns the exit code; otherwise returns nothing.
std::optional<int> RunFirstIfAsked(int argc, char** argv);

// Runs Reader once over the data file at Path in a fresh copy of this program.
// Raises std::runtime_error when the copy cannot run or fails.
Sample FirstRunInFreshProcess(Reader reader, const std::string& path);

}  // namespace bench

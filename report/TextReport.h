#pragma once

#include <string>
#include <vector>

#include "Runs.h"
#include "Words.h"

namespace report {

// The window's runs as text, in the order they were made, numbered per
// action, a failed one with its cause, then a summary for each action that
// ran more than once.
std::string TextReport(std::vector<session::Run> runs, const Numbers& numbers);

}  // namespace report

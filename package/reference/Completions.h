#pragma once

#include <string>
#include <vector>

#include "Commands.h"

// The completions of bash, zsh and fish, each a whole file written from the
// commands: options, their values and choices, the actions and the saved
// outputs the commands read.
namespace reference {

std::string BashCompletion(const std::vector<Command>& commands);
std::string ZshCompletion(const std::vector<Command>& commands);
std::string FishCompletion(const std::vector<Command>& commands);

}  // namespace reference

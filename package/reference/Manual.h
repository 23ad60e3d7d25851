#pragma once

#include <string>
#include <vector>

#include "Commands.h"

namespace reference {

// The manual page: Template with its marks filled in from Commands.
// @VERSION@ the program's version; @ACTIONS@ the actions as a list;
// @ACTION_CHOICE@ the synopsis's choice of actions; @OPTIONS@ the options of
// the measuring run, @OPTIONS name@ those of a command; @VERDICTS@ compare's
// verdicts in words. Throws std::runtime_error for a mark it does not know.
std::string ManualPage(const std::string& manualTemplate, const std::vector<Command>& commands,
                       const std::string& version);

}  // namespace reference

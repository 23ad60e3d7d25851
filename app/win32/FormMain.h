#pragma once

#include <string>

// Opens the form and runs its message loop until it closes; the exit status.
// DataFile: the data file to write and read instead of the one beside the
// executable, when not empty. An error that keeps the form from opening is
// shown in the standard exception report.
int RunForm(std::string dataFile, int showCommand);

#pragma once

#include <QString>
#include <string>

// What the program does before it has a window, so that however it is
// started it either opens one or says in one line why it cannot.

// Opens each of the standard descriptors 0, 1 and 2 that is closed on
// /dev/null, before anything else can take its number: a display connection
// that became descriptor 2 would otherwise receive the program's warnings.
// Where /dev/null cannot be opened, a descriptor that nothing goes through
// takes the number. Empty when all three are open; otherwise why not.
std::string ReopenClosedStandardDescriptors() noexcept;

// The title the program goes by when it sets none: the executable's file name
// cut at its first dot, every character after the first in lower case, the
// same in every locale. ExePath is the executable's path, or the name the
// program was started by when that path cannot be told.
QString DefaultApplicationTitle(const QString& exePath);

// Holds back what is said on stderr while Qt opens the display. When it
// cannot open one, Qt ends the program with a fatal message: this prints one
// line naming what was tried and why it failed, and exits with status 1
// instead of aborting. Once the display is open, Release hands on what was
// held back; when standard error cannot be given back it says so there and
// ends the program with status 1.
class DisplayOpening {
 public:
  DisplayOpening();
  ~DisplayOpening();
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;

  void Release();
};

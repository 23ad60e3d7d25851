#pragma once

#include <QString>

// What the window module does before it has a window, so that however it
// is started it either opens one or says in one line why it cannot.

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

#pragma once

// The entry of the window module, tailbench-window.so: opens the display and
// the window, runs it and returns the program's exit status. The executable
// has checked that a display is named and set up what every run needs.
extern "C" int TailbenchWindowMain(int argc, char** argv, const char* dataFile);

#pragma once

// Signal handling the window and the command line share.
namespace rtl {

// Installs handler for signal with flags unless the program was started with
// the signal ignored: a signal its parent chose to ignore stays ignored.
// True when the handler is installed.
bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags);

// Ignores SIGXFSZ, so that a write past the file size limit fails with
// EFBIG, which is reported, instead of ending the program with no word.
void IgnoreFileSizeLimitSignal();

}  // namespace rtl

#pragma once

#include <string>
#include <string_view>

// Why an action failed, as a value: callers decide on the reason and the
// system's error number, never on the words, which are for people. The
// run-time library raises its exceptions; whoever catches one turns it into
// this value once, where the action ends, and hands the value on.
namespace rtl {

enum class Reason {
  NoDataFile,   // nothing to read at the data file's path
  FileInUse,    // another process holds the file without sharing it as asked
  Io,           // a system call failed; Failure::error holds its error number
  FileEmpty,    // the record method found an empty file
  FileChanged,  // the data file changed while it was read
  Range,        // a value did not fit (a data file of 2 GiB or more)
  Overflow,     // a checked sum overflowed (the tick counter wrapped)
  WriteOut,     // the data file's pages could not be written out before a cold run
  NotCold,      // the data file's pages stay in the page cache after a drop
  OutOfMemory,
  Other,
};

struct Failure {
  Reason reason = Reason::Other;
  int error = 0;      // the system's error number, 0 when there is none
  std::string words;  // the cause as raised, without the report's full stop ("File not found")
  // The window's error report shows it; a failure a read method swallowed
  // leaves "---" alone.
  bool reported = false;

  // As the error report shows it: "File not found."
  std::string Message() const;
};

// The text the error report shows for Message: a full stop is appended when
// the message's last character sorts after the full stop.
std::string ReportText(std::string message);

// The failure of a system call that gave Code, in the run-time library's
// words for it: "File not found", or "I/O error 29" for a code it has none
// for. EInOutError carries the same.
Failure IoFailure(int code);

// The failure Reason stands for alone, with the words the exception of that
// reason carries: for NoDataFile ("No data file"), FileInUse (with the
// system's error number for a file held without sharing), FileEmpty,
// FileChanged, Range, Overflow, OutOfMemory and Other ("Unknown exception").
// Io, WriteOut and NotCold take their words from their cause (IoFailure, or
// a Failure made where the cause is known); for them this gives Other's.
Failure FailureOf(Reason reason);

// The failure the exception being handled stands for; call it only inside a
// catch block.
Failure CaughtFailure();

// The same, marked for the window's error report.
Failure CaughtReported();

// The message with Detail beside the words, before whatever the report adds
// after them: "File not found (no folder /tmp/x)."
std::string WithDetail(const Failure& failure, std::string_view detail);

// The message as stderr gives it: the system's own words beside a bare I/O
// error number ("I/O error 29 (Illegal seek)."), which the report shows alone.
std::string WithSystemWords(const Failure& failure);

}  // namespace rtl

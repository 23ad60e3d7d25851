#pragma once

#include <exception>
#include <string>

// Why a run failed, as a value: callers decide on the reason and the system's
// error number, never on the words, which are for people.
namespace session {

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
  int error = 0;        // the system's error number, 0 when there is none
  std::string message;  // as the window's error report shows it ("File not found.")
};

// The failure a raised exception stands for.
Failure FailureOf(const std::exception_ptr& raised);

// The text the error report shows for Message: a full stop is appended when
// the message's last character sorts after the full stop.
std::string ReportText(std::string message);

// The report text of what was raised: its message, or a fixed one for an
// exception that carries none.
std::string MessageOf(const std::exception_ptr& raised);

// The message as stderr gives it: the system's own words beside a bare I/O
// error number ("I/O error 29 (Illegal seek)."), which the report shows alone.
std::string WithSystemWords(const Failure& failure);

}  // namespace session

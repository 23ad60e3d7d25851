#pragma once

#include <exception>
#include <string>

namespace cli {

// The text the error report shows for Message: a full stop is appended when
// the message's last character sorts after the full stop.
std::string ReportText(std::string message);

// The report text of a failure: its message, or a fixed one for a failure
// that carries none. Empty for no failure.
std::string MessageOf(const std::exception_ptr& failure);

// The report text as stderr gives it: the system's own words beside the
// number of an I/O error ("I/O error 29 (Illegal seek)."), which the report
// shows bare.
std::string WithSystemWords(std::string text);

}  // namespace cli

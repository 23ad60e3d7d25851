/*
 * Turns exceptions into failure values with a reason, an error number and report text, and words
 * them for people. FailureOf does the sorting and passes each message through ReportText;
 * WithSystemWords later adds to a finished message.
 */
#include "Failure.h"

#include <new>

#include "Exceptions.h"

namespace session {

std::string ReportText(std::string message) {
  // Bytes of a multi-byte character all sort after the full stop, as the
  // character itself does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string MessageOf(const std::exception_ptr& raised) { return FailureOf(raised).message; }

// Raised must hold an exception, as rethrowing a null pointer is undefined. The first handler that
// matches wins, so std::bad_alloc has to stand before std::exception, its base.
Failure FailureOf(const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const rtl::EFileInUse& e) {
    return {Reason::FileInUse, e.ErrorCode(), ReportText(e.what())};
  } catch (const rtl::EInOutError& e) {
    return {Reason::Io, e.ErrorCode(), ReportText(e.what())};
  } catch (const rtl::EFOpenError& e) {
    return {Reason::Io, e.ErrorCode(), ReportText(e.what())};
  } catch (const rtl::EFileEmpty& e) {
    return {Reason::FileEmpty, 0, ReportText(e.what())};
  } catch (const rtl::EFileChanged& e) {
    return {Reason::FileChanged, 0, ReportText(e.what())};
  } catch (const rtl::ERangeError& e) {
    return {Reason::Range, 0, ReportText(e.what())};
  } catch (const rtl::EIntOverflow& e) {
    return {Reason::Overflow, 0, ReportText(e.what())};
  } catch (const std::bad_alloc&) {
    return {Reason::OutOfMemory, 0, ReportText("Out of memory")};
  } catch (const std::exception& e) {
    return {Reason::Other, 0, ReportText(e.what())};
  } catch (...) {
    return {Reason::Other, 0, ReportText("Unknown exception")};
  }
}

std::string WithSystemWords(const Failure& failure) {
  // Words are added just to an Io failure with a number and no known text; a FileInUse failure
  // keeps its message even when it has a number.
  if (failure.reason != Reason::Io || failure.error == 0 || rtl::KnownErrorText(failure.error))
    return failure.message;
  std::string text = failure.message;
  // "I/O error 29." becomes "I/O error 29 (Illegal seek)."
  const std::string words = " (" + rtl::SystemWords(failure.error) + ")";
  // Before the report's full stop.
  text.insert(!text.empty() && text.back() == '.' ? text.size() - 1 : text.size(), words);
  return text;
}

}  // namespace session

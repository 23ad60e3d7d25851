/*
 * Turns the exception in flight into a Failure value and builds the texts shown for one.
 */
#include "Failure.h"

#include <new>

#include "Exceptions.h"

namespace rtl {

std::string ReportText(std::string message) {
  // Bytes of a multi-byte character all sort after the full stop, as the
  // character itself does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string Failure::Message() const { return ReportText(words); }

Failure CaughtFailure() {
  try {
    // Rethrows the exception being handled to sort it by type; with none in flight this ends the
    // program. Exception and bad_alloc derive from std::exception, so their handlers must come
    // before its own.
    throw;
  } catch (const Exception& e) {
    return e.AsFailure();
  } catch (const std::bad_alloc&) {
    return FailureOf(Reason::OutOfMemory);
  } catch (const std::exception& e) {
    return {Reason::Other, 0, e.what()};
  } catch (...) {
    return FailureOf(Reason::Other);
  }
}

Failure CaughtReported() {
  Failure failure = CaughtFailure();
  failure.reported = true;
  return failure;
}

std::string WithDetail(const Failure& failure, std::string_view detail) {
  const std::string message = failure.Message();
  // Message starts with the words, so the rest is just the full stop, if one was added: "File not
  // found" with "x" gives "File not found (x)."
  return failure.words + " (" + std::string(detail) + ")" + message.substr(failure.words.size());
}

std::string WithSystemWords(const Failure& failure) {
  if (failure.reason != Reason::Io || failure.error == 0 || KnownErrorText(failure.error))
    return failure.Message();
  return WithDetail(failure, SystemWords(failure.error));
}

}  // namespace rtl

/*
 * Turns a caught failure into the sentence a user reads. MessageOf rethrows the stored exception
 * to learn its type, and WithSystemWords can then add the system's wording to an I/O error number.
 */
#include "Failure.h"

#include <cctype>
#include <cstring>
#include <new>

namespace cli {

std::string ReportText(std::string message) {
  // Bytes of a multi-byte character all sort after the full stop, as the
  // character itself does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string MessageOf(const std::exception_ptr& failure) {
  if (!failure) return "";
  try {
    // Must stand before std::exception, its base, which would otherwise catch it and give the
    // library's own text.
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return ReportText("Out of memory");
  } catch (const std::exception& e) {
    return ReportText(e.what());
  } catch (...) {
    return ReportText("Unknown exception");
  }
}

std::string WithSystemWords(std::string text) {
  static constexpr std::string_view kIoError = "I/O error ";
  const std::size_t at = text.find(kIoError);
  if (at == std::string::npos) return text;
  std::size_t end = at + kIoError.size();
  int code = 0;
  // The bound stops after six digits at most, so code never passes 999,999 and cannot overflow an
  // int.
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && code < 100000)
    code = code * 10 + (text[end++] - '0');
  if (end == at + kIoError.size()) return text;
  return text.insert(end, std::string(" (") + std::strerror(code) + ")");
}

}  // namespace cli

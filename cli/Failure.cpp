#include "Failure.h"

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
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return ReportText("Out of memory");
  } catch (const std::exception& e) {
    return ReportText(e.what());
  } catch (...) {
    return ReportText("Unknown exception");
  }
}

}  // namespace cli

#include "Platform.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "Desktop.h"
#include "Wide.h"

namespace cli {

bool StandardOutputClosed() noexcept {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return output == nullptr || output == INVALID_HANDLE_VALUE;
}

// The C run-time keeps a closed standard output's descriptor taken, and
// every write to it fails: there is nothing to do.
void KeepOutputClosed() noexcept {}

// A write to a pipe whose reader left fails (EPIPE) without any signal.
void IgnoreBrokenPipe() noexcept {}

// Only plot asks, and plot runs on Linux only.
bool IsStream(const char*) noexcept { return false; }

// To a console as UTF-16: the C run-time hands a console its bytes in ways
// that not every console decodes as UTF-8 (Wine's does not), while
// WriteConsoleW needs no decoding. A pipe or a file gets the bytes as they are.
bool WriteStream(std::FILE* stream, std::string_view text) noexcept {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
  }
  try {
    if (std::fflush(stream) != 0) return false;
    const std::wstring wide = rtl::Utf16(text);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1 << 14));
      if (!::WriteConsoleW(handle, wide.data() + at, count, &written, nullptr) || written == 0) {
        errno = EIO;
        return false;
      }
      at += written;
    }
    return true;
  } catch (...) {
    errno = EILSEQ;  // text that is no UTF-8, or no memory to convert it
    return false;
  }
}

// The separators the window groups its figures with.
report::Numbers UserNumbers() { return ::UserNumbers(); }

}  // namespace cli

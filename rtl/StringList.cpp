#include "StringList.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "FileStream.h"

namespace rtl {

void TStringList::SetText(const char* text) {
  Clear();
  const char* p = text;
  // The next LF and the next CR (each, or the end, whichever comes first) are
  // kept until the line start passes them, so every byte is scanned once for
  // each: a file of LF-only lines does not rescan the rest for a CR per line.
  const char* lf = ::strchrnul(p, '\n');
  const char* cr = ::strchrnul(p, '\r');
  while (*p != '\0') {
    if (lf < p) lf = ::strchrnul(p, '\n');
    if (cr < p) cr = ::strchrnul(p, '\r');
    const char* const stop = std::min(lf, cr);
    lines_.emplace_back(p, stop);
    if (*stop == '\0') return;
    p = stop + 1;
    if (*stop == '\r' && *p == '\n') ++p;
  }
}

void TStringList::LoadFromStream(TFileStream& stream) {
  const std::int64_t remaining = stream.Size() - stream.Position();
  const std::size_t size = remaining > 0 ? static_cast<std::size_t>(remaining) : 0;
  // Allocated once at full size, and not cleared first: the read fills it.
  const auto text = std::make_unique_for_overwrite<char[]>(size + 1);
  text[stream.Read(text.get(), size)] = '\0';
  SetText(text.get());
}

}  // namespace rtl

#include "StringList.h"

#include <cstring>
#include <memory>

#include "FileStream.h"

namespace rtl {
namespace {

// The first C in [First, Last), or Last.
const char* Find(const char* first, const char* last, char c) {
  const void* hit = std::memchr(first, c, static_cast<std::size_t>(last - first));
  return hit ? static_cast<const char*>(hit) : last;
}

}  // namespace

void TStringList::SetText(std::string_view text) {
  Clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  // Each byte is scanned once for LF (the next LF is kept while lines end at
  // CR before it), then once for CR and once for NUL within the line, while
  // the line is still in cache: memchr's vector scans beat one byte loop
  // looking for all three.
  const char* lf = p;
  while (p < end) {
    if (lf <= p) lf = Find(p, end, '\n');
    const char* const stop = Find(p, lf, '\r');
    if (const char* nul = Find(p, stop, '\0'); nul != stop) {
      if (nul != p) Add(std::string(p, nul));
      return;
    }
    Add(std::string(p, stop));
    if (stop == end) return;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
}

void TStringList::LoadFromStream(TFileStream& stream) {
  const std::int64_t remaining = stream.Size() - stream.Position();
  const std::size_t size = remaining > 0 ? static_cast<std::size_t>(remaining) : 0;
  // Allocated once at full size and not cleared first: the read fills it.
  const auto text = std::make_unique_for_overwrite<char[]>(size);
  SetText(std::string_view(text.get(), stream.Read(text.get(), size)));
}

}  // namespace rtl

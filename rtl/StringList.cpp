#include "StringList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FileStream.h"
#include "StringListSeam.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#ifdef _WIN32
// The Windows C library has no strchrnul.
static const char* strchrnul(const char* text, int c) {
  const char* found = std::strchr(text, c);
  return found ? found : text + std::strlen(text);
}
#endif

namespace rtl {
namespace {

#if defined(__x86_64__)
// The first CR, LF or NUL from p on, in one pass over the bytes, 64 at a
// time. Each load is an aligned part of an aligned 64-byte block, so it never
// reaches into a page the text does not touch, however soon the text ends;
// the sanitizer would still see the bytes past the end, hence its exemption.
__attribute__((target("avx2"), no_sanitize_address)) std::uint32_t Breaks32(const char* at) {
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i found =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))),
                      _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(found));
}

// A bit for each CR, LF or NUL of the 64-byte block.
__attribute__((target("avx2"))) std::uint64_t Breaks(const char* block) {
  return std::uint64_t{Breaks32(block + 32)} << 32 | Breaks32(block);
}

__attribute__((target("avx2"))) const char* NextBreakAvx2(const char* p) {
  const char* block =
      reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{63});
  std::uint64_t found = Breaks(block) >> (p - block);
  if (found) return p + __builtin_ctzll(found);
  for (;;) {
    block += 64;
    found = Breaks(block);
    if (found) return block + __builtin_ctzll(found);
  }
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");
bool avx2Allowed = true;
#endif

// The next LF and the next CR (each, or the end, whichever comes first) are
// kept until the line start passes them, so every byte is scanned once for
// each: a file of LF-only lines does not rescan the rest for a CR per line.
class PlainBreaks {
 public:
  explicit PlainBreaks(const char* text)
      : lf_(::strchrnul(text, '\n')), cr_(::strchrnul(text, '\r')) {}
  const char* operator()(const char* p) {
    if (lf_ < p) lf_ = ::strchrnul(p, '\n');
    if (cr_ < p) cr_ = ::strchrnul(p, '\r');
    return std::min(lf_, cr_);
  }

 private:
  const char* lf_;
  const char* cr_;
};

// Appends the lines of text; nextBreak gives the first CR, LF or NUL from a
// position on.
template <class NextBreak>
void Split(const char* text, NextBreak nextBreak, std::vector<std::string>& lines) {
  for (const char* p = text; *p != '\0';) {
    const char* const stop = nextBreak(p);
    lines.emplace_back(p, stop);
    if (*stop == '\0') return;
    p = stop + 1;
    if (*stop == '\r' && *p == '\n') ++p;
  }
}

}  // namespace

void TStringList::SetText(const char* text) {
  Clear();
#if defined(__x86_64__)
  if (haveAvx2 && avx2Allowed) return Split(text, NextBreakAvx2, lines_);
#endif
  Split(text, PlainBreaks(text), lines_);
}

namespace seam {

void AllowAvx2Split([[maybe_unused]] bool allowed) {
#if defined(__x86_64__)
  avx2Allowed = allowed;
#endif
}

}  // namespace seam

void TStringList::LoadFromStream(TFileStream& stream) {
  const std::int64_t remaining = stream.Size() - stream.Position();
  const std::size_t size = remaining > 0 ? static_cast<std::size_t>(remaining) : 0;
  // Allocated once at full size, and not cleared first: the read fills it.
  const auto text = std::make_unique_for_overwrite<char[]>(size + 1);
  text[stream.Read(text.get(), size)] = '\0';
  SetText(text.get());
}

}  // namespace rtl

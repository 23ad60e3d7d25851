#include "Machine.h"

#include <cstdio>

#include "MachineSeam.h"

namespace rtl {
namespace {

// The next whitespace-separated field of Text from At, moving At past it.
std::string_view NextField(std::string_view text, std::size_t& at) {
  const std::size_t start = text.find_first_not_of(' ', at);
  if (start == text.npos) {
    at = text.size();
    return {};
  }
  const std::size_t end = std::min(text.find(' ', start), text.size());
  at = end;
  return text.substr(start, end - start);
}

// mountinfo writes a space, a tab, a line break and a backslash in a name
// as three octal digits after a backslash.
std::string Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == digits.npos) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == text.npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

}  // namespace

std::optional<Mount> MountOfDevice(std::string_view mountinfo, unsigned major, unsigned minor) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "%u:%u", major, minor);
  while (!mountinfo.empty()) {
    const std::size_t end = std::min(mountinfo.find('\n'), mountinfo.size());
    const std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(std::min(end + 1, mountinfo.size()));
    std::size_t at = 0;
    NextField(line, at);  // the mount's id
    NextField(line, at);  // its parent's
    if (NextField(line, at) != wanted) continue;
    // After the optional fields, a lone "-", then the type and the source.
    for (std::string_view field = NextField(line, at); !field.empty();
         field = NextField(line, at)) {
      if (field != "-") continue;
      const std::string_view type = NextField(line, at);
      const std::string_view source = NextField(line, at);
      if (type.empty()) return std::nullopt;
      return Mount{Unescaped(type), Unescaped(source)};
    }
  }
  return std::nullopt;
}

std::optional<std::string> CpuModelOf(std::string_view cpuinfo) {
  // x86 names it "model name"; some other processors only "Hardware" or
  // "cpu model", which come later when both are there.
  for (const std::string_view key : {"model name", "cpu model", "Hardware"}) {
    std::string_view rest = cpuinfo;
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const std::size_t colon = line.find(':');
      if (colon == line.npos || Trimmed(line.substr(0, colon)) != key) continue;
      const std::string_view value = Trimmed(line.substr(colon + 1));
      if (!value.empty()) return std::string(value);
    }
  }
  return std::nullopt;
}

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss clock{seconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace rtl

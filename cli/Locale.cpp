#include "Locale.h"

#include <algorithm>
#include <iterator>

namespace cli {
namespace {

// Arrays rather than pointers: a table of pointers would need a relocation
// for each at every start, and the pages it sits on copied to hold them. A
// literal too long for its array does not compile.
struct LocaleNumbers {
  char name[16];
  char group[8];
  char decimal[8];
};

// Sorted by name.
constexpr LocaleNumbers kLocales[] = {
#include "LocaleTable.inc"
};

const LocaleNumbers* Find(std::string_view name) {
  const auto* found =
      std::lower_bound(std::begin(kLocales), std::end(kLocales), name,
                       [](const LocaleNumbers& l, std::string_view n) { return l.name < n; });
  return found != std::end(kLocales) && std::string_view(found->name) == name ? found : nullptr;
}

}  // namespace

std::string NumericLocaleName(const char* lcAll, const char* lcNumeric, const char* lang) {
  for (const char* value : {lcAll, lcNumeric, lang})
    if (value && *value) return value;
  return "C";
}

report::Numbers NumbersOf(std::string_view name) {
  std::string key(name.substr(0, name.find_first_of(".@")));
  std::replace(key.begin(), key.end(), '-', '_');
  const LocaleNumbers* found = Find(key);
  if (!found) found = Find(key.substr(0, key.find('_')));
  if (!found) found = Find("C");
  return {found->group, found->decimal};
}

}  // namespace cli

#include "Locale.h"

#include <algorithm>
#include <iterator>

namespace cli {
namespace {

struct LocaleNumbers {
  std::string_view name;
  std::string_view group;
  std::string_view decimal;
};

// Sorted by name.
constexpr LocaleNumbers kLocales[] = {
#include "LocaleTable.inc"
};

const LocaleNumbers* Find(std::string_view name) {
  const auto* found =
      std::lower_bound(std::begin(kLocales), std::end(kLocales), name,
                       [](const LocaleNumbers& l, std::string_view n) { return l.name < n; });
  return found != std::end(kLocales) && found->name == name ? found : nullptr;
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
  return {std::string(found->group), std::string(found->decimal)};
}

}  // namespace cli

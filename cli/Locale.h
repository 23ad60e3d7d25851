#pragma once

#include <string>
#include <string_view>

#include "Words.h"

// The separators of numbers in the user's locale, as the window's
// QLocale::system() gives them on Unix, without Qt: from a table of every
// locale Qt knows, made at build time by a Qt program (LocaleTable.cpp).
namespace cli {

// The locale Qt takes the separators of numbers from on Unix: LC_ALL, else
// LC_NUMERIC, else LANG (a variable that is empty counts as unset), else "C".
std::string NumericLocaleName(const char* lcAll, const char* lcNumeric, const char* lang);

// The separators of the locale named Name as Qt knows them: the name as given
// without its encoding and modifier ("de_DE.UTF-8@euro" is "de_DE"), else
// its language alone, else the "C" locale's "," and ".".
report::Numbers NumbersOf(std::string_view name);

}  // namespace cli

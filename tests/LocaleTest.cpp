/*
 * Checks the separators that the command line puts into numbers against those Qt uses. Expected
 * values come from Qt at run time: a QLocale built in this process for a given name, or a helper
 * program started with chosen variables for the system locale. Both sides are reduced to the same
 * pair of strings, so one equality covers group and decimal. The last test runs the program itself
 * and looks for the separator in its output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <string>
#include <vector>

#include "Locale.h"
#include "Program.h"
#include "Support.h"
#include "TextUtil.h"

using namespace testing_support;
using ::testing::MatchesRegex;

namespace {

// Strings rather than single characters, because a separator can take several bytes in UTF-8.
struct Separators {
  std::string group, decimal;
  bool operator==(const Separators&) const = default;
};

// GoogleTest calls this when a comparison fails; the quotes make a blank or empty separator
// visible.
void PrintTo(const Separators& s, std::ostream* os) {
  *os << "group '" << s.group << "' decimal '" << s.decimal << "'";
}

Separators OfTable(const std::string& name) {
  const report::Numbers numbers = cli::NumbersOf(name);
  return {numbers.group, numbers.decimal};
}

// The locale's environment of a child: LC_ALL, LC_NUMERIC and LANG as given,
// an empty value for one left unset.
struct Environment {
  const char* lcAll;
  const char* lcNumeric;
  const char* lang;
};

// Adds to the setup passed in, so settings already there stay.
ProgramSetup WithEnvironment(const Environment& e, ProgramSetup setup = {}) {
  for (const auto& [name, value] :
       {std::pair{"LC_ALL", e.lcAll}, {"LC_NUMERIC", e.lcNumeric}, {"LANG", e.lang}}) {
    if (*value) {
      setup.env.emplace_back(name, value);
    } else {
      // Unset rather than set to empty, so that a value from the test's own environment does not
      // decide the result.
      setup.unset.emplace_back(name);
    }
  }
  return setup;
}

// What QLocale::system() gives a Qt program started in Environment.
Separators OfQtSystem(const Environment& e) {
  // A child process is used because the variables belong to a whole process.
  ProgramSetup setup = WithEnvironment(e);
  setup.program = TAILBENCH_LOCALE_TABLE;
  setup.args = {"--system"};
  const ProgramResult result = RunProgram(setup);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::size_t tab = result.out.find('\t');
  // An empty output has no tab, so the test stops there and back() is not called on an empty
  // string.
  if (tab == std::string::npos || result.out.back() != '\n') {
    ADD_FAILURE() << "no separators in " << result.out;
    return {};
  }
  // The 2 leaves out the tab and the final newline: for ".\t,\n" the size is 4 and the tab is at
  // 1, which leaves one byte, ",".
  return {result.out.substr(0, tab), result.out.substr(tab + 1, result.out.size() - tab - 2)};
}

}  // namespace

TEST(Locale, TheTableGivesWhatQLocaleGivesForAName) {
  const char* names[] = {"en_US", "de_DE", "fr_FR", "fr_CH", "hi_IN", "C", "POSIX",
                         // Encoding and modifier, language alone, script, unknown names.
                         "de_DE.UTF-8@euro", "de_CH.UTF-8", "fr", "sr_Latn_RS", "pt-BR", "de_XX",
                         "xx_YY", "", "C.UTF-8"};
  for (const char* name : names) {
    const QLocale qt{QString::fromLatin1(name)};
    const Separators expected{qt.groupSeparator().toStdString(), qt.decimalPoint().toStdString()};
    EXPECT_EQ(OfTable(name), expected) << name;
  }
}

TEST(Locale, TheUsersLocaleIsChosenAsQtChoosesItOnUnix) {
  const Environment cases[] = {
      {"", "", ""},
      {"de_DE.UTF-8", "", ""},
      {"", "fr_FR.UTF-8", "en_US.UTF-8"},
      {"", "", "fr_CH.UTF-8"},
      {"hi_IN", "de_DE", "fr_FR"},
      {"POSIX", "de_DE", ""},
      {"", "C", "de_DE"},
  };
  for (const Environment& e : cases) {
    const std::string shown =
        std::string("LC_ALL=") + e.lcAll + " LC_NUMERIC=" + e.lcNumeric + " LANG=" + e.lang;
    EXPECT_EQ(OfTable(cli::NumericLocaleName(e.lcAll, e.lcNumeric, e.lang)), OfQtSystem(e))
        << shown;
  }
}

// The command line groups its figures as the window, whose QLocale::system()
// a Qt program started alike shows.
TEST(Locale, TheCommandLineGroupsFiguresAsTheWindowDoes) {
  TempDir dir;
  const std::string dataFile = dir.Path("data.txt");
  textutil::MakeTextFile(dataFile, 2);
  const Environment cases[] = {{"", "", ""}, {"de_DE.UTF-8", "", ""}, {"", "", "fr_FR.UTF-8"}};
  // With "." as the group separator, the output must contain " 1.0", as in 1.0xx.
  for (const Environment& e : cases) {
    ProgramSetup setup = WithEnvironment(e);
    setup.args = {"--data-file", dataFile, "stream"};
    const ProgramResult result = RunProgram(setup);
    ASSERT_EQ(result.status, 0) << result.err;
    // The stream method's heap figure: a little over 1,000 kbyte.
    EXPECT_THAT(result.out, ::testing::HasSubstr(" 1" + OfQtSystem(e).group + "0"))
        << e.lcAll << e.lang << ": " << result.out;
  }
}

// Writes, as rows of a C++ table sorted by name, the separators of numbers
// (group, decimal) that QLocale gives for every name a locale goes by: its
// language and territory ("de_DE"), with its script ("sr_Latn_RS"), its
// language alone ("de") and "C". The command line looks the user's locale up
// in it, so that it groups figures as the window does without linking Qt.
// With --system, prints the separators of QLocale::system() instead, for the
// tests to hold the table against.
#include <QLocale>
#include <QString>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A C++ string literal of Text's UTF-8 bytes.
std::string Literal(const QString& text) {
  std::string literal = "\"";
  for (const unsigned char c : text.toStdString()) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      literal += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X\" \"", c);
      literal += escaped;
    }
  }
  return literal + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--system") {
    const QLocale system = QLocale::system();
    std::printf("%s\t%s\n", system.groupSeparator().toStdString().c_str(),
                system.decimalPoint().toStdString().c_str());
    return 0;
  }
  std::map<std::string, std::string> rows;
  const auto add = [&](const QString& name) {
    const QLocale locale(name);
    rows[name.toStdString()] =
        Literal(locale.groupSeparator()) + ", " + Literal(locale.decimalPoint());
  };
  add(QStringLiteral("C"));
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    if (locale.language() == QLocale::C) continue;
    const QString language = QLocale::languageToCode(locale.language());
    add(locale.name());
    add(language);
    add(language + u'_' + QLocale::scriptToCode(locale.script()) + u'_' +
        QLocale::territoryToCode(locale.territory()));
  }
  for (const auto& [name, separators] : rows)
    std::printf("{\"%s\", %s},\n", name.c_str(), separators.c_str());
  return 0;
}

#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <string>
#include <vector>

#include "Support.h"

// Reading the command line's output back in tests.
namespace testing_support {

inline std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

inline std::vector<QJsonObject> JsonObjects(const std::string& text) {
  std::vector<QJsonObject> objects;
  for (const std::string& line : OutputLines(text)) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(document.isObject()) << line;
    objects.push_back(document.object());
  }
  return objects;
}

// Csv as Python's csv module reads it back, through a file in Folder: each
// row a list of fields, or with Keyed an object named by the header.
inline QJsonArray CsvRowsAsPythonReadsThem(const std::string& csv, const std::string& folder,
                                           bool keyed) {
  const std::string csvFile = folder + "/read-back.csv", jsonFile = folder + "/read-back.json";
  WriteAll(csvFile, csv);
  const std::string read =
      std::string("/usr/bin/python3 -c 'import csv, json, sys; json.dump(list(") +
      (keyed ? "csv.DictReader" : "csv.reader") +
      "(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"))), "
      "open(sys.argv[2], \"w\"))' '" +
      csvFile + "' '" + jsonFile + "'";
  EXPECT_EQ(std::system(read.c_str()), 0) << read;
  return QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(jsonFile))).array();
}

}  // namespace testing_support

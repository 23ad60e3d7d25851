#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <string>
#include <utility>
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

// The lines a measuring run's text output begins with: what it ran on.
inline constexpr std::size_t kContextLines = 2;

// A measuring run's text lines after its context, which must be there.
inline std::vector<std::string> LinesAfterContext(const std::string& text) {
  std::vector<std::string> lines = OutputLines(text);
  EXPECT_GE(lines.size(), kContextLines) << text;
  if (lines.size() < kContextLines) return {};
  EXPECT_EQ(lines[0].rfind("tailbench ", 0), 0u) << text;
  lines.erase(lines.begin(), lines.begin() + kContextLines);
  return lines;
}

inline std::vector<QJsonObject> JsonObjects(const std::string& text);

// A measuring run's JSON objects after its context line, which must be there.
inline std::vector<QJsonObject> JsonObjectsAfterContext(const std::string& text) {
  std::vector<QJsonObject> objects = JsonObjects(text);
  EXPECT_FALSE(objects.empty()) << text;
  if (objects.empty()) return {};
  EXPECT_TRUE(objects.front()["context"].toBool()) << text;
  objects.erase(objects.begin());
  return objects;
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

// A run's line as an output with a context has it: Run with every field it
// leaves out that the runs of today write (and the reader then needs).
inline QJsonObject WithEveryRunField(QJsonObject run) {
  const std::pair<QString, QJsonValue> later[] = {{"format_version", 2},
                                                  {"round", 1},
                                                  {"warmup", false},
                                                  {"tail_size", 1048576},
                                                  {"line_length", QJsonValue::Null},
                                                  {"bytes_read", 1048576},
                                                  {"lines", 1024},
                                                  {"reason", QJsonValue::Null},
                                                  {"error_number", QJsonValue::Null}};
  for (const auto& [key, value] : later)
    if (!run.contains(key)) run[key] = value;
  return run;
}

// The line a measuring run begins its JSON with, Changes applied to the
// facts of one machine.
inline std::string SavedContextLine(
    const std::vector<std::pair<QString, QJsonValue>>& changes = {}) {
  QJsonObject context{{"context", true},
                      {"program_version", "1.0.0"},
                      {"started", "2026-12-18T10:00:00Z"},
                      {"host", "ci-7"},
                      {"system", "Linux"},
                      {"kernel", "6.1.0-18-amd64"},
                      {"architecture", "x86_64"},
                      {"cpu_model", "AMD EPYC"},
                      {"cpus", 2},
                      {"memory_bytes", qint64{8589934592}},
                      {"page_size", 4096},
                      {"data_file", "/data/tailbench.txt"},
                      {"fs_type", "ext4"},
                      {"fs_device", "/dev/sda1"},
                      {"options", "--repeat 10 stream"},
                      {"format_version", 2}};
  for (const auto& [key, value] : changes) context[key] = value;
  return QJsonDocument(context).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace testing_support

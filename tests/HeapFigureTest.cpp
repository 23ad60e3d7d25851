#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "DataFile.h"
#include "FormDriver.h"
#include "Heap.h"
#include "Program.h"
#include "Support.h"
#include "SysUtils.h"

using namespace testing_support;

namespace {

// The data file's first bytes: whole lines and a cut one.
std::string DataFilePrefix(std::size_t size) {
  std::string text;
  while (text.size() < size) text += kDataLine + "\r\n";
  text.resize(size);
  return text;
}

// Short lines that end in CR LF, LF and CR in turn.
std::string MixedLineEnds(std::size_t size) {
  static const char* const kEnds[] = {"\r\n", "\n", "\r"};
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += std::string(i % 13, 'a' + i % 26) + kEnds[i % 3];
  return text;
}

struct FileCase {
  const char* name;
  std::function<std::string()> content;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase kFiles[] = {
    // Its heap growth falls near a kibibyte's half, where the time text's
    // few heap bytes tip the figure.
    {"NearARoundingEdge", [] { return DataFilePrefix(10'690); }},
    {"MixedLineEnds", [] { return MixedLineEnds(kMiB + 4096); }},
    {"TwoMebibytesOfDataLines", [] { return DataFilePrefix(2 * kMiB); }},
    {"OneLineWithoutABreak", [] { return std::string(5000, 'x'); }},
};

class HeapFigure : public ::testing::TestWithParam<FileCase> {
 protected:
  void TearDown() override { std::filesystem::remove(dataFile); }
  const std::string dataFile = rtl::DataFilePath();
};

INSTANTIATE_TEST_SUITE_P(Files, HeapFigure, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           return info.param.name;
                         });

}  // namespace

// Each method's second run in each, so that what a process sets up once is
// behind both.
TEST_P(HeapFigure, TheCommandLineShowsTheWindowsFigure) {
  if (!rtl::HeapCounterExact()) GTEST_SKIP() << "the sanitizer runtime owns the heap counter";
  WriteAll(dataFile, GetParam().content());

  ShownForm window;
  for (const char* button : {"Button2", "Button3", "Button2", "Button3"}) window.Click(button);
  const std::map<std::string, QString> shown = {{"stream", window.Caption("Label3")},
                                                {"record", window.Caption("Label4")}};

  const ProgramResult result = RunProgram(
      {"--data-file", dataFile, "stream", "record", "--repeat", "2", "--format", "json"});
  ASSERT_EQ(result.status, 0) << result.err;
  int compared = 0;
  for (const QByteArray& line : QByteArray::fromStdString(result.out).split('\n')) {
    const QJsonObject run = QJsonDocument::fromJson(line).object();
    if (run["run"].toInt() != 2) continue;
    const std::string action = run["action"].toString().toStdString();
    EXPECT_EQ(run["heap_text"].toString(), shown.at(action)) << action;
    ++compared;
  }
  EXPECT_EQ(compared, 2) << result.out;
}

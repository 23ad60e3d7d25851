#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "Exceptions.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "TempFolder.h"
#include "TextFile.h"
#include "Wide.h"

namespace {

using testing_support::TempFolder;

struct TextCase {
  int code;
  const char* text;
};

class ErrorText : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorText, IsTheProgramsWordsForTheWindowsCode) {
  EXPECT_EQ(rtl::SysErrorText(GetParam().code), GetParam().text);
  EXPECT_STREQ(rtl::EInOutError(GetParam().code).what(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorText,
    testing::Values(TextCase{2, "File not found"}, TextCase{3, "Path not found"},
                    TextCase{4, "Too many open files"}, TextCase{5, "File access denied"},
                    TextCase{32, "File in use by another process"},
                    TextCase{33, "File in use by another process"}, TextCase{39, "Disk full"},
                    TextCase{112, "Disk full"}, TextCase{123, "Invalid filename"},
                    TextCase{206, "Invalid filename"}, TextCase{6, "I/O error 6"},
                    TextCase{87, "I/O error 87"}),
    [](const auto& info) { return std::to_string(info.param.code); });

TEST(ErrorWords, AreTheSystemsOwnOnOneLineWithoutAFullStop) {
  for (const int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    const std::string words = rtl::SystemWords(code);
    SCOPED_TRACE(words);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(words.back(), '.');
    EXPECT_NE(words.rfind("Unknown error", 0), 0u);
  }
  EXPECT_NE(rtl::SystemWords(ERROR_FILE_NOT_FOUND), rtl::SystemWords(ERROR_ACCESS_DENIED));
  EXPECT_EQ(rtl::SystemWords(0x2ffffff0), "Unknown error 805306352");
}

TEST(EFileInUse, CarriesTheSharingViolation) {
  const rtl::EFileInUse e;
  EXPECT_EQ(e.ErrorCode(), ERROR_SHARING_VIOLATION);
  EXPECT_STREQ(e.what(), "File in use by another process");
}

TEST(GetTickCount, CountsMillisecondsOfTheSystemClock) {
  // The tick advances in steps of the system timer (about 16 ms on Windows,
  // as in Wine's shared tick), so either end may be read up to a step late.
  const std::uint32_t before = rtl::GetTickCount();
  ::Sleep(100);
  const std::uint32_t after = rtl::GetTickCount();
  EXPECT_GE(after - before, 100u - 2 * 16u);
  EXPECT_LE(after - before, 5000u);
}

struct ExtCase {
  const char* fileName;
  const char* result;
};

class ChangeFileExt : public testing::TestWithParam<ExtCase> {};

TEST_P(ChangeFileExt, ReplacesOnlyTheFileNamesExtension) {
  EXPECT_EQ(rtl::ChangeFileExt(GetParam().fileName, ".txt"), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChangeFileExt,
    testing::Values(ExtCase{"C:\\bench\\tailbench.exe", "C:\\bench\\tailbench.txt"},
                    ExtCase{"C:\\my.bench\\tailbench", "C:\\my.bench\\tailbench.txt"},
                    ExtCase{"C:/my.bench/tailbench", "C:/my.bench/tailbench.txt"},
                    ExtCase{"C:tail.bench.exe", "C:tail.bench.txt"}, ExtCase{"D:.exe", "D:.txt"},
                    ExtCase{"name", "name.txt"}));

TEST(DataFilePath, IsTheExecutablesPathWithTxt) {
  wchar_t module[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::string executable = rtl::Utf8(std::wstring_view(module, length));
  EXPECT_EQ(rtl::ParamStr0(), executable);
  ASSERT_TRUE(executable.ends_with(".exe"));
  EXPECT_EQ(rtl::DataFilePath(), executable.substr(0, executable.size() - 4) + ".txt");
}

TEST(DataFilePath, RaisesTheCauseWhenTheExecutableCannotBeTold) {
  rtl::sys::Inject({rtl::sys::Call::ModuleFileName, 1, ERROR_NOT_ENOUGH_MEMORY});
  try {
    rtl::DataFilePath();
    ADD_FAILURE() << "no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_NOT_ENOUGH_MEMORY);
  }
  rtl::sys::ClearFault();
}

TEST(FindFirst, DescribesAFileAndRefusesWhatItCannot) {
  TempFolder folder;
  const std::string name = "データ.txt";  // one path through UTF-16 and back
  const std::string path = folder.Path(name);
  testing_support::WriteAll(path, std::string(1500, 'x'));
  rtl::TSearchRec entry;
  ASSERT_EQ(rtl::FindFirst(path, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Size, 1500);
  EXPECT_EQ(entry.Attr, rtl::faArchive);
  EXPECT_EQ(entry.Name, name);
  EXPECT_TRUE(rtl::FileExists(path));

  EXPECT_EQ(rtl::FindFirst(folder.Path("missing"), rtl::faAnyFile, entry), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rtl::FindFirst(folder.Path("none\\missing"), rtl::faAnyFile, entry),
            ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(rtl::FileExists(folder.Path("missing")));

  const std::string sub = folder.Path("sub");
  ASSERT_TRUE(::CreateDirectoryW(rtl::Utf16(sub).c_str(), nullptr));
  EXPECT_FALSE(rtl::FileExists(sub));
  EXPECT_EQ(rtl::FindFirst(sub, rtl::faAnyFile & ~rtl::faDirectory, entry), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rtl::FindFirst(sub, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Attr, rtl::faDirectory);
}

// The entry's size is a signed 32-bit value: 2 GiB and more do not fit.
TEST(FindFirst, RaisesTheRangeErrorFrom2GiB) {
  TempFolder folder;
  const std::string path = folder.Path("big.txt");
  rtl::TSearchRec entry;
  testing_support::Resize(path, (std::int64_t{1} << 31) - 1);
  ASSERT_EQ(rtl::FindFirst(path, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Size, INT32_MAX);
  testing_support::Resize(path, std::int64_t{1} << 31);
  EXPECT_THROW(rtl::FindFirst(path, rtl::faAnyFile, entry), rtl::ERangeError);
}

TEST(Utf16, RefusesTextThatIsNotUtf8) {
  try {
    rtl::TextFile file("bad\xff.txt");
    file.Rewrite();
    FAIL() << "opened";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_NO_UNICODE_TRANSLATION);
  }
}

}  // namespace

/*
 * Checks the run-time library against the real Win32 API: error texts, the tick count, file names,
 * the data file's place, erasing, finding and text conversion. Table-driven suites run one body
 * over rows of input and expected result, while the other tests spell out their own steps. Files
 * are set up in a TempFolder through Win32 helpers, so that a library fault cannot hide in the
 * preparation. Injected faults and the last error are state outside the test objects, so they are
 * set just before the call under test.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "DataFolderSeam.h"
#include "Exceptions.h"
#include "OSError.h"
#include "SysFault.h"
#include "SysUtils.h"
#include "TempFolder.h"
#include "TextFile.h"
#include "Wide.h"
#include "WideSeam.h"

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

// Three pairs of codes share a text: 32 and 33, 39 and 112, 123 and 206. Codes 6 and 87 have no
// words here and show the number instead. Each case is named by its code, so a code may stand in
// the list only once: gtest needs unique names.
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
    // Windows ends its message texts with a full stop and CR LF, and may break long ones; the
    // words must have lost both.
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(words.back(), '.');
    // Searching backwards from position 0 can match only at the start, so this rules out the
    // fallback text without scanning the rest.
    EXPECT_NE(words.rfind("Unknown error", 0), 0u);
  }
  // A function giving one constant text would pass the loop, so two codes must also differ.
  EXPECT_NE(rtl::SystemWords(ERROR_FILE_NOT_FOUND), rtl::SystemWords(ERROR_ACCESS_DENIED));
  // A code the system has no message for falls back to its number in decimal: 0x2ffffff0 is
  // 805306352.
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
  // The unsigned difference stays right when the counter wraps between the readings: from
  // 0xFFFFFFF0 to 0x00000054 is still 100. Two late steps of 16 lower the bound to 68.
  EXPECT_GE(after - before, 100u - 2 * 16u);
  // Sleep may last longer than asked on a busy machine, hence the wide bound. It still catches a
  // wrong unit: 100 ms counted in microseconds would be 100,000.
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

// A dot counts only after the last backslash, slash or colon, so "C:\my.bench\tailbench" gains
// ".txt" and is not cut at the folder's dot. Of several dots in the name the last one counts:
// "C:tail.bench.exe" keeps "tail.bench".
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
  // Cutting four characters below is right only for this ending, so the test stops here without
  // it.
  ASSERT_TRUE(executable.ends_with(".exe"));
  EXPECT_EQ(rtl::DataFilePath(), executable.substr(0, executable.size() - 4) + ".txt");
}

// The user's local application data folder, as the system names it.
std::string LocalAppData() {
  wchar_t folder[MAX_PATH];
  // The length returned leaves out the terminating null. An unset variable gives 0, and so an
  // empty text.
  const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
  return rtl::Utf8(std::wstring_view(folder, length));
}

// An installed copy, and one whose folder its user cannot write, keep the
// data file in the user's local application data; any other copy beside
// itself. The installed folder is known by identity, whatever its spelling.
TEST(DataFilePath, OfAnInstalledOrReadOnlyCopyIsInTheUsersLocalAppData) {
  TempFolder installed, plain;
  const std::string perUser = LocalAppData() + "\\tailbench\\tailbench.txt";
  // The same folder in upper case and with the backslash that Path("") appends: comparing its text
  // with the executable's folder would find no match.
  const std::string installedUpper = [&] {
    std::wstring wide = rtl::Utf16(installed.Path(""));
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return rtl::Utf8(wide);
  }();
  // The array holds a view into installedUpper, which therefore has to outlive it.
  const std::array<std::string_view, 1> installedFolders = {installedUpper};
  // No tailbench.exe is made in either folder: the path alone has to be enough for the answer.
  EXPECT_EQ(rtl::DataFilePathFor(installed.Path("tailbench.exe"), installedFolders), perUser);
  EXPECT_EQ(::GetFileAttributesW(rtl::Utf16(LocalAppData() + "\\tailbench").c_str()) &
                FILE_ATTRIBUTE_DIRECTORY,
            FILE_ATTRIBUTE_DIRECTORY)
      << "the folder is made";
  EXPECT_EQ(rtl::DataFilePathFor(plain.Path("tailbench.exe"), installedFolders),
            plain.Path("tailbench.txt"));
  // A folder's read-only attribute keeps no file out of it on Windows, and
  // Wine keeps the rights of the Unix folder it stands for: /proc, which
  // none may write into, is such a folder.
  EXPECT_EQ(rtl::DataFilePathFor("Z:\\proc\\tailbench.exe", installedFolders), perUser);
}

// One row: the state to build before the call, and its outcome. Results and error codes can share
// the field expected because the codes used, 5 and 32, are neither 0 nor 1.
struct EraseCase {
  const char* name;
  bool exists;
  DWORD share;  // how another handle holds it; ~0u: not held
  bool readOnly;
  int expected;  // 1 erased, 0 none there, otherwise the error code raised
};

class EraseFile : public testing::TestWithParam<EraseCase> {};

TEST_P(EraseFile, RemovesTheFileOrSaysWhyNot) {
  const EraseCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.Path(c.name);
  if (c.exists) testing_support::WriteAll(path, "data");
  // The attribute comes after the content, since a read-only file cannot be opened for writing.
  if (c.readOnly) testing_support::MakeReadOnly(path);
  HANDLE held = INVALID_HANDLE_VALUE;
  if (c.share != ~0u) {
    // This second handle stays open during the erase. Without FILE_SHARE_DELETE in its share mode,
    // Windows refuses the deletion.
    held = ::CreateFileW(rtl::Utf16(path).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  try {
    // A row that expects an error also fails here when nothing is raised, since neither 1 nor 0
    // equals its code.
    EXPECT_EQ(rtl::EraseFile(path) ? 1 : 0, c.expected);
    // A file deleted under a handle that shares deletion can keep its name until that handle is
    // closed, so its absence is checked only when there is none.
    if (c.expected == 1 && held == INVALID_HANDLE_VALUE) EXPECT_FALSE(rtl::FileExists(path));
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), c.expected);
    EXPECT_TRUE(rtl::FileExists(path)) << "the file stays";
  }
  // Closed before the TempFolder goes: an open handle could keep the file, and with it the folder,
  // from being removed.
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  ::SetFileAttributesW(rtl::Utf16(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EraseFile,
    testing::Values(EraseCase{"data.txt", true, ~0u, false, 1},
                    EraseCase{"data.txt", false, ~0u, false, 0},
                    EraseCase{"missing\\data.txt", false, ~0u, false, 0},
                    EraseCase{"data.txt", true, FILE_SHARE_READ, false, ERROR_SHARING_VIOLATION},
                    EraseCase{"data.txt", true, ~0u, true, ERROR_ACCESS_DENIED}));

TEST(DataFilePath, RaisesTheCauseWhenTheExecutableCannotBeTold) {
  // The 1 picks the first such call as the one to fail, with the code given.
  rtl::sys::Inject({rtl::sys::Call::ModuleFileName, 1, ERROR_NOT_ENOUGH_MEMORY});
  try {
    rtl::DataFilePath();
    // ADD_FAILURE lets the test go on where FAIL would return, so that the fault is still cleared
    // below.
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

  // A missing name in a folder that exists and a missing folder on the way are told apart by their
  // codes, 2 and 3.
  EXPECT_EQ(rtl::FindFirst(folder.Path("missing"), rtl::faAnyFile, entry), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rtl::FindFirst(folder.Path("none\\missing"), rtl::faAnyFile, entry),
            ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(rtl::FileExists(folder.Path("missing")));

  const std::string sub = folder.Path("sub");
  ASSERT_TRUE(::CreateDirectoryW(rtl::Utf16(sub).c_str(), nullptr));
  EXPECT_FALSE(rtl::FileExists(sub));
  // With faDirectory masked out, a folder counts as not found although its name exists.
  EXPECT_EQ(rtl::FindFirst(sub, rtl::faAnyFile & ~rtl::faDirectory, entry), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(rtl::FindFirst(sub, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Attr, rtl::faDirectory);
}

// The entry's size is a signed 32-bit value: 2 GiB and more do not fit.
TEST(FindFirst, RaisesTheRangeErrorFrom2GiB) {
  TempFolder folder;
  const std::string path = folder.Path("big.txt");
  rtl::TSearchRec entry;
  // 2^31 - 1 = 2,147,483,647 bytes is the largest size that fits. Resize makes the file here, and
  // below adds the one byte that must raise.
  testing_support::Resize(path, (std::int64_t{1} << 31) - 1);
  ASSERT_EQ(rtl::FindFirst(path, rtl::faAnyFile, entry), 0);
  EXPECT_EQ(entry.Size, INT32_MAX);
  testing_support::Resize(path, std::int64_t{1} << 31);
  EXPECT_THROW(rtl::FindFirst(path, rtl::faAnyFile, entry), rtl::ERangeError);
}

TEST(Utf16, RefusesTextThatIsNotUtf8) {
  try {
    // The byte 0xFF occurs in no UTF-8 text. Both construction and opening stand inside the try,
    // so the error may come from either.
    rtl::TextFile file("bad\xff.txt");
    file.Rewrite();
    FAIL() << "opened";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_NO_UNICODE_TRANSLATION);
  }
}

// A text longer than one conversion call takes is converted in pieces, cut
// here after every Piece units: the result is the same whole, surrogate
// pairs and lone surrogates included.
TEST(Utf8, GivesTheSameTextHoweverItIsCut) {
  const std::wstring text = L"a\u00e9\U0001F600\u6587\U0001F601\U0001F602x\xD800y\xDC00";
  const std::string whole = rtl::Utf8(text);
  // A lone surrogate becomes U+FFFD, the bytes EF BF BD, and the text around it stays.
  EXPECT_EQ(whole, "a\u00e9\U0001F600\u6587\U0001F601\U0001F602x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // A cut after 3 units falls between the two halves of U+1F600, the third and fourth units. The
  // pieces start at 2, the room a surrogate pair needs.
  for (std::size_t piece : {2, 3, 4, 5, 7}) {
    EXPECT_EQ(rtl::Utf8InPieces(text, piece), whole) << "pieces of " << piece;
  }
}

TEST(RaiseLastOSError, SaysTheSystemsWordsAndCode) {
  struct Case {
    DWORD code;
    std::string message;
  };
  const Case cases[] = {
      {ERROR_INVALID_WINDOW_HANDLE,
       "Cannot create a label: " + rtl::SystemWords(ERROR_INVALID_WINDOW_HANDLE) + " (error 1400)"},
      {ERROR_SUCCESS, "Cannot create a label (the system gave no reason)"},
  };
  // The messages are complete before the loop starts: SystemWords calls the system and could
  // change the last error, which is therefore set right before the raise.
  for (const Case& c : cases) {
    ::SetLastError(c.code);
    try {
      rtl::RaiseLastOSError("Cannot create a label");
      ADD_FAILURE() << "nothing raised";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace

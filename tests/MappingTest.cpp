// The view of part of a file, on both systems: whatever the offset, the
// bytes it shows are the file's own at that offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "Exceptions.h"
#include "FileHandle.h"
#include "Mapping.h"

#ifdef _WIN32
#include "TempFolder.h"
using Folder = testing_support::TempFolder;
#else
#include "TempDir.h"
using Folder = testing_support::TempDir;
#endif

namespace {

// Bytes that differ from page to page and from Windows' 64-KiB boundary to
// the next, so that a view off by any such step shows the wrong ones.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::string Written(const Folder& folder, const std::string& bytes) {
  const std::string path = folder.Path("mapped.bin");
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct Part {
  std::int64_t offset;
  std::size_t length;
};

TEST(Mapping, ShowsTheBytesAtAnyOffset) {
  const Folder folder;
  const std::string bytes = Pattern(200'000);
  const rtl::FileHandle file = rtl::FileHandle::OpenToRead(Written(folder, bytes));
  for (const Part part :
       {Part{0, 100}, Part{1, 4096}, Part{4095, 2}, Part{4097, 5000}, Part{65535, 3},
        Part{65537, 70'000}, Part{199'999, 1}, Part{0, 200'000}, Part{123, 0}}) {
    SCOPED_TRACE(std::to_string(part.offset) + " + " + std::to_string(part.length));
    const rtl::Mapping mapping(file, part.offset, part.length);
    EXPECT_EQ(mapping.View(), std::string_view(bytes).substr(part.offset, part.length));
  }
}

TEST(Mapping, AFileThatCannotBeMappedRaisesTheSystemsCode) {
  const Folder folder;
  const rtl::FileHandle file = rtl::FileHandle::OpenToRewrite(Written(folder, "x"));
  try {
    const rtl::Mapping mapping(file, 0, 1);
    ADD_FAILURE() << "a file open for writing only was mapped for reading";
  } catch (const rtl::EInOutError& error) {
    EXPECT_NE(error.ErrorCode(), 0);
  }
}

}  // namespace

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support.h"

using ::testing::IsSupersetOf;
using testing_support::TempDir;

namespace {

// A descriptor read with pread, closed when it goes.
class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ElfFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  template <class T>
  bool Read(T& value, std::uint64_t offset) const {
    return ::pread(fd_, &value, sizeof value, static_cast<off_t>(offset)) ==
           static_cast<ssize_t>(sizeof value);
  }
  std::string String(std::uint64_t offset) const {
    std::string text;
    char c;
    while (Read(c, offset++) && c != '\0') text += c;
    return text;
  }

 private:
  int fd_;
};

struct SearchPaths {
  bool elf = false;
  std::vector<std::string> entries;  // of DT_RPATH and DT_RUNPATH, split at colons
};

std::vector<std::string> SplitAtColons(const std::string& path) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  for (std::size_t colon; (colon = path.find(':', start)) != std::string::npos; start = colon + 1)
    entries.push_back(path.substr(start, colon - start));
  entries.push_back(path.substr(start));
  return entries;
}

// The library search paths in the dynamic section of the file at Path, read
// through its section headers: .dynamic and the string table it links to.
SearchPaths SearchPathsOf(const std::string& path) {
  SearchPaths found;
  const ElfFile file(path);
  Elf64_Ehdr header{};
  if (!file.Read(header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return found;
  found.elf = true;
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64) << path;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    if (!file.Read(section, header.e_shoff + std::uint64_t{i} * header.e_shentsize) ||
        section.sh_type != SHT_DYNAMIC)
      continue;
    Elf64_Shdr strings{};
    EXPECT_TRUE(
        file.Read(strings, header.e_shoff + std::uint64_t{section.sh_link} * header.e_shentsize))
        << path;
    for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      if (!file.Read(entry, section.sh_offset + at) || entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_RPATH && entry.d_tag != DT_RUNPATH) continue;
      for (std::string& e : SplitAtColons(file.String(strings.sh_offset + entry.d_un.d_val)))
        found.entries.push_back(std::move(e));
    }
  }
  return found;
}

// The loader reads an empty entry as the current folder, and a relative one
// against it; "$ORIGIN" is the object's own folder.
bool SafeEntry(const std::string& entry) {
  return entry.starts_with('/') || entry.starts_with("$ORIGIN") || entry.starts_with("${ORIGIN}");
}

// Checks every ELF file under Tree; the names of those it found.
std::vector<std::string> CheckEveryElfFile(const std::string& tree) {
  std::vector<std::string> names;
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const SearchPaths paths = SearchPathsOf(path);
    if (!paths.elf) continue;
    names.push_back(entry.path().filename().string());
    for (const std::string& e : paths.entries)
      EXPECT_TRUE(SafeEntry(e)) << path << ": library search path entry \"" << e << "\"";
  }
  return names;
}

const std::vector<std::string> kShipped = {"tailbench", "tailbench-window.so", "tailbench-saved.so",
                                           "tailbench-plot.so"};

}  // namespace

TEST(LibrarySearchPath, NoBuiltFileLooksInTheCurrentFolder) {
  EXPECT_THAT(CheckEveryElfFile(TAILBENCH_BINARY_DIR), IsSupersetOf(kShipped));
}

// What the package holds is what the installation writes.
TEST(LibrarySearchPath, NoInstalledFileLooksInTheCurrentFolder) {
  TempDir dir;
  const std::string command = std::string(TAILBENCH_CMAKE) + " --install " + TAILBENCH_BINARY_DIR +
                              " --prefix " + dir.Path("usr") + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_THAT(CheckEveryElfFile(dir.path()), IsSupersetOf(kShipped));
}

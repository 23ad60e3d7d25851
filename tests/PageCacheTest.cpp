#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataFile.h"
#include "PageCache.h"
#include "Program.h"
#include "Support.h"
#include "SysFault.h"
#include "TextUtil.h"

using namespace testing_support;
using rtl::sys::Call;
using ::testing::HasSubstr;

namespace {

constexpr uid_t kNobody = 65534;

// What dropping the pages came to: "cold", the reason they stay, or
// "failed: " and the failure.
std::string Dropped(const std::string& path) {
  const std::optional<rtl::Failure> failure = session::DropFromPageCache(path);
  if (!failure) return "cold";
  if (failure->reason == rtl::Reason::WriteOut) return "failed: " + failure->words;
  EXPECT_EQ(failure->reason, rtl::Reason::NotCold);
  return failure->words;
}

class ArmedFaults {
 public:
  explicit ArmedFaults(std::vector<rtl::sys::Fault> faults) { rtl::sys::Inject(std::move(faults)); }
  ~ArmedFaults() { rtl::sys::ClearFault(); }
};

// What dropping the pages came to in a child process that runs as nobody,
// with the faults armed there.
std::string DroppedAsNobody(const std::string& path, std::vector<rtl::sys::Fault> faults) {
  int answer[2];
  if (::pipe(answer) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string said = "could not become nobody";
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
        ::setresuid(kNobody, kNobody, kNobody) == 0) {
      const ArmedFaults armed(std::move(faults));
      said = Dropped(path);
    }
    [[maybe_unused]] auto written = ::write(answer[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = ::read(answer[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return said;
}

// The bytes of the file in the page cache, as util-linux's fincore sees them
// from outside the program.
long ResidentBytes(const std::string& path) {
  const std::string command = "fincore --bytes --noheadings --output RES '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen");
  long bytes = -1;
  if (std::fscanf(pipe, "%ld", &bytes) != 1) bytes = -1;
  ::pclose(pipe);
  return bytes;
}

// Another process that has the file's last mebibyte mapped and in use,
// which no drop can take from it.
class MappedElsewhere {
 public:
  explicit MappedElsewhere(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::close(release_[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      const off_t size = ::lseek(fd, 0, SEEK_END);
      auto* tail = static_cast<volatile char*>(
          ::mmap(nullptr, kMiB, PROT_READ, MAP_SHARED, fd, size - kMiB));
      for (long at = 0; at < kMiB; at += 4096) (void)tail[at];
      [[maybe_unused]] auto told = ::write(ready[1], "+", 1);
      char ignored;
      while (::read(release_[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char ignored;
    [[maybe_unused]] auto heard = ::read(ready[0], &ignored, 1);
    ::close(ready[0]);
  }
  ~MappedElsewhere() {
    ::close(release_[1]);
    ::waitpid(child_, nullptr, 0);
  }
  MappedElsewhere(const MappedElsewhere&) = delete;
  MappedElsewhere& operator=(const MappedElsewhere&) = delete;

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
};

// A data file of root's that everyone may read, in a folder everyone may
// enter, with all its pages in the page cache.
class RootsDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    textutil::MakeTextFile(path, 4);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    ReadAll(path);
  }
  TempDir dir;
  const std::string path = dir.Path("tailbench.txt");
};

struct DropCase {
  const char* name;
  std::vector<rtl::sys::Fault> faults;
  bool asNobody;
  bool mappedElsewhere;
  const char* said;  // "cold", or what the answer holds
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const rtl::sys::Fault kNoCachestat{Call::Cachestat, 1, ENOSYS};

const DropCase kDrops[] = {
    {"Counted", {}, false, false, "cold"},
    {"Looked", {kNoCachestat}, false, false, "cold"},
    {"CountedAsNobody", {}, true, false, "cold"},
    {"ReadAsNobody", {kNoCachestat}, true, false, "cold"},
    {"CountedInUseElsewhere", {}, true, true, "still resident"},
    {"LookedInUseElsewhere", {kNoCachestat}, false, true, "still resident"},
    {"ReadInUseElsewhere", {kNoCachestat}, true, true, "still resident"},
    {"OpenFails", {{Call::Open, 1, EACCES}}, false, false, "open: Permission denied"},
    {"WriteOutFails",
     {{Call::Fdatasync, 1, EIO}},
     false,
     false,
     "failed: fdatasync: Input/output error"},
    {"AdviceFails", {{Call::Fadvise, 1, EINVAL}}, false, false, "posix_fadvise: Invalid argument"},
    {"CountFails", {{Call::Cachestat, 1, EIO}}, false, false, "cachestat: Input/output error"},
    {"MapFails",
     {kNoCachestat, {Call::Mmap, 1, ENOMEM}},
     false,
     false,
     "mmap: Cannot allocate memory"},
    {"LookFails",
     {kNoCachestat, {Call::Mincore, 1, ENOMEM}},
     false,
     false,
     "mincore: Cannot allocate memory"},
    {"ReadFails",
     {kNoCachestat, {Call::Preadv2, 1, EOPNOTSUPP}},
     true,
     false,
     "preadv2: Operation not supported"},
};

class ColdDrop : public RootsDataFile, public ::testing::WithParamInterface<DropCase> {};

INSTANTIATE_TEST_SUITE_P(EachWayOfLooking, ColdDrop, ::testing::ValuesIn(kDrops),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           return info.param.name;
                         });

}  // namespace

TEST_P(ColdDrop, ClaimsColdOnlyWhenThePagesAreGone) {
  const DropCase& c = GetParam();
  std::optional<MappedElsewhere> user;
  if (c.mappedElsewhere) user.emplace(path);
  const auto drop = [&] {
    if (c.asNobody) return DroppedAsNobody(path, c.faults);
    const ArmedFaults armed(c.faults);
    return Dropped(path);
  };
  // Looking without reading may take a page it brought in itself for one
  // held elsewhere, and then claims less than it could, never more: a cold
  // claim comes within a few tries.
  std::string said = drop();
  for (int again = 0; again < 3 && said != "cold" && std::string(c.said) == "cold"; ++again) {
    ReadAll(path);
    said = drop();
  }
  EXPECT_THAT(said, HasSubstr(c.said));
  const long resident = ResidentBytes(path);
  if (said == "cold") {
    EXPECT_EQ(resident, 0);
  }
  if (c.mappedElsewhere) {
    EXPECT_GE(resident, kMiB);
  }
}

// The whole program, started as nobody on root's file: runs are cold unless
// another process holds the pages, and then none is. (A few runs, since a
// cold claim may take a few tries: see above.)
TEST_F(RootsDataFile, TheCommandLineRunsColdAsAUserWhoMayOnlyRead) {
  for (const bool mapped : {false, true}) {
    std::optional<MappedElsewhere> user;
    if (mapped) user.emplace(path);
    ProgramSetup setup;
    setup.wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    setup.args = {"--data-file", path, "--cold", "stream", "--repeat", "4", "--format", "json"};
    const ProgramResult result = RunProgram(setup);
    EXPECT_EQ(result.status, 0) << result.err;
    int runs = 0, cold = 0;
    for (const QByteArray& line : QByteArray::fromStdString(result.out).split('\n')) {
      const QJsonObject run = QJsonDocument::fromJson(line).object();
      if (run["action"] != "stream" || run["summary"].toBool()) continue;
      EXPECT_EQ(run["ok"].toBool(), true) << result.out;
      ++runs;
      cold += run["cold"].toBool();
    }
    EXPECT_EQ(runs, 4) << result.out;
    if (mapped) {
      EXPECT_EQ(cold, 0) << result.out;
      EXPECT_THAT(result.err, HasSubstr("still resident")) << result.err;
    } else {
      EXPECT_GT(cold, 0) << result.out << result.err;
    }
  }
}

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Machine.h"
#include "MachineSeam.h"
#include "Support.h"

namespace {

// Lines of /proc/self/mountinfo as kernels write them: optional fields of
// any number before the "-", names with blanks written in octal.
const char kMountinfo[] =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "40 22 0:35 / /mnt/my\\040disk rw master:3 shared:9 - fuse.sshfs me@far:/a\\040b rw\n"
    "41 22 0:36 / /tmp rw - tmpfs tmpfs rw,size=1g\n"
    "42 22 8:1 / /boot rw shared:2 -\n";

}  // namespace

TEST(MachineFacts, TheMountOfADeviceIsFoundByItsNumbers) {
  const struct {
    unsigned major, minor;
    std::optional<rtl::Mount> mount;
  } cases[] = {
      {259, 2, rtl::Mount{"ext4", "/dev/nvme0n1p2"}},
      {0, 35, rtl::Mount{"fuse.sshfs", "me@far:/a b"}},
      {0, 36, rtl::Mount{"tmpfs", "tmpfs"}},
      // A line cut before its type, and a device no line has.
      {8, 1, std::nullopt},
      {0, 3, std::nullopt},
      {25, 92, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
    const auto mount = rtl::MountOfDevice(kMountinfo, c.major, c.minor);
    ASSERT_EQ(mount.has_value(), c.mount.has_value());
    if (!mount) continue;
    EXPECT_EQ(mount->type, c.mount->type);
    EXPECT_EQ(mount->source, c.mount->source);
  }
  EXPECT_FALSE(rtl::MountOfDevice("", 259, 2));
}

TEST(MachineFacts, TheProcessorsModelIsItsFirstNamedOne) {
  const struct {
    const char* cpuinfo;
    std::optional<std::string> model;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 142\n"
       "model name\t: Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz\n\nprocessor\t: 1\n"
       "model name\t: other\n",
       "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz"},
      {"processor\t: 0\nBogoMIPS\t: 50.00\n\nHardware\t: BCM2835\n", "BCM2835"},
      {"system type\t\t: MT7621\nprocessor\t\t: 0\ncpu model\t\t: MIPS 1004Kc V2.15\n",
       "MIPS 1004Kc V2.15"},
      // "model" alone is a number, not a name; a blank name is none.
      {"processor\t: 0\nmodel\t\t: 142\n", std::nullopt},
      {"model name\t:   \n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::CpuModelOf(c.cpuinfo), c.model) << c.cpuinfo;
}

TEST(MachineFacts, TimesAreUtcInIso8601) {
  using namespace std::chrono;
  const struct {
    sys_seconds time;
    const char* text;
  } cases[] = {
      {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00Z"},
      {sys_days{2026y / 12 / 18} + 10h + 54min + 17s, "2026-12-18T10:54:17Z"},
      {sys_days{2024y / 2 / 29} + 23h + 59min + 59s, "2024-02-29T23:59:59Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::UtcTimeText(c.time), c.text);
  // A fraction of a second is cut, never rounded into the next one.
  EXPECT_EQ(rtl::UtcTimeText(sys_days{2026y / 12 / 31} + 23h + 59min + 59s + 999ms),
            "2026-12-31T23:59:59Z");
}

// The facts this machine gives are its own; a folder that is not there
// leaves its file system unknown and nothing else.
TEST(MachineFacts, AreThisMachinesAndNeverGuessed) {
  testing_support::TempDir dir;
  const rtl::MachineFacts facts = rtl::GatherMachineFacts(dir.path());
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(facts.host, std::string(host));
  EXPECT_EQ(facts.system, "Linux");
  EXPECT_TRUE(facts.kernel && !facts.kernel->empty());
  EXPECT_EQ(facts.cpus, ::sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(facts.pageSize, ::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(facts.memoryBytes, std::int64_t{::sysconf(_SC_PHYS_PAGES)} * ::sysconf(_SC_PAGESIZE));
  // What stat(1) says of the folder's file system.
  std::ostringstream type;
  type << std::ifstream("/proc/self/mountinfo").rdbuf();
  struct stat status {};
  ASSERT_EQ(::stat(dir.path().c_str(), &status), 0);
  const auto mount = rtl::MountOfDevice(type.str(), major(status.st_dev), minor(status.st_dev));
  EXPECT_EQ(facts.fileSystem, mount ? std::optional(mount->type) : std::nullopt);

  const rtl::MachineFacts nowhere = rtl::GatherMachineFacts(dir.Path("none/deeper"));
  EXPECT_FALSE(nowhere.fileSystem);
  EXPECT_FALSE(nowhere.device);
  EXPECT_EQ(nowhere.host, facts.host);
  EXPECT_EQ(nowhere.cpus, facts.cpus);
}

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Machine.h"
#include "TempFolder.h"

// What Windows says of itself, through the calls a program may make.
TEST(MachineFacts, AreWhatWindowsSaysOfItself) {
  testing_support::TempFolder folder;
  const rtl::MachineFacts facts = rtl::GatherMachineFacts(folder.Path(""));
  EXPECT_EQ(facts.system, "Windows");
  EXPECT_TRUE(facts.host && !facts.host->empty());
  ASSERT_TRUE(facts.kernel);
  EXPECT_EQ(facts.kernel->find_first_not_of("0123456789."), std::string::npos) << *facts.kernel;
  SYSTEM_INFO system{};
  ::GetNativeSystemInfo(&system);
  EXPECT_EQ(facts.cpus, static_cast<std::int64_t>(system.dwNumberOfProcessors));
  EXPECT_EQ(facts.pageSize, static_cast<std::int64_t>(system.dwPageSize));
  EXPECT_GT(facts.memoryBytes.value_or(0), 0);
  EXPECT_EQ(facts.architecture, "x86_64");
  // The temporary folder is on a volume with a root.
  ASSERT_TRUE(facts.device);
  EXPECT_EQ(facts.device->back(), '\\');
  EXPECT_TRUE(facts.fileSystem && !facts.fileSystem->empty());

  // A folder that is not there: a drive letter no volume has.
  const rtl::MachineFacts nowhere = rtl::GatherMachineFacts("Q:\\none\\deeper");
  EXPECT_FALSE(nowhere.fileSystem);
  EXPECT_EQ(nowhere.cpus, facts.cpus);
}

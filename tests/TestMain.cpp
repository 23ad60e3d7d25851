#include <gtest/gtest.h>

#include <QApplication>

#include <iostream>
#include <string>
#include <string_view>

#include "Heap.h"
#include "Startup.h"
#include "Support.h"
#include "SysUtils.h"

int main(int argc, char** argv) {
  // A copy of this program started so by a test waits for a line on its
  // input (time for the test to remove the copy), then prints its data file.
  if (argc == 2 && std::string_view(argv[1]) == testing_support::kPrintDataFileAfterInput) {
    std::string line;
    std::getline(std::cin, line);
    std::cout << rtl::DataFilePath() << std::endl;
    return 0;
  }
  rtl::KeepHeapWarm();
  // Test discovery runs this program without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(
      DefaultApplicationTitle(QString::fromStdString(rtl::ParamStr0())));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

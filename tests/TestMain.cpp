#include <gtest/gtest.h>

#include <QApplication>

#include "Heap.h"
#include "SysUtils.h"

int main(int argc, char** argv) {
  rtl::KeepHeapWarm();
  // Test discovery runs this program without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(
      QString::fromStdString(rtl::DefaultApplicationTitle(rtl::ParamStr0())));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

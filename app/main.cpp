/*
 * Prepares the heap, checks for a display, then builds the Qt application and its form and returns
 * the event loop's result as the exit status.
 */
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Heap.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return value && *value;
}

// Qt aborts inside QApplication's constructor when it finds no display.
bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

}  // namespace

int main(int argc, char** argv) {
  rtl::KeepHeapWarm();
  if (!HasDisplay()) {
    std::fputs(
        "tailbench: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
        "start it on a desktop or under xvfb-run\n",
        stderr);
    return 1;
  }
  if (!rtl::HeapCounterExact()) {
    std::fputs("tailbench: sanitizer build: the heap figures are the sanitizer allocator's own\n",
               stderr);
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(
      QString::fromStdString(rtl::DefaultApplicationTitle(rtl::ParamStr0())));
  // Declared after application, so it is destroyed first: a widget needs a living QApplication.
  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}

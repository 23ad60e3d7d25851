#include "Window.h"

#include <QApplication>
#include <QFile>
#include <exception>

#include "Startup.h"
#include "SysUtils.h"
#include "Termination.h"
#include "Unit1.h"
#include "posix/SignalHandling.h"

namespace {

// The executable's path, or the name the program was started by.
QString ExecutableName(const char* argv0) {
  try {
    return QFile::decodeName(QByteArray::fromStdString(rtl::ParamStr0()));
  } catch (const std::exception&) {
    return QFile::decodeName(argv0 ? argv0 : "");
  }
}

}  // namespace

extern "C" int TailbenchWindowMain(int argc, char** argv, const char* dataFile) {
  DisplayOpening opening;
  QApplication application(argc, argv);
  opening.Release();
  QApplication::setApplicationName(DefaultApplicationTitle(ExecutableName(argv[0])));
  // Wayland compositors find the menu entry, and with it the icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TAILBENCH_APP_ID));
  rtl::IgnoreFileSizeLimitSignal();
  TForm1 Form1(nullptr, dataFile);
  const CloseOnTermination termination;
  Form1.show();
  return QApplication::exec();
}

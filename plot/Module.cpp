#include <QGuiApplication>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>

#include "Plot.h"
#include "Target.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform complains of a missing runtime folder it never
// needs for drawing into a file; everything else Qt says goes on as before.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
    return;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

// The entry the command line finds by name. Drawing text needs a GUI
// application; plot never shows a window, so it needs no display either.
extern "C" __attribute__((visibility("default"))) bool TailbenchWritePlot(
    const plot::PlotInput& input, const std::string& path, plot::WriteFailure& failure) {
  try {
    std::unique_ptr<QGuiApplication> application;
    if (!QCoreApplication::instance()) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      previousHandler = qInstallMessageHandler(QuietHandler);
      static int argc = 1;
      static char name[] = "tailbench";
      static char* argv[] = {name, nullptr};
      application = std::make_unique<QGuiApplication>(argc, argv);
    }
    plot::WritePlot(input, path);
    return true;
  } catch (const plot::WriteError& e) {
    failure = e.Failure();
  } catch (const std::bad_alloc&) {
    failure = {plot::WriteReason::Drawing, ENOMEM, "cannot draw the picture: out of memory"};
  } catch (const std::exception& e) {
    failure = {plot::WriteReason::Drawing, 0, std::string("cannot draw the picture: ") + e.what()};
  } catch (...) {
    failure = {plot::WriteReason::Drawing, 0, "cannot draw the picture: an unknown failure"};
  }
  return false;
}

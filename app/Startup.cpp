#include "Startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/mman.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "Title.h"
#include "posix/Sys.h"

namespace {

std::string Why(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

QString DefaultApplicationTitle(const QString& exePath) {
  return QString::fromStdU16String(words::ApplicationTitle(
      QFileInfo(exePath).fileName().toStdU16String(), [](const std::u16string& text) {
        return QString::fromStdU16String(text).toLower().toStdU16String();
      }));
}

namespace {

// While the display opens, whatever is said on stderr (Qt's warnings, and
// the display libraries' own lines, which bypass Qt) goes to a memory file:
// on success it is handed on, on failure the one line replaces it.
int realStderr = -1;
int heldOutput = -1;
QtMessageHandler previousHandler = nullptr;
QStringList warnings;

void CloseIfOpen(int& fd) {
  if (fd >= 0) rtl::sys::Close(fd);
  fd = -1;
}

void Note(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (type == QtWarningMsg || type == QtCriticalMsg) warnings << text.simplified();
    previousHandler(type, context, text);
    return;
  }
  // What Qt said of the display before it gave up names the plugin and the
  // display it tried; else the first line of its fatal message.
  const QString reason =
      warnings.isEmpty() ? text.section(u'\n', 0, 0).simplified() : warnings.join(u"; ");
  const QByteArray line = "tailbench: cannot open a display: " + reason.toLocal8Bit() + "\n";
  [[maybe_unused]] const ssize_t written =
      ::write(realStderr >= 0 ? realStderr : STDERR_FILENO, line.constData(), line.size());
  ::_exit(1);
}

}  // namespace

namespace {

// Above the standard numbers, so that the held output never stands for one.
int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = rtl::sys::Fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  rtl::sys::Close(fd);
  return moved;
}

[[noreturn]] void Fail(int to, const std::string& why) {
  const std::string line = "tailbench: " + why + "\n";
  [[maybe_unused]] const ssize_t written = ::write(to, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

// With no standard error to give back, nothing is held.
DisplayOpening::DisplayOpening() {
  if (rtl::sys::Fcntl(STDERR_FILENO, F_GETFD) >= 0) {
    heldOutput = AboveStandard(rtl::sys::MemfdCreate("tailbench-display", MFD_CLOEXEC));
    realStderr = rtl::sys::Fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (heldOutput < 0 || realStderr < 0 || rtl::sys::Dup2(heldOutput, STDERR_FILENO) < 0) {
      CloseIfOpen(heldOutput);  // nothing held back: it goes straight out
      CloseIfOpen(realStderr);
    }
  }
  previousHandler = qInstallMessageHandler(Note);
}

DisplayOpening::~DisplayOpening() { Release(); }

// What was held goes to the real standard error as it was when the display
// opened, so the copy ends whatever descriptor 2 has become.
void DisplayOpening::Release() {
  if (!previousHandler) return;
  qInstallMessageHandler(std::exchange(previousHandler, nullptr));
  warnings.clear();
  if (realStderr < 0) return;
  if (rtl::sys::Dup2(realStderr, STDERR_FILENO) < 0) {
    Fail(realStderr, Why("cannot give standard error back after opening the display", errno));
  }
  struct stat held;
  const off_t size = rtl::sys::Fstat(heldOutput, &held) == 0 ? held.st_size : 0;
  char chunk[4096];
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(heldOutput, chunk, std::min<off_t>(sizeof chunk, size - at), at);
    if (n <= 0) break;
    at += n;
    [[maybe_unused]] const ssize_t written = ::write(realStderr, chunk, static_cast<size_t>(n));
  }
  CloseIfOpen(heldOutput);
  CloseIfOpen(realStderr);
}

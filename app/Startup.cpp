#include "Startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/mman.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <utility>

void ReopenClosedStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since those below are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

QString DefaultApplicationTitle(const QString& exePath) {
  QString name = QFileInfo(exePath).fileName();
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  // The first character may take two UTF-16 units.
  const qsizetype first = !name.isEmpty() && name.front().isHighSurrogate() ? 2 : 1;
  if (name.size() <= first) return name;
  return name.left(first) + name.mid(first).toLower();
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
  if (fd >= 0) ::close(fd);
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

DisplayOpening::DisplayOpening() {
  heldOutput = ::memfd_create("tailbench-display", MFD_CLOEXEC);
  realStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (heldOutput < 0 || realStderr < 0 || ::dup2(heldOutput, STDERR_FILENO) < 0) {
    CloseIfOpen(heldOutput);  // nothing held back: it goes straight out
    CloseIfOpen(realStderr);
  }
  previousHandler = qInstallMessageHandler(Note);
}

DisplayOpening::~DisplayOpening() { Release(); }

void DisplayOpening::Release() {
  if (!previousHandler) return;
  qInstallMessageHandler(std::exchange(previousHandler, nullptr));
  warnings.clear();
  if (realStderr < 0) return;
  ::dup2(realStderr, STDERR_FILENO);
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(heldOutput, chunk, sizeof chunk, at);
    if (n <= 0) break;
    at += n;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, chunk, static_cast<size_t>(n));
  }
  CloseIfOpen(heldOutput);
  CloseIfOpen(realStderr);
}

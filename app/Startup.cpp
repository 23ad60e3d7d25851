#include "Startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFileInfo>
#include <QList>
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

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;

// Why the display did not open: what Qt said of it before it gave up (which
// plugin, which display), else the first line of its fatal message.
QString Reason(const QString& fatal) {
  QStringList parts;
  for (const HeldMessage& message : held) {
    if (message.type == QtWarningMsg || message.type == QtCriticalMsg)
      parts << message.text.simplified();
  }
  if (parts.isEmpty()) parts << fatal.section(u'\n', 0, 0).simplified();
  return parts.join(QStringLiteral("; "));
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.append({type, QByteArray(context.category), text});
    return;
  }
  const QByteArray line = "tailbench: cannot open a display: " + Reason(text).toLocal8Bit() + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), line.size());
  ::_exit(1);
}

}  // namespace

DisplayOpening::DisplayOpening() { previousHandler = qInstallMessageHandler(Hold); }

DisplayOpening::~DisplayOpening() { Release(); }

void DisplayOpening::Release() {
  if (qInstallMessageHandler(previousHandler) != Hold) return;  // released already
  for (const HeldMessage& message : std::exchange(held, {})) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    previousHandler(message.type, context, message.text);
  }
}

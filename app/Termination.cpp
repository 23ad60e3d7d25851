#include "Termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <system_error>

#include "posix/SignalHandling.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// The handler may only write: the message loop reads the signal's number
// from the other end when it is free.
int requestEnd = -1;

extern "C" void OnTermination(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(requestEnd, &number, 1);
  errno = saved;
}

}  // namespace

CloseOnTermination::CloseOnTermination() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot watch for SIGTERM");
  }
  requestEnd = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CloseOnTermination::Terminate);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &previous_[i]);
    rtl::CatchUnlessIgnored(kSignals[i], OnTermination, SA_RESETHAND | SA_RESTART);
  }
}

CloseOnTermination::~CloseOnTermination() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  delete notifier_;
  requestEnd = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void CloseOnTermination::Terminate() {
  char number = 0;
  if (::read(pipe_[0], &number, 1) != 1) return;
  // A report box still open goes too: nobody is there to answer it. The
  // status is this one, not that of the last window closing.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QApplication::closeAllWindows();
  // Told to exit with no loop running, Qt would end every loop started later
  // at once, report boxes included.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(128 + number);
}

#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Closes the program's windows when it is asked to end (SIGTERM, SIGHUP),
// once the click under way is done, as the message loop then comes to the
// request; the program then ends with 128 + the signal. A second such signal
// ends it at once. A signal it was started with ignored stays ignored. While
// it lives it owns the handling of both signals; it gives back what it found.
class CloseOnTermination : public QObject {
 public:
  CloseOnTermination();
  ~CloseOnTermination() override;
  CloseOnTermination(const CloseOnTermination&) = delete;
  CloseOnTermination& operator=(const CloseOnTermination&) = delete;

 private:
  void Terminate();

  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[2] = {};
};

/*
 * Answers a modal message box from a timer, which fires inside the box's own event loop while
 * Action is blocked there.
 */
#include "ReportBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace testing_support {

std::optional<Report> AnswerReport(const std::function<void()>& action) {
  std::optional<Report> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    // The box is read before the click closes it, and only the first one is answered.
    seen = Report{box->windowTitle(), box->text(), box->icon(),
                  static_cast<int>(box->buttons().size()),
                  QGuiApplication::overrideCursor() == nullptr};
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  action();
  return seen;
}

}  // namespace testing_support

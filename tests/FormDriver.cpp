/*
 * Answers a modal box from inside the call that opened it. The action blocks while the box is
 * open, but a 5 ms timer still fires in the box's event loop, records what it shows and clicks OK,
 * which lets the action return.
 */
#include "FormDriver.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace testing_support {

std::optional<Report> AnswerReport(const std::function<void()>& action) {
  std::optional<Report> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    seen = Report{box->windowTitle(), box->text(), box->icon(),
                  static_cast<int>(box->buttons().size()),
                  QGuiApplication::overrideCursor() == nullptr};
    box->button(QMessageBox::Ok)->click();
  });
  // Must start before the action, which may not return until the box is answered.
  poll.start();
  action();
  return seen;
}

ShownForm::ShownForm() {
  form_.show();
  if (!QTest::qWaitForWindowExposed(&form_)) throw std::runtime_error("window not exposed");
}

std::optional<Report> ShownForm::Click(const char* button) {
  QPushButton* target = Button(button);
  return AnswerReport([&] { QTest::mouseClick(target, Qt::LeftButton); });
}

}  // namespace testing_support

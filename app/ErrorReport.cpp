/*
 * Shows a captured exception's message, passed through report::TerminalText, in a critical box
 * whose exec() returns once it is dismissed.
 */
#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Escape.h"
#include "Failure.h"

void ShowException(QWidget* parent, const std::exception_ptr& failure) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(report::TerminalText(session::MessageOf(failure))),
                  QMessageBox::Ok, parent);
  box.exec();
}

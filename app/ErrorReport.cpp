/*
 * Builds a new box for each failure and blocks in the box's own event loop until it closes.
 */
#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Escape.h"

void ShowFailure(QWidget* parent, const rtl::Failure& failure) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(report::TerminalText(failure.Message())), QMessageBox::Ok,
                  parent);
  box.exec();
}

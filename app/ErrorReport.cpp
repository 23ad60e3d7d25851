#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Failure.h"

void ShowException(QWidget* parent, const std::exception_ptr& failure) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(session::MessageOf(failure)), QMessageBox::Ok, parent);
  box.exec();
}

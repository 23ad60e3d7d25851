#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

void ShowFailure(QWidget* parent, const rtl::Failure& failure) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(failure.Message()), QMessageBox::Ok, parent);
  box.exec();
}

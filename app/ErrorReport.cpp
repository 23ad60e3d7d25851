#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>

QString ReportText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + u'.';
  return message;
}

void ShowException(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  ReportText(message), QMessageBox::Ok, parent);
  box.exec();
}

#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

namespace testing_support {

// What the exception report showed, and whether the busy cursor was gone by then.
struct Report {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  int buttons;
  bool cursorBack;
};

// Runs Action and answers with OK the report box it opens, if any.
std::optional<Report> AnswerReport(const std::function<void()>& action);

}  // namespace testing_support

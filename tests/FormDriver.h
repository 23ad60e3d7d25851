#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "Unit1.h"

namespace testing_support {

// What the exception report showed, and whether the busy cursor was gone by then.
struct Report {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  int buttons;
  bool cursorBack;
};

// Runs action and answers with OK the report box it opens, if any.
std::optional<Report> AnswerReport(const std::function<void()>& action);

// The real window, shown (offscreen in the tests) and driven as a user would.
class ShownForm {
 public:
  // Raises when the window is not exposed in time.
  ShownForm();

  TForm1& Form() { return form_; }
  // The widget of that object name and type; raises when there is none.
  template <class T>
  T* Child(const char* name) const;
  QLabel* Label(const char* name) const { return Child<QLabel>(name); }
  QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
  QString Caption(const char* label) const { return Label(label)->text(); }
  // Clicks the button with the mouse and answers the report it may show.
  std::optional<Report> Click(const char* button);

 private:
  TForm1 form_;
};

template <class T>
T* ShownForm::Child(const char* name) const {
  T* child = form_.findChild<T*>(QString::fromLatin1(name));
  if (!child) throw std::logic_error(std::string("the window has no ") + name);
  return child;
}

}  // namespace testing_support

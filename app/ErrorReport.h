#pragma once

#include "Failure.h"

class QWidget;

// The standard exception report: a modal box with the critical icon and one
// OK button, titled with the application's name, showing the failure's
// message with the full stop the report adds.
void ShowFailure(QWidget* parent, const rtl::Failure& failure);

// Runs action and reports any exception that leaves it; nothing passes on
// into Qt's event loop.
template <class Action>
void RunReported(QWidget* parent, Action&& action) noexcept {
  try {
    action();
  } catch (...) {
    ShowFailure(parent, rtl::CaughtFailure());
  }
}

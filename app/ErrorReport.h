#pragma once

#include <QString>
#include <exception>
#include <new>

class QWidget;

// The text the report shows for message: a full stop is appended when the
// message's last character sorts after the full stop.
QString ReportText(const QString& message);

// The standard exception report: a modal box with the critical icon and one
// OK button, titled with the application's name.
void ShowException(QWidget* parent, const QString& message);

// Runs action and reports any exception that leaves it; nothing passes on
// into Qt's event loop.
template <class Action>
void RunReported(QWidget* parent, Action&& action) noexcept {
  try {
    action();
  } catch (const std::bad_alloc&) {
    ShowException(parent, QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    ShowException(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(parent, QStringLiteral("Unknown exception"));
  }
}

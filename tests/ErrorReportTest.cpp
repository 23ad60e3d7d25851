/*
 * Pins how an error is put to the user: the rule that closes a message with a full stop, then the
 * box RunReported opens for whatever an action throws.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "ErrorReport.h"
#include "Failure.h"
#include "FormDriver.h"

using namespace testing_support;

TEST(ReportText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  // The last character decides: one above '.' (0x2E) gains a stop, so "a/" (0x2F) becomes "a/."
  // while "a," (0x2C) stays as it is. Japanese text ends in a UTF-8 byte over 0x7F, which has to
  // count as above too.
  const std::pair<std::string, std::string> cases[] = {
      {"File access denied", "File access denied."},
      {"I/O error 5", "I/O error 5."},
      {"Range check error.", "Range check error."},
      {"Stop!", "Stop!"},
      {"(a)", "(a)"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"a/", "a/."},
      {"Why?", "Why?."},
      {"ファイル", "ファイル."},
      {"", ""},
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(rtl::ReportText(message), text) << message;
}

TEST(RunReported, EveryKindOfExceptionEndsInTheReport) {
  const std::pair<std::function<void()>, QString> cases[] = {
      {[] { throw std::bad_alloc(); }, "Out of memory."},
      {[] { throw std::runtime_error("Disk full"); }, "Disk full."},
      {[] { throw 42; }, "Unknown exception."},
      // A name from a file cannot start a line of its own in the box.
      {[] { throw std::runtime_error("Cannot open file \"a\x1b[2J\r\nb\""); },
       "Cannot open file \"a\\x1b[2J\\x0d\\x0ab\""},
  };
  for (const auto& [thrower, text] : cases) {
    const auto report = AnswerReport([&] { RunReported(nullptr, thrower); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, text);
    EXPECT_EQ(report->title, QGuiApplication::applicationDisplayName());
  }
  // An action that returns normally must open no box.
  EXPECT_FALSE(AnswerReport([] { RunReported(nullptr, [] {}); }));
}

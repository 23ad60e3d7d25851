#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <string>

#include "Failure.h"
#include "Runs.h"

// What the read methods' boundary makes of what the run-time library raised,
// checked on each platform with its own error codes: a case a row.

struct FailureCase {
  const char* name;
  std::exception_ptr raised;
  session::Reason reason;
  int error;
  const char* message;
};

inline void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<FailureCase> {};

inline std::string FailureCaseName(const ::testing::TestParamInfo<FailureCase>& info) {
  return info.param.name;
}

// The failure the boundary catches: a reason and an error number beside the
// words.
inline void ExpectFailureOf(const FailureCase& c) {
  session::Failure failure;
  try {
    std::rethrow_exception(c.raised);
  } catch (...) {
    failure = rtl::CaughtFailure();
  }
  EXPECT_EQ(failure.reason, c.reason);
  EXPECT_EQ(failure.error, c.error);
  EXPECT_EQ(failure.Message(), c.message);
}

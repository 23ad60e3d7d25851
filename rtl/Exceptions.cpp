/*
 * Supplies the words and error numbers that failure values and exceptions share. The exception
 * classes build on FailureOf or IoFailure, so a reason reads the same whether raised or returned.
 */
#include "Exceptions.h"

#include <algorithm>
#include <array>

namespace rtl {
namespace {

// The words of every failure that its reason alone says, for the failure
// values and the exceptions alike.
struct ReasonWords {
  Reason reason;
  const char* words;
};

// Other must stay last: WordsOf falls back to the final entry.
constexpr std::array kReasonWords = {
    ReasonWords{Reason::NoDataFile, "No data file"},
    ReasonWords{Reason::FileInUse, "File in use by another process"},
    ReasonWords{Reason::FileEmpty, "File is empty"},
    ReasonWords{Reason::FileChanged, "The data file changed during the read"},
    ReasonWords{Reason::Range, "Range check error"},
    ReasonWords{Reason::Overflow, "Integer overflow"},
    ReasonWords{Reason::OutOfMemory, "Out of memory"},
    ReasonWords{Reason::Other, "Unknown exception"},
};

const char* WordsOf(Reason reason) {
  const auto found = std::find_if(kReasonWords.begin(), kReasonWords.end(),
                                  [&](const ReasonWords& entry) { return entry.reason == reason; });
  // Io, WriteOut and NotCold have no entry, so they get "Unknown exception", though FailureOf
  // still keeps their own reason.
  return found != kReasonWords.end() ? found->words : kReasonWords.back().words;
}

}  // namespace

std::string SysErrorText(int errorCode) {
  const char* known = KnownErrorText(errorCode);
  // The code goes into the text only when there are no words for it, as in "I/O error 29".
  return known ? known : "I/O error " + std::to_string(errorCode);
}

Failure IoFailure(int code) { return {Reason::Io, code, SysErrorText(code)}; }

Failure FailureOf(Reason reason) {
  return {reason, reason == Reason::FileInUse ? FileInUseError() : 0, WordsOf(reason)};
}

EFOpenError::EFOpenError(const std::string& fileName, int errorCode)
    : Exception(Reason::Io, "Cannot open file \"" + fileName + "\". " + SysErrorText(errorCode),
                errorCode) {}

}  // namespace rtl

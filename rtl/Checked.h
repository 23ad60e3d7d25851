#pragma once

#include <utility>

#include "Exceptions.h"

// Checked integer arithmetic: an overflow raises EIntOverflow, a value that
// does not fit the narrower or unsigned type it is converted to raises ERangeError.
namespace rtl {

template <class T>
T CheckedSub(T a, T b) {
  T result;
  if (__builtin_sub_overflow(a, b, &result)) throw EIntOverflow();
  return result;
}

template <class T>
T CheckedMul(T a, T b) {
  T result;
  if (__builtin_mul_overflow(a, b, &result)) throw EIntOverflow();
  return result;
}

template <class To, class From>
To RangeChecked(From value) {
  if (!std::in_range<To>(value)) throw ERangeError();
  return static_cast<To>(value);
}

}  // namespace rtl

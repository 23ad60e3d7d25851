#pragma once

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Cells.h"
#include "SavedLine.h"

// The members of one saved line's object, found by name in one walk and
// checked as they are taken: SavedLine's inner part, included by it alone,
// so that the parser's large header stays in one source.
namespace saved::line {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The longest time a 64-bit count of nanoseconds holds, in microseconds: a
// figure past it is no run's, and would overflow what is made of it.
inline constexpr double kLongestUs = 9223372036854775.807;
// The shortest time above none: runs are timed in whole nanoseconds.
inline constexpr double kShortestUs = 0.001;
inline constexpr const char* kTimeRange = "0, or a time from 0.001 to 9.2e15 µs";
inline constexpr std::int64_t kMostWhole = std::numeric_limits<std::int64_t>::max();

inline std::string NumberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

inline std::string Described(element value) {
  switch (value.type()) {
    case element_type::NULL_VALUE:
      return "null";
    case element_type::BOOL:
      return value.get_bool().value_unsafe() ? "true" : "false";
    case element_type::INT64:
      return "the number " + std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return "the number " + std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return "the number " + NumberText(value.get_double().value_unsafe());
    case element_type::STRING:
      return "a string";
    case element_type::ARRAY:
      return "an array";
    case element_type::OBJECT:
      break;
  }
  return "an object";
}

inline bool IsNumber(element value) {
  const element_type type = value.type();
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

using report::Column;

// What a line's object may hold: a column, under its name, or one of the
// two keys a comparison line gives its own (its sides' "a", its count's "n").
struct Key {
  constexpr Key(Column column) : index(column) {}
  constexpr explicit Key(std::size_t i) : index(i) {}
  std::size_t index;
};
inline constexpr Key kA{std::size_t{report::kColumns}};
inline constexpr Key kN{std::size_t{report::kColumns} + 1};
inline constexpr std::size_t kKeyCount = report::kColumns + 2;

constexpr std::string_view KeyName(Key key) {
  if (key.index == kA.index) return report::ComparisonKey(report::kAction);
  if (key.index == kN.index) return report::ComparisonKey(report::kRuns);
  return report::ColumnName(static_cast<Column>(key.index));
}

// Where a member's name may be: an open table of every key, so that a
// member is told in a probe or two.
inline constexpr std::size_t kSlotCount = 512;
// The hash reads the length and three bytes, not the whole name: cheap
// beside the parse, and spread enough that most names sit in a slot of
// their own (checked below).
constexpr std::size_t Slot(std::string_view name) {
  const auto byte = [&](std::size_t i) {
    return i < name.size() ? std::size_t{static_cast<unsigned char>(name[i])} : 0u;
  };
  return (name.size() * 37 + byte(0) * 7 + byte(1) * 131 + byte(name.size() - 1) * 19) &
         (kSlotCount - 1);
}
inline constexpr std::array<short, kSlotCount> kSlots = [] {
  std::array<short, kSlotCount> slots{};
  slots.fill(-1);
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    std::size_t slot = Slot(KeyName(Key(i)));
    while (slots[slot] >= 0) slot = (slot + 1) & (kSlotCount - 1);
    slots[slot] = static_cast<short>(i);
  }
  return slots;
}();
static_assert(kKeyCount < kSlotCount / 2, "room enough for short probes");
static_assert(
    [] {
      std::size_t away = 0;
      for (std::size_t i = 0; i < kKeyCount; ++i)
        away += kSlots[Slot(KeyName(Key(i)))] != static_cast<short>(i);
      return away * 8 <= kKeyCount;
    }(),
    "most names found at the first probe");

inline int KeyIndex(std::string_view name) {
  for (std::size_t slot = Slot(name);; slot = (slot + 1) & (kSlotCount - 1)) {
    const int i = kSlots[slot];
    if (i < 0 || KeyName(Key(static_cast<std::size_t>(i))) == name) return i;
  }
}

// Which fields a line must have, by when it was written: those every
// version wrote; those format 2 wrote from its start; and all a line of its
// kind has now, in an output that begins with its context, which came after
// every field of today.
enum class Era { First, Second, Current };

// The fields of one line's object, each checked as it is taken. The object
// is walked once: a look-up by name a field would cost more than the parse.
class Fields {
 public:
  Fields(const SavedLine& line, std::size_t number, object fields) : line_(line), number_(number) {
    for (const simdjson::dom::key_value_pair member : fields) {
      if (!walked_) {
        walked_ = true;
        first_ = member.key;
        firstTrue_ =
            member.value.type() == element_type::BOOL && member.value.get_bool().value_unsafe();
      }
      if (member.key.empty()) continue;
      const int i = KeyIndex(member.key);
      // The first of two members of one name counts, as a look-up would find it.
      if (i >= 0 && !found_[i]) {
        values_[i].value = member.value;
        found_[i] = true;
      }
    }
  }

  [[noreturn]] void Fail(InputFault fault, const std::string& what) const {
    line_.Fail(fault, number_, what);
  }

  Era era = Era::First;

  // The first member's name, and whether it is set true, as a kind's flag is.
  std::string_view First() const { return first_; }
  bool FirstIsTrue() const { return firstTrue_; }

  bool Has(Key key) const { return found_[key.index]; }

  // The flag that marks a line's kind: absent is false, and anything but
  // true or false is no line tailbench wrote.
  bool Flag(Key key) const { return Has(key) && Bool(key); }

  element Field(Key key) const {
    if (!Has(key)) Fail(InputFault::MissingField, "no \"" + std::string(KeyName(key)) + "\" field");
    return values_[key.index].value;
  }

  // The fields Era's lines of a kind have, each there.
  void Require(Era since, std::initializer_list<Key> keys) const {
    if (era < since) return;
    for (const Key key : keys) {
      if (Has(key)) continue;
      Fail(InputFault::MissingField, "no \"" + std::string(KeyName(key)) +
                                         "\" field, which every line of its kind has " +
                                         (since == Era::Current  ? "in an output with a context"
                                          : since == Era::Second ? "from format 2 on"
                                                                 : "in every format"));
    }
  }

  [[noreturn]] void WrongType(Key key, element value, const std::string& expected) const {
    Fail(InputFault::WrongType,
         "\"" + std::string(KeyName(key)) + "\" is " + Described(value) + ", not " + expected);
  }

  [[noreturn]] void OutOfRange(Key key, element value, const char* range) const {
    Fail(InputFault::OutOfRange, "\"" + std::string(KeyName(key)) + "\" is " + Described(value) +
                                     ", out of range (" + range + ")");
  }

  bool Bool(Key key) const {
    const element value = Field(key);
    if (value.type() != element_type::BOOL) WrongType(key, value, "true or false");
    return value.get_bool().value_unsafe();
  }

  std::string_view String(Key key) const {
    const element value = Field(key);
    if (value.type() != element_type::STRING) WrongType(key, value, "a string");
    return value.get_string().value_unsafe();
  }

  std::optional<std::string_view> StringOrNull(Key key) const {
    const element value = Field(key);
    if (value.type() == element_type::NULL_VALUE) return std::nullopt;
    if (value.type() != element_type::STRING) WrongType(key, value, "a string or null");
    return value.get_string().value_unsafe();
  }

  // One of the tokens Known takes, or null; Tokens names them.
  template <class Known, class Tokens>
  std::optional<std::string_view> TokenOrNull(Key key, Known known, Tokens tokens) const {
    const std::optional<std::string_view> token = StringOrNull(key);
    if (token && !known(*token))
      Fail(InputFault::WrongType, "\"" + std::string(KeyName(key)) + "\" is \"" +
                                      std::string(*token) + "\", not " + tokens());
    return token;
  }

  // A whole number from Least to Most, or null; a whole double counts.
  std::optional<std::int64_t> Whole(Key key, std::int64_t least, std::int64_t most,
                                    const char* range) const {
    const element value = Field(key);
    switch (value.type()) {
      case element_type::NULL_VALUE:
        return std::nullopt;
      case element_type::INT64: {
        const std::int64_t whole = value.get_int64().value_unsafe();
        if (whole < least || whole > most) OutOfRange(key, value, range);
        return whole;
      }
      case element_type::UINT64:
        OutOfRange(key, value, range);
      case element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        if (number != std::floor(number)) WrongType(key, value, "a whole number");
        // 2^63 itself is past every int64_t, though it compares equal to most.
        if (number < static_cast<double>(least) || number > static_cast<double>(most) ||
            number >= 9223372036854775808.0)
          OutOfRange(key, value, range);
        return static_cast<std::int64_t>(number);
      }
      default:
        WrongType(key, value, "a whole number");
    }
  }

  // A number from Least to Most, or null.
  std::optional<double> Number(Key key, double least, double most, const char* range,
                               const char* expected) const {
    const element value = Field(key);
    if (value.type() == element_type::NULL_VALUE) return std::nullopt;
    if (!IsNumber(value)) WrongType(key, value, expected);
    const double number = value.get_double().value_unsafe();
    if (!(number >= least && number <= most)) OutOfRange(key, value, range);
    return number;
  }

  double Ratio(Key key) const {
    const element value = Field(key);
    if (!IsNumber(value)) WrongType(key, value, "a number");
    const double number = value.get_double().value_unsafe();
    if (!(number > 0)) OutOfRange(key, value, "a ratio above 0");
    return number;
  }

 private:
  const SavedLine& line_;
  std::size_t number_;
  bool walked_ = false;
  std::string_view first_;
  bool firstTrue_ = false;
  // A member's value, left unset until the walk finds it: the line has a
  // few of the keys, and setting every one first cost a tenth of the read.
  union Member {
    Member() {}
    element value;
  };
  static_assert(std::is_trivially_copyable_v<element> && std::is_trivially_destructible_v<element>);
  std::array<Member, kKeyCount> values_;
  std::array<bool, kKeyCount> found_{};
};

}  // namespace saved::line

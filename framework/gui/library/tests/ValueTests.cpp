/*
 * Runs short sequences of setters on a Value and compares all six of its fields afterwards. Each
 * table row starts from a default Value, and its lambda applies the steps and returns the answer
 * to check. The fields must stay consistent after each sequence: value and origin clamped into the
 * range, and the normalised pair matching them.
 */
#include "framework/gui/library/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Vantor::GLX::Testing {
namespace {

/// The six fields, in their order.
struct Fields {
  // A normalised field is the position within the range, (x - minimum) / (maximum - minimum):
  // origin 1 on 0..4 gives 0.25.
  float minimum, maximum, origin, normalisedOrigin, value, normalisedValue;
};

void ExpectFields(const Value& v, const Fields& expected) {
  // Exact comparison works because the table keeps to numbers that floats hold exactly, such as
  // 0.25 and 0.5.
  EXPECT_EQ(v.minimum, expected.minimum);
  EXPECT_EQ(v.maximum, expected.maximum);
  EXPECT_EQ(v.origin, expected.origin);
  EXPECT_EQ(v.normalisedOrigin, expected.normalisedOrigin);
  EXPECT_EQ(v.value, expected.value);
  EXPECT_EQ(v.normalisedValue, expected.normalisedValue);
  for (float field : {v.normalisedOrigin, v.normalisedValue}) EXPECT_FALSE(std::isnan(field));
}

struct ValueCase {
  const char* name;
  /// Applied to a default value; returns what the last setter answered
  /// (false for setters without an answer).
  std::function<bool(Value&)> steps;
  Fields expected;
  // Compared with what steps returns, so in rows whose lambda ends in "return false" it says
  // nothing about a change.
  bool changed;
};

// Normalised input is clamped to 0..1 before it is mapped: on -1..1 an input of 2 becomes 1 and
// gives value 1, while 0.5 gives value 0. Setting 0.5 right after that range change reports false,
// because the value was 0 already.
const ValueCase kCases[] = {
    {"defaults", [](Value&) { return false; }, {0, 1, 0, 0, 0, 0}, false},
    {"range 10..20 pulls the value to its start", [](Value& v) { v.SetRange(10, 20); return false; },
     {10, 20, 10, 0, 10, 0}, false},
    // 0 clamps up to 20 first, then down to 10.
    {"reversed range 20..10", [](Value& v) { v.SetRange(20, 10); return false; }, {20, 10, 10, 1, 10, 1}, false},
    {"range keeps a value inside it", [](Value& v) { v.Set(0.5f); v.SetRange(0, 2); return false; },
     {0, 2, 0, 0, 0.5f, 0.25f}, false},
    {"set beyond the range stores the end", [](Value& v) { return v.Set(5); }, {0, 1, 0, 0, 1, 1}, true},
    {"set to the stored value reports no change", [](Value& v) { v.Set(5); return v.Set(7); }, {0, 1, 0, 0, 1, 1},
     false},
    {"normalised 2 on -1..1", [](Value& v) { v.SetRange(-1, 1); return v.SetNormalised(2); }, {-1, 1, -1, 0, 1, 1},
     true},
    {"normalised 0.5 on -1..1", [](Value& v) { v.SetRange(-1, 1); v.SetNormalised(2); return v.SetNormalised(0.5f); },
     {-1, 1, -1, 0, 0, 0.5f}, true},
    {"normalised to the stored value leaves its position",
     [](Value& v) { v.SetRange(-1, 1); return v.SetNormalised(0.5f); }, {-1, 1, -1, 0, 0, 0.5f}, false},
    {"origin below the range stops at its start", [](Value& v) { v.Set(0.25f); v.SetOrigin(-3); return false; },
     {0, 1, 0, 0, 0.25f, 0.25f}, false},
    {"origin inside the range", [](Value& v) { v.SetRange(0, 4); v.SetOrigin(1); return false; }, {0, 4, 1, 0.25f, 0, 0},
     false},
    // A zero-width range would divide by zero: every position reads 0.
    {"zero-width range", [](Value& v) { v.SetRange(5, 5); return false; }, {5, 5, 5, 0, 5, 0}, false},
    {"zero-width range, origin", [](Value& v) { v.SetRange(5, 5); v.SetOrigin(5); return false; }, {5, 5, 5, 0, 5, 0},
     false},
    {"zero-width range, set elsewhere", [](Value& v) { v.SetRange(5, 5); return v.Set(9); }, {5, 5, 5, 0, 5, 0},
     false},
    {"zero-width range from a value on it", [](Value& v) { v.SetRange(0, 0); return v.SetNormalised(1); },
     {0, 0, 0, 0, 0, 0}, false},
};

TEST(ValueTest, SettersClampIntoTheRangeAndKeepTheNormalisedFields) {
  for (const ValueCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new Value for each row, so no row depends on the order of the table.
    Value v;
    EXPECT_EQ(c.steps(v), c.changed);
    ExpectFields(v, c.expected);
  }
}

TEST(ValueTest, ARangeChangeIsNeverReportedAsAValueChange) {
  Value v;
  v.SetRange(10, 20);
  // The range moved the value to 10 already: setting 10 changes nothing.
  EXPECT_FALSE(v.Set(10));
  // 15 is halfway through 10..20, hence the normalised 0.5 below.
  EXPECT_TRUE(v.Set(15));
  EXPECT_EQ(v.normalisedValue, 0.5f);
}

}  // namespace
}  // namespace Vantor::GLX::Testing

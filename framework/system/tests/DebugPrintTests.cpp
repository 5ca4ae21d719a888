/*
 * Binds a log namespace to a function that stores what it is handed in one global record, then
 * compares that record with the expected text after a print. The fixture clears the record and
 * binds the output before a test and puts Namespace::Discard back afterwards, so its tests must
 * run one at a time within a process. The type name tests at the end call the helpers directly and
 * need no output.
 */
#include "framework/system/DebugPrint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Vantor::DebugPrintTest {

/// A framework object for the printing tests; outside an anonymous namespace
/// so its type name is plain.
class Widget : public Object {
  VANTOR_OBJECT_CLASS(Widget, Object, "DebugPrintTest::Widget")
};

}  // namespace Vantor::DebugPrintTest

namespace Vantor::Debug {
namespace {

Namespace gPrintLog("PrintTest", 0);

struct Captured {
  unsigned int key = 0;
  LogType type = 0;
  std::string text;
  // Counts deliveries since SetUp, which tells one joined text from several partial ones.
  int calls = 0;
};
Captured gCaptured;

void Capture(Key32 key, LogType type, CStringView text) {
  gCaptured.key = key.GetValue();
  gCaptured.type = type;
  // Copied by length into an owned string, so the record stays readable after the call whatever
  // becomes of the viewed characters.
  gCaptured.text.assign(text.GetData(), text.GetSize());
  ++gCaptured.calls;
}

/// Points the namespace at Capture for one test.
class DebugPrint : public testing::Test {
 protected:
  void SetUp() override {
    gCaptured = Captured();
    gPrintLog.SetOutput(&Capture);
  }
  void TearDown() override { gPrintLog.SetOutput(&Namespace::Discard); }
};

// Formats the bytes of the pointer itself, not of what it points to, in the order they lie in
// memory: on a little-endian machine the text begins with the lowest byte.
std::string AddressHex(const void* address) {
  std::string hex;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
  for (unsigned int i = 0; i < sizeof address; ++i) {
    // Room for two digits and the closing zero; the padding turns a byte of 5 into "05", so the
    // text is always twice as long as a pointer.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

// The braces must come through unchanged: the text is printed as it is, not taken as a format.
TEST_F(DebugPrint, HandsKeyTypeAndTextToTheBoundOutputOnce) {
  Detail::Print(gPrintLog, kLogDeprecated, "{id} is deprecated");
  EXPECT_EQ(gCaptured.calls, 1);
  EXPECT_EQ(gCaptured.key, Key32("PrintTest").GetValue());
  EXPECT_EQ(gCaptured.type, kLogDeprecated);
  EXPECT_EQ(gCaptured.text, "{id} is deprecated");
}

TEST_F(DebugPrint, TurnsEachKindOfArgumentIntoText) {
  const CString narrow("array");
  const WString wide(L"wide");
  struct Case {
    std::function<void()> print;
    const char* expected;
  };
  // Arguments are joined by one space, and an empty one keeps its separator, hence the leading
  // space in the third row. In the wide row U+00E9 becomes the single byte E9 while U+0101 leaves
  // nothing behind. The numbers 2.5 and 1.0 show one decimal, 0.5 and 0.125 show four.
  const std::vector<Case> cases = {
      {[] { Detail::Print(gPrintLog, 0); }, ""},
      {[] { Detail::Print(gPrintLog, 0, "a", "b", "c"); }, "a b c"},
      {[] { Detail::Print(gPrintLog, 0, "", "after empty"); }, " after empty"},
      {[&] { Detail::Print(gPrintLog, 0, narrow, narrow.GetView()); }, "array array"},
      {[&] { Detail::Print(gPrintLog, 0, wide, WStringView(L"\u00e9\u0101x")); }, "wide \xe9x"},
      {[] { Detail::Print(gPrintLog, 0, -5, 42u, static_cast<unsigned char>(200), -9000000000LL); },
       "-5 42 200 -9000000000"},
      {[] { Detail::Print(gPrintLog, 0, 18446744073709551615ULL); }, "18446744073709551615"},
      {[] { Detail::Print(gPrintLog, 0, 2.5f, 1.0, 0.5, 0.125f); }, "2.5 1.0 0.5000 0.1250"},
      {[] { Detail::Print(gPrintLog, 0, true, false); }, "true false"},
      {[] { Detail::Print(gPrintLog, 0, 'x', "y"); }, "x y"},
  };
  for (const Case& test : cases) {
    test.print();
    EXPECT_EQ(gCaptured.text, test.expected);
  }
}

TEST_F(DebugPrint, ObjectPrintsAsTypeNameAndAddressInMemoryOrder) {
  DebugPrintTest::Widget widget;
  // The expected address is that of the Object part, which need not equal the Widget's own under
  // every class layout.
  const std::string expected = "Vantor::DebugPrintTest::Widget (" + AddressHex(static_cast<Object*>(&widget)) + ")";
  Detail::Print(gPrintLog, 0, widget);
  EXPECT_EQ(gCaptured.text, expected);
  Detail::Print(gPrintLog, 0, "at", &widget);
  EXPECT_EQ(gCaptured.text, "at " + expected);
  Detail::Print(gPrintLog, 0, static_cast<DebugPrintTest::Widget*>(nullptr));
  EXPECT_EQ(gCaptured.text, "null");
}

TEST(DebugTypeName, IsTheDynamicTypeOfTheObject) {
  DebugPrintTest::Widget widget;
  // The static type is Object here, so the Widget name can come from the runtime type alone.
  const Object& object = widget;
  const CString name = GetTypeName(object);
  EXPECT_EQ(std::string(name.GetData(), name.GetSize()), "Vantor::DebugPrintTest::Widget");
}

// The rule goes by position, not by word: "abcde f" has its space at index 5 and loses its first
// word just as "class Foo" does, while spaces at 3, 4 or 7 leave the name whole.
TEST(DebugTypeName, LeadingKeywordIsSkippedOnlyWhenItsSpaceIsAtIndexFiveOrSix) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"class Foo", "Foo"}, {"struct Bar", "Bar"},      {"abcde f", "f"},
      {"abcdef g", "g"},    {"abcdefg h", "abcdefg h"}, {"abcd efg", "abcd efg"},
      {"class", "class"},   {"cla s", "cla s"},         {"Nodal::Module", "Nodal::Module"},
  };
  for (const auto& test : cases) {
    const CStringView skipped = Detail::SkipTypeKeyword(CStringView(test.name));
    EXPECT_EQ(std::string(skipped.GetData(), skipped.GetSize()), test.expected) << test.name;
  }
}

}  // namespace
}  // namespace Vantor::Debug

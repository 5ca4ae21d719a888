/*
 * Exercises the clipboard, one slot that holds bytes under the key they were stored with, and the
 * check that accepts or rejects a name. Both are driven by tables. The clipboard's steps run
 * against the same slot, so a row starts from what the row before it left and their order matters,
 * while the name cases are independent.
 */
#include "shell/Clipboard.h"

#include "shell/CheckName.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

using namespace Vantor;
using Testing::AsString;
using Testing::View;

using ClipboardTest = Testing::ShellTest;

TEST_F(ClipboardTest, OneSlotOfKeyedBytes) {
  const Key32 a("Table"), b("Group");
  enum Action { kNone, kSet, kFill };
  const struct {
    Action action;
    Key32 key;
    // Held as std::string because one step stores three zero bytes, which a C string would cut to
    // nothing.
    std::string bytes;
    std::string underA;
    std::string underB;
  } steps[] = {
      {kNone, a, "", "", ""},                      // nothing stored yet
      {kSet, a, "abc", "abc", ""},                 // another key reads nothing
      {kSet, b, "xy", "", "xy"},                   // storing under b discards a's bytes
      {kSet, a, "", "", ""},                       // a current, but with no data to paste
      {kFill, a, "0123456789", "0123456789", ""},  // filled in place
      {kSet, b, std::string(3, '\0'), "", std::string(3, '\0')},
  };
  Open();
  for (const auto& step : steps) {
    if (step.action == kSet) SetClipboard(step.key, View(step.bytes));
    // The form without bytes returns the slot's buffer, and what is appended to it is what
    // GetClipboard reads afterwards.
    if (step.action == kFill) SetClipboard(step.key).Append(View(step.bytes));
    EXPECT_EQ(AsString(GetClipboard(a)), step.underA) << step.bytes;
    EXPECT_EQ(AsString(GetClipboard(b)), step.underB) << step.bytes;
  }
}

TEST_F(ClipboardTest, StoringAViewOfTheClipboardItselfKeepsItsBytes) {
  Open();
  SetClipboard(Key32("A"), View("abcdef"));
  // The argument may point at the very bytes being replaced. Emptying the slot before copying from
  // the view would lose them.
  SetClipboard(Key32("B"), GetClipboard(Key32("A")));
  EXPECT_EQ(AsString(GetClipboard(Key32("B"))), "abcdef");
}

// Length and alphabet are separate conditions: "-" fails for its length while "--" passes, and
// "a1" is long enough but has a digit. The accented letter is two bytes outside ASCII, and is
// rejected.
TEST(CheckName, TakesLettersAndHyphensOfTwoCharactersOrMore) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"", false},    {"a", false},           {"-", false},    {"ab", true},       {"my-name", true},
      {"--", true},   {"MixedCase", true},    {"a1", false},   {"my name", false}, {"a_b", false},
      {"a.b", false}, {"caf\xC3\xA9", false}, {"ab\t", false},
  };
  for (const auto& test : cases) EXPECT_EQ(CheckName(CString(test.name)), test.accepted) << test.name;
}

}  // namespace
}  // namespace ORV

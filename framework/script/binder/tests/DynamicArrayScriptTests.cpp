/*
 * Runs short scripts that use arrays and compares the lines they print with expected ones. Most
 * tests are tables of script text and output passed through Output, which builds and runs the text
 * in the fixture's harness. The fixture also binds two natives, one that takes an array of Strings
 * and one that returns one, to show that scripts and native code work on the same arrays. The
 * structure test builds its source itself, because it also inspects the array type made for it.
 */
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Arrays as scripts use them: brace lists, methods, index expressions,
// foreach loops, and natives that take arrays of a native element class.

namespace Vantor::VM::Testing {
namespace {

using Lines = std::vector<std::string>;

/// Letters of a native array of Strings, as a native taking one sees them.
int CountLetters(DynamicArray<String>& words) {
  int letters = 0;
  // The element class is known here, so GetElement gives a String and no cast is needed.
  for (unsigned int i = 0; i < words.GetSize(); ++i) letters += static_cast<int>(words.GetElement(i).GetText().GetSize());
  return letters;
}

/// A native that makes an array of its result type: one String per letter.
DynamicArray<String>& Letters(const Detail::ExternalFunction& function, Context& context, String& word) {
  const unsigned int count = word.GetText().GetSize();
  // The array type comes from the bound function's result, so the array is created as the type
  // that the script expects to get back.
  DynamicArray<String>& letters = DynamicArray<String>::CreateWithSize(context, *function.result.type, count);
  // Each pass makes a String from a view one character long; the array's slot then holds the
  // String.
  for (unsigned int i = 0; i < count; ++i)
    letters.Set(i, *new (Heap{}) String(WStringView(word.GetText().GetData() + i, 1)));
  return letters;
}

class ArrayScriptTest : public ::testing::Test {
 protected:
  ArrayScriptTest() {
    TBindings& environment = harness.GetEnvironment();
    const Detail::Type* const strings[] = {static_cast<Detail::Bindings&>(environment).GetString()};
    // The array type over String is instantiated before the two natives are bound, since their
    // signatures use DynamicArray<String>.
    Detail::InstantiateTemplateContainer<DynamicArray<String>>(environment, "Array", Detail::ViewOf(strings));
    VM::Bind<&CountLetters>(environment, Detail::kGlobalNamespace, "CountLetters");
    Detail::Bind<&Letters>(environment, "Letters");
  }

  /// What the script prints, without the file's tag; a failed build fails the test.
  Lines Output(const std::string& text) {
    // The context is held until the printed lines have been collected.
    const Reference<Context> context = RunMain(harness, text);
    return MainLines();
  }

  ScriptHarness harness;
};

TEST_F(ArrayScriptTest, ForeachVisitsTheElementsInOrder) {
  struct Case {
    const char* text;
    Lines printed;
  };
  // The scripts that loop over an empty array end with Print(0), so the expected output proves
  // that the script ran on past the loop. Clear and Pop leave elements in the storage, and those
  // must not be visited either.
  const Case cases[] = {
      {"Array@Int32 a = [7, 8, 9]; foreach (x : a) Print(x);", {"7", "8", "9"}},
      {"Array@String s = [\"a\", \"bc\"]; foreach (x : s) Print(x);", {"a", "bc"}},
      {"Array@Float32 f = [1f, 2.5f]; foreach (x : f) Print(x);", {"1.00", "2.50"}},
      {"Array@UInt8 b = [1ub, 2ub, 255ub]; foreach (x : b) Print(x);", {"1", "2", "255"}},
      {"Array@Int32 a; foreach (x : a) Print(x); Print(0);", {"0"}},
      {"Array@Int32 a = [1, 2]; a.Clear(); foreach (x : a) Print(x); Print(0);", {"0"}},
      {"Array@Int32 a = [1]; a.Pop(); foreach (x : a) Print(x); Print(0);", {"0"}},
      {"Array@Array@Int32 n = [[1, 2], [3]]; foreach (inner : n) { foreach (x : inner) Print(x); }", {"1", "2", "3"}},
  };
  for (const Case& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

TEST_F(ArrayScriptTest, TheWalkIsFixedWhenTheLoopBegins) {
  struct Case {
    const char* name;
    const char* text;
    Lines printed;
  };
  // The loop keeps the storage and the size it started with. In the third case the array has 3
  // slots, so Push(4) moves it to new storage and a[2] = 9 lands there: the loop still prints 3
  // from the old storage, and the last Print shows 9. Without the push the store goes into the
  // storage being walked and is seen.
  const Case cases[] = {
      {"a push adds no pass", "Array@Int32 a = [1, 2]; foreach (x : a) { a.Push(x + 10); Print(x); } Print(a.GetSize());",
       {"1", "2", "4"}},
      {"a store ahead of the cursor is seen",
       "Array@Int32 a = [1, 2, 3]; foreach (x : a) { if (x == 1) a[2] = 9; Print(x); }", {"1", "2", "9"}},
      {"after a push that grows, stores go to the new storage",
       "Array@Int32 a = [1, 2, 3]; foreach (x : a) { if (x == 1) { a.Push(4); a[2] = 9; } Print(x); } Print(a[2]);",
       {"1", "2", "3", "9"}},
      {"Clear does not stop the loop", "Array@Int32 a = [1, 2, 3]; foreach (x : a) { a.Clear(); Print(x); }",
       {"1", "2", "3"}},
      {"objects: a store ahead is seen",
       "Array@String s = [\"a\", \"b\"]; foreach (x : s) { s[1] = \"z\"; Print(x); }", {"a", "z"}},
  };
  for (const Case& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.name;
}

TEST_F(ArrayScriptTest, MethodsAndIndexExpressions) {
  struct Case {
    const char* text;
    Lines printed;
  };
  // Pushes grow a full array from n to 2n + 2 slots, hence 2 and then 6; SetSize(5) on three
  // elements takes max(2 * 3, 5) = 6. Indices wrap as unsigned numbers: with size 3, a[5] is a[2],
  // a[7] is a[1] and a[-1] is 4294967295 mod 3, a[0]. Remove ignores an index out of range. Copy
  // and Join give new storage, while construction from an array, a range or an Allocation shares
  // it, so writes show on both sides.
  const Case cases[] = {
      {"Array@Int32 a; a.Push(1); Print(a.GetCapacity()); a.Push(2); a.Push(3); Print(a.GetCapacity());", {"2", "6"}},
      {"Array@Int32 a = [1, 2, 3]; a.SetSize(5); Print(a.GetSize()); Print(a[4]); Print(a.GetCapacity());",
       {"5", "0", "6"}},
      {"Array@Int32 a = [1, 2, 3]; Print(a[5]); Print(a[-1]); a[7] = 9; Print(a[1]);", {"3", "1", "9"}},
      {"Array@Int32 a = [1, 2, 3]; a.Remove(0); Print(a.GetSize()); Print(a[0]); a.Remove(-1); Print(a.GetSize());",
       {"2", "2", "2"}},
      {"Array@Int32 a = [1, 2, 3, 4, 5]; a.SetOffset(2); Print(a.GetSize()); Print(a[0]);", {"3", "3"}},
      {"Array@Int32 a = [1, 2]; Array@Int32 c = Copy(a); c[0] = 5; Print(a[0]);", {"1"}},
      {"Array@Int32 a = [1, 2]; Array@Int32 c = new Array@Int32(a); c[0] = 5; Print(a[0]);", {"5"}},
      {"Array@Int32 a = [1, 2, 3, 4, 5]; Array@Int32 r = new Array@Int32(a, 2, 10); Print(r.GetSize()); r[0] = 7; "
       "Print(a[2]);",
       {"3", "7"}},
      {"Array@Int32 a = [1]; Array@Int32 b = [2, 3]; Array@Int32 j = Join(a, b); Print(j.GetSize()); Print(j[2]);",
       {"3", "3"}},
      {"Array@Int32 a = [1, 2]; Array@Int32 b = [1, 2]; Print(a == b); b[1] = 0; Print(a == b);", {"1", "0"}},
      {"Array@Int32 a; if (a) Print(1); a.Push(4); if (a) Print(2);", {"2"}},
      {"Array@Int32 a = [1, 2, 3]; a.Fill(7); Print(a[2]); a.Wipe(); Print(a[0] + a[1] + a[2]);", {"7", "0"}},
      {"Allocation@Int32 m(3); m[1] = 6; Array@Int32 a = new Array@Int32(m); Print(a.GetSize()); Print(a[1]); "
       "a[2] = 4; Print(m[2]);",
       {"3", "6", "4"}},
      {"Allocation@Int32 m(2); m[0] = 3; Array@Int32 a; a.SetData(m); Print(a[0]); Print(a.GetSize());", {"3", "2"}},
      {"Allocation@Int32 m(2); m[1] = 5; Array@Int32 a = m; a[0] = 4; Print(a[1]); Print(m[0]);", {"5", "4"}},
      {"Array@Int32 a = [1, 2]; Array@Int32 b = Join(a, a, a); Print(b.GetSize()); Print(b[5]);", {"6", "2"}},
      {"Array@String a = [\"x\"]; Array@String b = Join(a, [\"y\"]); Print(b[1]);", {"y"}},
      {"Array@Object o; o.Push(o); Print(o.GetSize());", {"1"}},
      {"Print(Join(\"a\", \"b\", \"c\"));", {"abc"}},
      {"auto a = [1f]; Print(a.GetSize());", {"1"}},
      {"Array@String s = opCreateArray@String(\"x\", \"yz\"); Print(s.GetSize()); Print(s[1]);", {"2", "yz"}},
      {"Array@String s; s[0] = \"n\"; Print(s[3]); Print(s.GetSize());", {"n", "0"}},
  };
  for (const Case& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

TEST_F(ArrayScriptTest, EveryVariableStartsWithAnArrayOfItsOwn) {
  EXPECT_EQ(Output("Array@Int32 a; a.Push(1); Array@Int32 b; Print(b.GetSize());"), (Lines{"0"}));
  // A store into an empty object array goes to a slot that belongs to that array, so t still
  // yields the empty String.
  EXPECT_EQ(Output("Array@String s; s[0] = \"q\"; Array@String t; Print(t[0] == \"\");"), (Lines{"1"}));
  // The first call leaves nothing behind: if x kept its array between calls, the second would
  // report 2.
  EXPECT_EQ(Output("Array@Int32 f() { Array@Int32 x; x.Push(3); return x; } f(); Print(f().GetSize());"),
            (Lines{"1"}));
}

TEST_F(ArrayScriptTest, AnArrayOfAScriptStructureUsesItsSlotAndValueSize) {
  // Three Int32 fields have 12 bytes of value in a 16-byte slot. Writing t[1].c and reading it
  // back fails if the two sizes are mixed up.
  harness.Source(L"main.txt",
                 "struct Three { Int32 a; Int32 b; Int32 c; };\n"
                 "Array@Three t; t.SetSize(2); Three x; x.c = 7; t[1] = x; Print(t[1].c); Print(t.GetCapacity());\n");
  // Clears lines left by earlier runs, so that the final comparison sees this script's output
  // alone.
  ScriptHarness::ClearLines();
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  const auto found = executable.GetBindings().GetTypes({Detail::kGlobalNamespace, Key32("Array@Three")}, 1);
  ASSERT_EQ(found.GetSize(), 1u);
  const Detail::Type& array = *found[0];
  ASSERT_EQ(array.defaultValue.GetSize(), 10u);
  // The first two bytes of the array type's default value carry the element's sizes: 0x10 is the
  // slot of 16 bytes and 0x0C the value of 12.
  EXPECT_EQ(array.defaultValue[0], 0x10);
  EXPECT_EQ(array.defaultValue[1], 0x0C);
  Reference<Context> context = executable.CreateContext();
  context->Run();
  // These lines are read without Output, so they still carry the file's tag. The capacity is 2
  // because SetSize(2) on an empty array makes just the slots asked for.
  EXPECT_EQ(ScriptHarness::ScriptLines(), (Lines{"[main.txt] 7", "[main.txt] 2"}));
}

TEST_F(ArrayScriptTest, ANativeTakesAScriptArrayOfItsElementClass) {
  EXPECT_EQ(Output("Array@String s = [\"ab\", \"cde\"]; Print(CountLetters(s));"), (Lines{"5"}));
  // The array made by the native is then grown, walked and copied by the script like one of its
  // own: three letters and the pushed "w" make 4.
  EXPECT_EQ(Output("Array@String s = Letters(\"xyz\"); s.Push(\"w\"); foreach (c : s) Print(c); "
                   "Print(CountLetters(Copy(s)));"),
            (Lines{"x", "y", "z", "w", "4"}));
}

}  // namespace
}  // namespace Vantor::VM::Testing

/*
 * Runs short scripts that declare boxes and maps and compares what they print with the expected
 * lines. Output builds and runs a text, Builds stops after the build, and HasType asks the
 * registry for an instance by name. They share the fixture's one harness, so a type that a build
 * registered can still be looked up afterwards in the same test. RetainCount is bound before a
 * script is built, which lets scripts print reference counts next to values.
 */
#include "framework/script/binder/Bind.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Boxes and maps as scripts use them: construction, the "value" member,
// casts, comparison, index reads and writes, "Clear", and what instances
// the templates refuse.

namespace Vantor::VM::Testing {
namespace {

using Lines = std::vector<std::string>;

/// The references an object has, less the one its argument slot holds.
int RetainCount(Object& object) noexcept { return static_cast<int>(object.GetRetainCount()) - 1; }

class MapScriptTest : public ::testing::Test {
 protected:
  MapScriptTest() { VM::Bind<&RetainCount>(harness.GetEnvironment(), Detail::kGlobalNamespace, "RetainCount"); }

  /// What the script prints, one entry a line without the file's tag; a
  /// failed build fails the test.
  Lines Output(const std::string& text) {
    const Reference<Context> context = RunMain(harness, text);
    EXPECT_TRUE(context->IsValid()) << text;
    return MainLines();
  }

  /// Whether text builds.
  bool Builds(const std::string& text) {
    // The text replaces whatever the harness held under this path, so a test can build several
    // texts in turn.
    harness.Source(L"main.txt", CStringView(text.c_str()));
    return static_cast<bool>(harness.Build(L"main.txt"));
  }

  // The name has no space after the comma, "Map@(UInt8,Int32)", although the scripts write one.
  bool HasType(const char* name) const {
    const Detail::Bindings& registry = harness.GetEnvironment();
    return !registry.GetTypes({Detail::kGlobalNamespace, Key32(name)}, 1).Empty();
  }

  ScriptHarness harness;
};

TEST_F(MapScriptTest, AnInt32BoxReadsCastsAndAssignsItsValue) {
  EXPECT_EQ(Output("ObjectOf@Int32 b(5);\n"
                   "Print(b.value); Int32 v = b; Print(v);\n"
                   "b.value = 6; Int32 w = b; Print(w); Print(b.value);\n"),
            (Lines{"5", "5", "6", "6"}));
}

// a and b both hold 3 and still differ; c shares a's object, so a != c prints 0.
TEST_F(MapScriptTest, BoxesCompareByIdentityNotValue) {
  EXPECT_EQ(Output("ObjectOf@Int32 a(3); ObjectOf@Int32 b(3); ObjectOf@Int32 c = a;\n"
                   "Print(a != b); Print(a != a); Print(a != c);\n"),
            (Lines{"1", "0", "0"}));
}

TEST_F(MapScriptTest, NewBoxesHoldTheDefaultValueOfTheirType) {
  EXPECT_EQ(Output("ObjectOf@Key32 k; Key32 e = k; Print(e == '');\n"
                   "ObjectOf@Int32 i; Print(i.value);\n"
                   "ObjectOf@UInt8 u; Print(u.value);\n"
                   "ObjectOf@Float32 f; Print(f.value);\n"),
            (Lines{"1", "0", "0", "0.00"}));
}

TEST_F(MapScriptTest, AStructureGetsAScriptBuiltBoxWithoutConstructor) {
  // p.value = q copies both fields into the box: r.y, read through the cast, gives 9 and p.value.x
  // gives 4.
  EXPECT_EQ(Output("struct Pair { Int32 x; Int32 y; };\n"
                   "ObjectOf@Pair p; Print(p.value.x);\n"
                   "Pair q = {4, 9}; p.value = q; Pair r = p; Print(r.y); Print(p.value.x);\n"),
            (Lines{"0", "9", "4"}));
  EXPECT_FALSE(Builds("struct Pair { Int32 x; Int32 y; }; Pair q = {1, 2}; ObjectOf@Pair p(q);"))
      << "a script-built box has no \"opCreate\"";
}

TEST_F(MapScriptTest, ObjectOfAnObjectTypeIsNoType) {
  EXPECT_FALSE(Builds("ObjectOf@String s;"));
  // Asked after the failed build, so this also shows that the refused attempt left no type behind.
  EXPECT_FALSE(HasType("ObjectOf@String"));
}

TEST_F(MapScriptTest, AMissingKeyReadsTheDefaultAndAddsNoEntry) {
  // m[-1] + m[5] is 3 + 4 = 7. Clear(1) drops key 1 alone, so m[5] still reads 4 until the Clear
  // without a key.
  EXPECT_EQ(Output("Map@(Int32, Int32) m;\n"
                   "Print(m[7]);\n"
                   "m[1] = 10; Print(m[1]); m[1] = 11; Print(m[1]);\n"
                   "m[-1] = 3; m[5] = 4; Print(m[-1] + m[5]);\n"
                   "m.Clear(1); Print(m[1]); Print(m[5]);\n"
                   "m.Clear(); Print(m[-1]); Print(m[5]);\n"),
            (Lines{"0", "10", "11", "7", "0", "4", "0", "0"}));
}

TEST_F(MapScriptTest, ValueMapsOfEveryKeyAndValueType) {
  // 0 and -0 are equal as floats but differ in their sign bit. Printing 1 and then 2 shows two
  // entries, so keys are matched by their bits.
  EXPECT_EQ(Output("Map@(Float32, UInt8) f; Float32 zero = 0f; Float32 minus = -zero;\n"
                   "f[zero] = 1ub; f[minus] = 2ub; Print(f[zero]); Print(f[minus]);\n"
                   "Map@(Key32, Float32) k; k['a'] = 1.5f; Print(k['a']); Print(k['b']);\n"),
            (Lines{"1", "2", "1.50", "0.00"}));
}

TEST_F(MapScriptTest, StructureValuesTravelInTheirSizeClass) {
  // Three Int32: 16 bytes on the stack, 12 stored.
  EXPECT_EQ(Output("struct Triple { Int32 x; Int32 y; Int32 z; };\n"
                   "Map@(Int32, Triple) m; Triple v = {1, 2, 3};\n"
                   "m[4] = v; Int32 after = 77;\n"
                   "Triple r = m[4]; Print(r.x); Print(r.z); Print(after);\n"
                   "Triple d = m[5]; Print(d.y);\n"),
            (Lines{"1", "3", "77", "0"}));
}

TEST_F(MapScriptTest, ObjectMapsHoldCountedValues) {
  // Counts of t: the variable and m[3] make 2, storing t there again leaves 2, m[4] makes 3, and
  // the two clears lead back to 2 and 1.
  EXPECT_EQ(Output("Map@(Int32, String) m; String t = ToString(12);\n"
                   "Print(m[3] == \"\");\n"
                   "m[3] = t; Print(RetainCount(t)); Print(m[3]);\n"
                   "m[3] = t; Print(RetainCount(t));\n"
                   "m[4] = t; Print(RetainCount(t));\n"
                   "m.Clear(3); Print(RetainCount(t)); m.Clear(); Print(RetainCount(t));\n"),
            (Lines{"1", "2", "12", "2", "3", "2", "1"}));
}

TEST_F(MapScriptTest, KeysTheMapsCannotHoldGiveNoType) {
  EXPECT_FALSE(Builds("Map@(UInt8, Int32) m;"));
  EXPECT_FALSE(HasType("Map@(UInt8,Int32)"));
  EXPECT_FALSE(Builds("Map@(String, Int32) m;"));
  EXPECT_FALSE(HasType("Map@(String,Int32)"));
}

TEST_F(MapScriptTest, AMapOfValueMapsIsANonCircularObjectMap) {
  // outer[9] is missing and yields an empty inner map, so indexing it with 2 reads 0.
  EXPECT_EQ(Output("Map@(Int32, Map@(Int32, Int32)) outer; Map@(Int32, Int32) inner;\n"
                   "inner[2] = 5; outer[1] = inner; Print(outer[1][2]); Print(outer[9][2]);\n"),
            (Lines{"5", "0"}));
  const Detail::Bindings& registry = harness.GetEnvironment();
  const auto outer = registry.GetTypes({Detail::kGlobalNamespace, Key32("Map@(Int32,Map@(Int32,Int32))")}, 1);
  ASSERT_FALSE(outer.Empty());
  // The inner map holds plain integers, so no reference can lead from it back to the outer one.
  EXPECT_TRUE(outer[0]->flags & Detail::Type::kNonCircular);
}

// m refers to itself directly and through n, so counting alone could not free either map. This
// output keeps its file tag because it does not pass through Output.
TEST_F(MapScriptTest, AMapHoldingItselfIsFreedWithItsContext) {
  long leaked = 0;
  EXPECT_EQ(RunAndRelease(harness,
                          "Map@(Int32, Object) m;\n"
                          "m[1] = m; m[2] = m;\n"
                          "Map@(Int32, Object) n; n[1] = m; m[3] = n;\n"
                          "Print(RetainCount(m));\n",
                          leaked),
            Lines{"[main.txt] 4"})
      << "the variable, two entries and n";
  EXPECT_EQ(leaked, 0);
}

}  // namespace
}  // namespace Vantor::VM::Testing

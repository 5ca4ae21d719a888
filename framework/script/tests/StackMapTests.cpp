/*
 * Checks the map that tells, for an instruction of script code, which references lie pending on
 * the value stack. Each test writes a short instruction list, lets the fixture turn it into code
 * and walk it, then compares the points found with the expected ones or expects the walk to
 * refuse. The fixture registers its natives first, since following a call takes the stack effect
 * of its target. A map belongs to the code it was built from, so that code has to stay unchanged
 * between a build and its lookups.
 */
#include "framework/script/StackMap.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/tests/Machine.h"

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

using Detail::StackMap;

/// Each point as "instruction: depth/base offsets".
std::vector<std::string> Points(const StackMap& map, const Detail::Code& code) {
  std::vector<std::string> points;
  for (unsigned int i = 0; i < code.GetSize(); ++i) {
    const StackMap::Point* point = map.Find(code, code.begin() + i);
    // No point means that no reference was pending or that the walk never came by, so the expected
    // lists have gaps: instruction 0, which starts with an empty stack, is in none of them.
    if (!point) continue;
    std::string text = std::to_string(i) + ": " + std::to_string(point->depth) + "/" + std::to_string(point->base);
    for (const unsigned short offset : map.GetOffsets(*point)) text += " " + std::to_string(offset);
    points.push_back(text);
  }
  return points;
}

// Nothing here runs these natives; their addresses identify them. The two fast ones need different
// addresses, because a fast call names its native by address alone.
Object* Native(const Detail::ExternalFunction&, Context&) { return nullptr; }
void FastNative(Detail::ValueStack&) {}
void OtherFastNative(Detail::ValueStack&) {}

class StackMapTest : public Machine {
 protected:
  StackMapTest() {
    const Detail::Argument counted[] = {Detail::Argument(mCountedType)};
    // Keep(Counted) -> Counted, through the value stack alone.
    mRegistry->RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&FastNative), Detail::kGlobalNamespace,
                                "Keep", Detail::ExternalFunction::Standard, counted[0], Detail::ViewOf(counted), {},
                                {});
    // All(Counted...) -> Int32, the arguments repeating.
    mVariadic = &mRegistry->RegisterFunction(false, reinterpret_cast<Detail::BinderEntry>(&Native),
                                             Detail::kGlobalNamespace, "All", Detail::ExternalFunction::Varadic,
                                             mRegistry->GetInt32(), Detail::ViewOf(counted), {}, {});
    // Two records of one binder with other stack effects: the walk cannot tell which a call is.
    const Detail::Argument int32[] = {Detail::Argument(mRegistry->GetInt32())};
    // One record takes an 8-byte reference, the other a 4-byte number, so the address of
    // OtherFastNative gives no single stack effect.
    for (const Detail::Argument* parameter : {counted, int32})
      mRegistry->RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&OtherFastNative),
                                  Detail::kGlobalNamespace, "Either", Detail::ExternalFunction::Standard, {},
                                  {parameter, 1}, {}, {});
    mOneInt32 = &Function("OneInt32", mRegistry->GetInt32(), {{mRegistry->GetInt32()}});
    Machine::Link();
  }

  /// Maps code made of the instructions; false when the walk refuses it.
  bool Map(const std::vector<Instruction>& instructions) {
    SetCode(mCode, instructions);
    return mMap.Build(mCode, StackMap::FindFastNatives(*mRegistry));
  }

  // Pushes one 8-byte reference, the simplest way to have one pending: the next instruction then
  // starts at depth 8 with offset 0.
  Instruction Null() const { return Make(O::intrinsicNullObject, 0, mCountedType->index); }

  const Detail::ExternalFunction* mVariadic = nullptr;
  Detail::ScriptFunction* mOneInt32 = nullptr;
  Detail::Code mCode;
  StackMap mMap;
};

struct Walked {
  const char* name;
  std::vector<Instruction> code;
  std::vector<std::string> points;
};

struct Refused {
  const char* name;
  std::vector<Instruction> code;
};

// The base is the depth less what the instruction itself takes. In the first case the call at 2
// starts at depth 12 and takes a 4-byte argument, giving 12/8; the discard at 4 takes the
// reference, giving 8/0. Labels use up no instruction number.
TEST_F(StackMapTest, PointsNameThePendingReferencesBeforeEachInstruction) {
  const auto fast = reinterpret_cast<std::uintptr_t>(&FastNative);
  // The last two cases begin with the same call. Whether its 8-byte result is a reference shows
  // only in the assignment that later takes it, so the plain one has no points after the call.
  const Walked cases[] = {
      {"a call's argument above a reference: the base keeps it, not the argument",
       {Null(), Make(O::PushConst, 4, 1), Naming(O::CallFn, mOneInt32, Select(0, 4)), Make(O::DiscardVariable, 4, 4),
        Make(O::DiscardObject), Make(O::Quit)},
       {"1: 8/8 0", "2: 12/8 0", "3: 12/8 0", "4: 8/0 0"}},
      {"a loop body reached by its backward jump alone",
       Labelled({Null(), JumpTo(O::Jump, "test"), Label("body"), Make(O::PushConst, 4, 2),
                 Make(O::DiscardVariable, 4, 4), Label("test"), Make(O::PushConst, 1, 0),
                 JumpTo(O::JumpIfTrue8, "body"), Make(O::DiscardObject), Make(O::Quit)}),
       {"1: 8/8 0", "2: 8/8 0", "3: 12/8 0", "4: 8/8 0", "5: 9/8 0", "6: 8/0 0"}},
      {"two branches that push a reference each",
       Labelled({Make(O::PushConst, 1, 1), JumpTo(O::JumpIfFalse8, "else"), Null(), JumpTo(O::Jump, "end"),
                 Label("else"), Null(), Label("end"), Make(O::DiscardObject), Make(O::Quit)}),
       {"3: 8/8 0", "5: 8/0 0"}},
      {"a native's arguments repeating after their count",
       {Null(), Null(), Make(O::PushConst, 4, 2), Naming(O::CallExternal, mVariadic), Make(O::DiscardVariable, 4, 4),
        Make(O::Quit)},
       {"1: 8/8 0", "2: 16/16 0 8", "3: 20/0 0 8"}},
      {"a fast native found by its binder",
       {Null(), Make(O::CallExternalFast, 0, fast), Make(O::DiscardObject), Make(O::Quit)},
       {"1: 8/0 0", "2: 8/0 0"}},
      {"a function object's result an object assignment takes",
       {Null(), Make(O::CallFnObject, Select(0, 8), 8), Make(O::PushConst, 4, 3), Make(O::DiscardVariable, 4, 4),
        Make(O::AssignGlobalObject, 0, kCountedSlot), Make(O::Quit)},
       {"1: 8/0 0", "2: 8/8 0", "3: 12/8 0", "4: 8/0 0"}},
      {"a function object's result a plain assignment takes",
       {Null(), Make(O::CallFnObject, Select(0, 8), 8), Make(O::PushConst, 4, 3), Make(O::DiscardVariable, 4, 4),
        Make(O::AssignGlobal, 8, 16), Make(O::Quit)},
       {"1: 8/0 0"}},
  };
  for (const Walked& c : cases) {
    EXPECT_TRUE(Map(c.code)) << c.name;
    EXPECT_EQ(Points(mMap, mCode), c.points) << c.name;
  }
}

TEST_F(StackMapTest, CodeTheWalkCannotFollowGetsNoPoints) {
  // In the first case the jump reaches the label with 8 bytes and the fall-through with 12, so no
  // single point fits both. In the last, the result is 4 of 12 bytes and the reference under it
  // would be left behind.
  const Refused cases[] = {
      {"paths that meet with different stacks",
       Labelled({Null(), Make(O::PushConst, 1, 1), JumpTo(O::JumpIfFalse8, "end"), Make(O::PushConst, 4, 0),
                 Label("end"), Make(O::Quit)})},
      {"a reference dropped as plain bytes", {Null(), Make(O::DiscardVariable, 8, 8), Make(O::Quit)}},
      {"plain bytes assigned as a reference", {Null(), Make(O::PushConst, 8, 0), Make(O::AssignGlobalObject, 0, 8)}},
      {"a fast native no registry native has",
       {Null(), Make(O::CallExternalFast, 0, reinterpret_cast<std::uintptr_t>(&Native)), Make(O::Quit)}},
      {"a binder that natives of other stack effects share",
       {Null(), Null(), Make(O::CallExternalFast, 0, reinterpret_cast<std::uintptr_t>(&OtherFastNative)),
        Make(O::Quit)}},
      {"a return that leaves a temporary below its result",
       {Null(), Make(O::PushConst, 4, 1), Naming(O::optimisationReturn32, mOneInt32)}},
  };
  for (const Refused& c : cases) {
    EXPECT_FALSE(Map(c.code)) << c.name;
    EXPECT_FALSE(mMap.IsFollowed()) << c.name;
    EXPECT_TRUE(Points(mMap, mCode).empty()) << c.name;
  }
}

TEST_F(StackMapTest, AMapAnswersForItsOwnCodeAlone) {
  ASSERT_TRUE(Map({Null(), Make(O::PushConst, 4, 1), Make(O::DiscardVariable, 4, 4), Make(O::DiscardObject)}));
  // Instruction 1 has a point here, so the null results below come from the other or changed code
  // and not from an empty map.
  ASSERT_EQ(Points(mMap, mCode).size(), 3u);
  Detail::Code copy = mCode;
  EXPECT_EQ(mMap.Find(copy, copy.begin() + 1), nullptr) << "another array";
  mCode.Append(Make(O::Quit));
  EXPECT_EQ(mMap.Find(mCode, mCode.begin() + 1), nullptr) << "the code changed";
}

TEST_F(StackMapTest, ASwitchHandsItsStackToEveryCase) {
  const Reference<Detail::SwitchTable> table(new (Heap{}) Detail::SwitchTable(mCode));
  // The first pass lays the code down while the table is still empty; only then do the
  // instructions have addresses for the entries to hold.
  ASSERT_TRUE(Map({Null(), Make(O::PushConst, 1, 1), Naming(O::Switch8, table.Get()), Make(O::Marker),
                   Make(O::DiscardObject), Make(O::Quit)}));
  // Both entries land on the discard, which the switch's own path never reaches.
  const std::uintptr_t discard = reinterpret_cast<std::uintptr_t>(mCode.begin() + 4);
  table->GetEntries().Append({1, discard});
  table->GetEntries().Append({0xFFFFFFFFu, discard});
  // Builds directly, since Map would set the code anew and could leave the entries pointing at old
  // instructions.
  ASSERT_TRUE(mMap.Build(mCode, StackMap::FindFastNatives(*mRegistry)));
  // Instruction 3 has no point because neither the switch nor an entry leads to it. The switch
  // takes its one-byte value, so the discard starts at depth 8.
  EXPECT_EQ(Points(mMap, mCode), (std::vector<std::string>{"1: 8/8 0", "2: 9/8 0", "4: 8/0 0"}));
}

}  // namespace
}  // namespace Vantor::VM::Testing

/*
 * Calls the registered built-in natives directly, without a script, by pushing raw argument bytes
 * on a ValueStack, running the binder and popping the result. The fixture fills a fresh registry
 * and finds an overload by its exact parameter types. On that base the tests check results at
 * numeric edges, reference counts of object arguments, and what registration adds. The last two
 * compare the direct entries with the fast binders bit by bit, and count heap calls and locks
 * while the natives run.
 */
#include "framework/core/Random.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/BuiltIns.h"
#include "framework/script/binder/tests/StackRoom.h"

#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

/// A registry with the built-ins, kept alive with the script library.
class BuiltInsTest : public ::testing::Test {
 protected:
  BuiltInsTest() : mLibrary(&AquireLibrary()), mRegistry(Bindings::Create()) { RegisterBuiltIns(*mRegistry); }

  /// The native of that name whose parameters have these types.
  const ExternalFunction* Find(const char* name, std::vector<const Type*> parameters,
                               Key32 nameSpace = kGlobalNamespace) const {
    // Overloads share one name key, so the parameter list decides. Types are compared by pointer
    // and no conversion is tried, which means the wanted types must come from this same registry.
    // The size test comes first and keeps the index below inside both lists.
    for (const auto& item : mRegistry->GetExternalFunctions({nameSpace, Key32(name)}, 1)) {
      const ExternalFunction& function = item.value;
      if (function.parameters.GetSize() != parameters.size()) continue;
      bool same = true;
      for (unsigned int i = 0; i < parameters.size(); ++i) same &= function.parameters[i].type == parameters[i];
      if (same) return &function;
    }
    return nullptr;
  }

  // Declared before the registry, so it is constructed first and destroyed last: the library is
  // still held while the registry goes away.
  Reference<Object> mLibrary;
  Reference<Bindings> mRegistry;
};

/// One call: the argument bytes as pushed, the result bytes expected.
struct Case {
  const char* name;
  char type;  // 'f' Float32, 'i' Int32, 'b' UInt8: the type of every parameter but a shift count
  // Double holds each Int32, UInt8 and Float32 value exactly, so one column serves the three
  // types. At least one argument is needed, because the trace text reads the first.
  std::vector<double> arguments;
  double expected;
};

// A value must lie in the range of its type, as converting a double outside it is undefined. An
// unknown letter pushes nothing.
void PushAs(ValueStack& stack, char type, double value) {
  if (type == 'f') Push(stack, static_cast<float>(value));
  if (type == 'i') Push(stack, static_cast<int>(value));
  if (type == 'b') Push(stack, static_cast<Byte>(value));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(BuiltInsTest, NativesGiveTheirResults) {
  // The Int32 rows of Modulo fit a truncated remainder to which the divisor is added when it is
  // negative: -7 and 3 leave -1, giving 2; -7 and -3 leave -1, giving -4; 7 and -3 leave 1, which
  // stays. Shift counts wrap at 32, so 33 shifts by 1, while 8 moves the bit out of the byte.
  // Halves round to the even neighbour, and a zero divisor gives 0.
  const std::vector<Case> cases = {
      {"Modulo", 'i', {-7, 3}, 2},        {"Modulo", 'i', {7, -3}, 1},
      {"Modulo", 'i', {-7, -3}, -4},      {"Modulo", 'i', {5, 0}, 0},
      {"mod", 'i', {-7, 3}, -1},          {"Modulo", 'f', {-1, 4}, 3},
      {"Modulo", 'f', {1, 0}, 0},         {"Modulo", 'f', {1, kNaN}, 0},
      {"opDivide", 'f', {1, 0}, 0},       {"opDivide", 'f', {1, kNaN}, 0},
      {"opDivide", 'i', {7, 0}, 0},       {"opDivide", 'b', {7, 0}, 0},
      {"opDivide", 'i', {-7, 2}, -3},     {"opDivide", 'i', {-2147483648.0, -1}, -2147483648.0},
      {"Modulo", 'i', {-2147483648.0, -1}, 0}, {"mod", 'i', {-2147483648.0, -1}, 0},
      {"round", 'f', {2.5}, 2},           {"round", 'f', {3.5}, 4},
      {"round", 'f', {-2.5}, -2},         {"round", 'f', {kNaN}, -2147483648.0},
      {"round", 'f', {3e9}, -2147483648.0}, {"truncate", 'f', {-2.7}, -2},
      {"truncate", 'f', {kNaN}, -2147483648.0}, {"truncate", 'f', {-3e9}, -2147483648.0},
      {"sign", 'f', {0}, 1},              {"sign", 'f', {-0.5}, -1},
      {"sign", 'f', {kNaN}, 1},           {"abs", 'f', {-1.5}, 1.5},
      {"Quadratic", 'f', {2}, 16},        {"Cubic", 'f', {-2}, -8},
      {"Square", 'f', {3}, 9},            {"LinearInterpolate", 'f', {0.25, 10, 20}, 12.5},
      {"Normalise", 'f', {15, 10, 20}, 0.5}, {"Inside", 'i', {5, 5, 0}, 0},
      {"Inside", 'i', {5, 5, 1}, 1},      {"Inside", 'b', {250, 200, 100}, 1},
      {"Inside", 'f', {kNaN, 0, 1}, 0},   {"Clip", 'i', {7, 0, 5}, 5},
      {"Clip", 'i', {-3, 0, 5}, 0},       {"Clip", 'f', {kNaN, 0, 5}, 0},
      {"Min", 'i', {3, -2}, -2},          {"Max", 'b', {3, 200}, 200},
      {"bshl", 'b', {1, 8}, 0},           {"bshl", 'b', {1, 33}, 2},
      {"bshr", 'b', {128, 7}, 1},         {"bor", 'b', {1, 2}, 3},
      {"bxor", 'i', {6, 3}, 5},           {"band", 'i', {6, 3}, 2},
      {"not", 'f', {kNaN}, 1},            {"and", 'f', {kNaN, 1}, 0},
      {"or", 'f', {-0.0, 0}, 0},          {"or", 'i', {0, 4}, 1},
      {"not", 'b', {0}, 1},               {"opLessThan", 'f', {kNaN, 1}, 1},
      {"opLessThanOrEqual", 'f', {kNaN, 1}, 1}, {"opGreaterThan", 'f', {kNaN, 1}, 0},
      {"opGreaterThanOrEqual", 'f', {kNaN, 1}, 0}, {"opLessThan", 'b', {200, 3}, 0},
      {"opLessThan", 'i', {-200, 3}, 1},  {"opAdd", 'i', {2147483647.0, 1}, -2147483648.0},
      {"opAdd", 'b', {255, 1}, 0},        {"opSubtract", 'b', {0, 1}, 255},
      {"opMultiply", 'i', {65536, 65536}, 0}, {"opMultiply", 'f', {1.5, 2}, 3},
  };
  // Find compares type pointers, so these are taken from the fixture's registry. A letter that is
  // not in the map throws at the lookup.
  const std::map<char, const Type*> types = {
      {'f', mRegistry->GetFloat32()}, {'i', mRegistry->GetInt32()}, {'b', mRegistry->GetUInt8()}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.name) + " " + test.type + " " + std::to_string(test.arguments[0]));
    std::vector<const Type*> parameters(test.arguments.size(), types.at(test.type));
    // Matches bshl and bshr, whose count is a UInt8 whatever the type of the shifted value. The
    // push below makes the same exception, and the two must stay in step.
    const bool shift = std::string(test.name).starts_with("bsh");
    if (shift) parameters[1] = mRegistry->GetUInt8();
    const ExternalFunction* function = Find(test.name, parameters);
    ASSERT_NE(function, nullptr);
    // The flag says which signature the binder has. The cast to FastBinderEntry below is valid
    // only when it is set.
    ASSERT_TRUE(function->fast);
    ValueStack stack = StackWithRoom();
    // A guard word under the arguments. A native that pops too much or writes below its arguments
    // changes it, and the last check of the loop sees that.
    Push(stack, 0xA5A5A5A5u);
    for (unsigned int i = 0; i < test.arguments.size(); ++i)
      PushAs(stack, shift && i == 1 ? 'b' : test.type, test.arguments[i]);
    reinterpret_cast<FastBinderEntry>(function->binder)(stack);
    const Type* result = function->result.type;
    // The arguments must be gone and only the guard and the result left: 4 + 4 bytes for an Int32
    // result.
    ASSERT_EQ(stack.GetSize(), 4 + result->size);
    // The result type, not the argument type, chooses how to pop, since the two can differ. The
    // comparison is exact, so a row cannot expect NaN, which is unequal to itself.
    if (result == mRegistry->GetFloat32())
      EXPECT_EQ(Pop<float>(stack), static_cast<float>(test.expected));
    else if (result == mRegistry->GetInt32())
      EXPECT_EQ(Pop<int>(stack), static_cast<int>(test.expected));
    else
      EXPECT_EQ(Pop<Byte>(stack), static_cast<Byte>(test.expected));
    EXPECT_EQ(Pop<unsigned int>(stack), 0xA5A5A5A5u);
  }
}

TEST_F(BuiltInsTest, Float32MathsIsSinglePrecisionWithinAnUlpOfTheExactValue) {
  struct Case {
    const char* name;
    std::vector<float> arguments;
    double exact;
  };
  // Exact values are worked out in double from the same single precision argument, so the rounding
  // of 0.3f or 0.1f is not held against the native. For Modulo, 5.5 / -2 is -2.75 and floors to
  // -3; 5.5 - 6 is -0.5, and adding the divisor gives -2.5.
  const std::vector<Case> cases = {
      {"Sin", {0.5f}, std::sin(double{0.5f})},       {"Sin", {-2.25f}, std::sin(double{-2.25f})},
      {"Cos", {3.0f}, std::cos(double{3.0f})},       {"Cos", {1e-3f}, std::cos(double{1e-3f})},
      {"Pow", {2.0f, 0.5f}, std::sqrt(2.0)},         {"Pow", {1.5f, 3.0f}, 3.375},
      {"floor", {-0.5f}, -1.0},                      {"ceil", {-0.5f}, 0.0},
      {"Normalise", {0.3f, 0.1f, 0.7f}, (double{0.3f} - double{0.1f}) / (double{0.7f} - double{0.1f})},
      {"Modulo", {5.5f, -2.0f}, 5.5 - std::floor(5.5 / -2.0) * -2.0 - 2.0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ExternalFunction* function =
        Find(test.name, std::vector<const Type*>(test.arguments.size(), mRegistry->GetFloat32()));
    ASSERT_NE(function, nullptr);
    ValueStack stack = StackWithRoom();
    for (float argument : test.arguments) Push(stack, argument);
    reinterpret_cast<FastBinderEntry>(function->binder)(stack);
    const float result = Pop<float>(stack);
    const auto exact = static_cast<float>(test.exact);
    // The allowed gap is the step from the exact value to its neighbour in the direction of 2 *
    // exact + 1. For 0 that is the smallest subnormal. For -1 the target is -1 itself, the gap is
    // 0, and floor of -0.5 has to be exact.
    EXPECT_LE(std::fabs(result - exact), std::fabs(std::nextafter(exact, 2 * exact + 1) - exact)) << result;
  }
}

TEST_F(BuiltInsTest, ByteStepsChangeTheVariableAndInvertLeavesIt) {
  struct Step {
    const char* name;
    // The Post forms return the byte as it was, the Pre forms the byte as it became. The rows sit
    // at the wrap: 255 + 1 is 0 and 0 - 1 is 255.
    Byte before, result, after;
  };
  for (const Step& step : {Step{"opPostInc", 255, 255, 0}, Step{"opPreInc", 255, 0, 0}, Step{"opPreDec", 0, 255, 255},
                           Step{"opPostDec", 0, 0, 255}}) {
    SCOPED_TRACE(step.name);
    const ExternalFunction* function = Find(step.name, {mRegistry->GetUInt8()});
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->parameters[0].byAddress);
    Byte variable = step.before;
    ValueStack stack = StackWithRoom();
    // The address is pushed, not the byte, because the native writes through it. Afterwards the
    // pointer must be gone and one result byte left in its place.
    Push(stack, &variable);
    reinterpret_cast<FastBinderEntry>(function->binder)(stack);
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_EQ(Pop<Byte>(stack), step.result);
    EXPECT_EQ(variable, step.after);
  }
  // The lowest Int32, written as a difference because 2147483648 is not an int literal. Its
  // negation does not fit, so invert is expected to give the same value back. Only the Float32
  // half below can show that the variable stays as it was.
  int value = -2147483647 - 1;
  ValueStack stack = StackWithRoom();
  Push(stack, &value);
  reinterpret_cast<FastBinderEntry>(Find("invert", {mRegistry->GetInt32()})->binder)(stack);
  EXPECT_EQ(Pop<int>(stack), -2147483647 - 1);
  float real = 2.5f;
  Push(stack, &real);
  reinterpret_cast<FastBinderEntry>(Find("invert", {mRegistry->GetFloat32()})->binder)(stack);
  EXPECT_EQ(Pop<float>(stack), -2.5f);
  EXPECT_EQ(real, 2.5f);
}

TEST_F(BuiltInsTest, SetsHoldTheNamedNativesInOrder) {
  // A space follows each name, the last one too, which is why the expected texts end in a space.
  auto names = [](ArrayViewOfType<const BuiltIn> set) {
    std::string joined;
    for (const BuiltIn& row : set) joined += std::string(row.name) + " ";
    return joined;
  };
  EXPECT_EQ(names(kFloat32BuiltIns),
            "Clip Min Max Inside Modulo round floor ceil truncate sign abs Pow Square Cubic Quadratic "
            "LinearInterpolate Normalise Sin Cos opDivide invert and or not opAdd opSubtract opMultiply opLessThan "
            "opLessThanOrEqual opGreaterThan opGreaterThanOrEqual Random ");
  EXPECT_EQ(names(kInt32BuiltIns),
            "Clip Min Max Inside Modulo bor bxor band bshl bshr mod opDivide invert and or not opAdd opSubtract "
            "opMultiply opLessThan opLessThanOrEqual opGreaterThan opGreaterThanOrEqual ");
  EXPECT_EQ(names(kUInt8BuiltIns),
            "Clip Min Max Inside Modulo bor bxor band bshl bshr mod opPreInc opPreDec opPostInc opPostDec opDivide "
            "and or not opAdd opSubtract opMultiply opLessThan opLessThanOrEqual opGreaterThan "
            "opGreaterThanOrEqual ");
  // A fresh registry already has natives of its own, so they are subtracted. The three sets hold
  // 32, 23 and 26 names, 81 together; the other 7 of the 88 are registered outside them.
  const unsigned int natives = Bindings::Create()->GetExternalFunctionTable().GetSize();
  EXPECT_EQ(mRegistry->GetExternalFunctionTable().GetSize() - natives, 88u);
}

TEST_F(BuiltInsTest, RegisteringTwiceAddsNoFunction) {
  const unsigned int natives = mRegistry->GetExternalFunctionTable().GetSize();
  const unsigned int intrinsics = mRegistry->GetIntrinsicTable().GetSize();
  // The fixture's constructor made the first registration, so this is the second one on the same
  // registry.
  RegisterBuiltIns(*mRegistry);
  EXPECT_EQ(mRegistry->GetExternalFunctionTable().GetSize(), natives);
  // Intrinsics accumulate: only the object inequality is added again.
  EXPECT_EQ(mRegistry->GetIntrinsicTable().GetSize(), intrinsics + 1);
}

TEST_F(BuiltInsTest, RandomScalesTheFrameworkGenerator) {
  SetRandomSeed(1);
  const int next = Vantor::Random();
  // Seeding again rewinds the generator, so the native draws the number that was just stored in
  // next.
  SetRandomSeed(1);
  ValueStack stack = StackWithRoom();
  reinterpret_cast<FastBinderEntry>(Find("Random", {})->binder)(stack);
  ASSERT_EQ(stack.GetSize(), 4u);
  // Pins the generator itself for this seed. Scaled by 2 to the power -31, the number becomes
  // about -0.824; the range of Int32 maps to -1 to 1.
  EXPECT_EQ(next, -1770082073);
  EXPECT_EQ(Pop<float>(stack), static_cast<float>(next) * 0x1p-31f);
}

TEST_F(BuiltInsTest, ObjectEqualityComparesIdentityAndReleasesBoth) {
  const ExternalFunction* equal = Find("opEqual", {mRegistry->GetObject(), mRegistry->GetObject()});
  ASSERT_NE(equal, nullptr);
  Reference<Object> a(new (Heap{}) Object());
  Reference<Object> b(new (Heap{}) Object());
  // The native releases both arguments, so each push is paid for with a Retain. In the first round
  // both are a, whose count goes from 1 to 3 and has to come back to 1.
  for (Object* second : {a.Get(), b.Get()}) {
    a->Retain();
    second->Retain();
    ValueStack stack = StackWithRoom();
    Push(stack, a.Get());
    Push(stack, second);
    reinterpret_cast<FastBinderEntry>(equal->binder)(stack);
    ASSERT_EQ(stack.GetSize(), 1u);
    // The bool is promoted for the comparison, so the byte must be exactly 1 or 0, not just
    // non-zero.
    EXPECT_EQ(Pop<Byte>(stack), second == a.Get());
  }
  EXPECT_EQ(a->GetRetainCount(), 1u);
  EXPECT_EQ(b->GetRetainCount(), 1u);
  // Inequality of objects is an opcode and not a native, so it is looked for among the intrinsics.
  // Counting the matches also catches a duplicate.
  unsigned int inequalities = 0;
  for (const auto& item : mRegistry->GetIntrinsics({kGlobalNamespace, Key32("opInequal")}))
    inequalities += item.value.GetOpcode() == Opcode::intrinsicObjectInequal &&
                    item.value.parameters[0].type == mRegistry->GetObject() &&
                    item.value.result.type == mRegistry->GetUInt8();
  EXPECT_EQ(inequalities, 1u);
}

TEST_F(BuiltInsTest, InvokeCallsTheReceiverAndReleasesItsArguments) {
  const ExternalFunction* invoke =
      Find("opInvoke", {mRegistry->GetObject(), mRegistry->GetKey32(), mRegistry->GetObject()});
  ASSERT_NE(invoke, nullptr);
  EXPECT_TRUE(invoke->IsMethod());
  // Pins the native to the plain member call on the receiver, with no wrapper in between.
  EXPECT_EQ(invoke->binder, reinterpret_cast<BinderEntry>(&MethodBinder<&Object::operator()>::Call));
  Reference<Object> receiver(new (Heap{}) Object());
  Reference<Object> argument(new (Heap{}) Object());
  receiver->Retain();
  argument->Retain();
  Object& null = Vantor::Detail::gNullObject;
  // The null object is shared, so its count at this point is not known in advance and only the
  // difference can be tested.
  const unsigned int nullCount = null.GetRetainCount();
  ValueStack stack = StackWithRoom();
  Push(stack, receiver.Get());
  Push(stack, Key32("x"));
  Push(stack, argument.Get());
  reinterpret_cast<FastBinderEntry>(invoke->binder)(stack);
  // Receiver, key and argument are gone and one object pointer is left. That result carries a
  // count which now belongs to the caller, hence the Release after the checks.
  ASSERT_EQ(stack.GetSize(), 8u);
  Object* result = Pop<Object*>(stack);
  EXPECT_EQ(result, &null);
  EXPECT_EQ(null.GetRetainCount(), nullCount + 1);
  result->Release();
  EXPECT_EQ(receiver->GetRetainCount(), 1u);
  EXPECT_EQ(argument->GetRetainCount(), 1u);
}

TEST_F(BuiltInsTest, MergeIsTheKeyStep) {
  ValueStack stack = StackWithRoom();
  // The running key goes first and the character second: 5381 * 33 + 97 = 177670. Swapped, the
  // same step would give 97 * 33 + 5381 = 8582.
  Push(stack, Key32(5381u));
  Push(stack, Key32(97u));
  reinterpret_cast<FastBinderEntry>(Find("Merge", {mRegistry->GetKey32(), mRegistry->GetKey32()})->binder)(stack);
  EXPECT_EQ(Pop<Key32>(stack), Key32("a"));
  EXPECT_EQ(Key32("a").GetValue(), 177670u);
}

TEST_F(BuiltInsTest, ConversionsMapOutOfRangeToTheIndefiniteValue) {
  struct Conversion {
    float value;
    int expected;
  };
  const ExternalFunction* toInt = Find("ToInt32", {mRegistry->GetFloat32()});
  // Fractions are cut towards zero. 2147483520 is the largest float below 2 to the power 31 and
  // still converts, while 2147483648 is one step too far. The lowest Int32 is also a proper
  // result, for -2147483648, so the result alone does not tell the two apart.
  for (const Conversion& test : {Conversion{-2.7f, -2}, Conversion{std::nanf(""), -2147483647 - 1},
                                 Conversion{2147483648.0f, -2147483647 - 1}, Conversion{-2147483648.0f, -2147483647 - 1},
                                 Conversion{2147483520.0f, 2147483520}}) {
    ValueStack stack = StackWithRoom();
    Push(stack, test.value);
    reinterpret_cast<FastBinderEntry>(toInt->binder)(stack);
    EXPECT_EQ(Pop<int>(stack), test.expected) << test.value;
  }
  ValueStack stack = StackWithRoom();
  // 0x1FF is 511. The conversion keeps the low byte, 0xFF, and does not clamp.
  Push(stack, 0x1FF);
  reinterpret_cast<FastBinderEntry>(Find("ToUInt8", {mRegistry->GetInt32()})->binder)(stack);
  EXPECT_EQ(Pop<Byte>(stack), 0xFF);
}

// The interpreter calls a native's direct entry in place of its fast
// binder: both must leave the same bytes, in the result and in a variable
// passed by address, on arguments of every bit pattern (NaNs, infinities,
// the extremes of Int32), and the link step must find every one of them.
TEST_F(BuiltInsTest, DirectEntriesLeaveWhatTheFastBindersLeave) {
  std::vector<const ExternalFunction*> direct;
  for (const auto& item : mRegistry->GetExternalFunctionTable())
    if (item.value.direct) direct.push_back(&item.value);
  // The sets hold 81 rows, so 86 natives must have a direct entry. A native that gains or loses
  // one has to be counted here.
  ASSERT_EQ(direct.size(), kFloat32BuiltIns.GetSize() + kInt32BuiltIns.GetSize() + kUInt8BuiltIns.GetSize() + 5);
  const Reference<ExecutableImpl> executable = Executable::Create(*mRegistry);
  // Linking fills the table of direct entries, which is searched by binder address below.
  executable->Link({}, {});
  // A fixed start makes the byte sequence the same on each run, so a failure can be repeated.
  unsigned int state = 0x2468ACE1u;
  for (const ExternalFunction* native : direct) {
    ASSERT_TRUE(native->fast);
    const auto binder = reinterpret_cast<FastBinderEntry>(native->binder);
    // Names sharing a native ("Modulo" and "mod" of UInt8) share its record's entry.
    const ExternalFunction* found = executable->GetDirectEntries().Find(binder);
    ASSERT_NE(found, nullptr) << native->text.GetData();
    EXPECT_EQ(found->direct, native->direct) << native->text.GetData();
    for (unsigned int round = 0; round < 200; ++round) {
      // One variable and one stack for each way of calling. Parameters by address share the single
      // variable of their copy.
      alignas(8) unsigned char variables[2][8] = {};
      ValueStack stacks[2] = {StackWithRoom(), StackWithRoom()};
      for (const Argument& parameter : native->parameters) {
        // Four bytes are filled for a variable even when its type is UInt8. The bytes after it are
        // compared at the end, so a write past the variable by one of the two entries shows.
        const unsigned int size = parameter.byAddress ? 4 : parameter.type->size;
        unsigned char bytes[8];
        for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((state = RandomStep(state)) >> 24);
        // Both copies get the same bytes. The pushed addresses differ, so the stacks can only
        // match once the native has replaced the address with its result.
        for (unsigned int copy = 0; copy < 2; ++copy) {
          if (parameter.byAddress) {
            std::memcpy(variables[copy], bytes, size);
            Push(stacks[copy], static_cast<unsigned char*>(variables[copy]));
          } else {
            for (unsigned int i = 0; i < size; ++i) Push(stacks[copy], bytes[i]);
          }
        }
      }
      // "Random" draws from the generator: the same state for both calls.
      SetRandomSeed(static_cast<int>(round));
      binder(stacks[0]);
      SetRandomSeed(static_cast<int>(round));
      // A direct entry works on plain memory: it takes the address just past the arguments and
      // returns the one just past the result. For opAdd of Int32, data + 8 goes in and data + 4
      // comes back, which sets the stack size to 4.
      unsigned char* top = stacks[1].GetData() + stacks[1].GetSize();
      stacks[1].SetSizeForOverwrite(static_cast<unsigned int>(native->direct(*native, top) - stacks[1].GetData()));
      // Comparing the stacks instead of popped floats lets a NaN result match when its bits agree.
      ASSERT_TRUE(stacks[0] == stacks[1]) << native->text.GetData();
      EXPECT_EQ(std::memcmp(variables[0], variables[1], 4), 0) << native->text.GetData();
    }
  }
  const ExternalFunction* invoke = Find("opInvoke", {mRegistry->GetObject(), mRegistry->GetKey32(), mRegistry->GetObject()});
  ASSERT_NE(invoke, nullptr);
  EXPECT_EQ(executable->GetDirectEntries().Find(reinterpret_cast<FastBinderEntry>(invoke->binder)), nullptr)
      << "a native that calls out keeps its binder";
}

TEST_F(BuiltInsTest, NoBuiltInAllocatesOrLocks) {
  // Every native RegisterBuiltIns adds, called with zero arguments (the null
  // object for objects, a zeroed variable for references).
  // The registry's own natives ("opBegin" makes an iterator) are left out.
  const Reference<Bindings> plain = Bindings::Create();
  // The natives under test are those whose binder address does not occur in a plain registry. The
  // count of 88 below would expose an address shared with one of the registry's own.
  std::vector<BinderEntry> own;
  for (const auto& item : plain->GetExternalFunctionTable()) own.push_back(item.value.binder);
  std::vector<const ExternalFunction*> natives;
  for (const auto& item : mRegistry->GetExternalFunctionTable())
    if (std::find(own.begin(), own.end(), item.value.binder) == own.end()) natives.push_back(&item.value);
  ASSERT_EQ(natives.size(), 88u);
  alignas(8) unsigned char variable[8] = {};
  Object& null = Vantor::Detail::gNullObject;
  // One stack serves the whole run, so a native that leaves or takes a byte too many shows in the
  // final size. It is made before the counter, which keeps its own allocation out of the figures.
  ValueStack stack = StackWithRoom();
  unsigned int calls = 0;
  Testing::AudioThreadCounter counter;
  for (int round = 0; round < 100; ++round) {
    for (const ExternalFunction* native : natives) {
      ASSERT_TRUE(native->fast);
      for (const Argument& parameter : native->parameters) {
        if (parameter.byAddress) {
          Push(stack, static_cast<unsigned char*>(variable));
        } else if (parameter.type->IsObjectType()) {
          // Natives release their object arguments, so a count is added for each push.
          null.Retain();
          Push(stack, &null);
        } else {
          for (unsigned int i = 0; i < parameter.type->size; ++i) Push(stack, Byte{0});
        }
      }
      reinterpret_cast<FastBinderEntry>(native->binder)(stack);
      // An object result holds a count that must be given back; other results are dropped by their
      // size.
      if (native->result.type->IsObjectType())
        Pop<Object*>(stack)->Release();
      else
        stack.Shrink(native->result.type->size);
      ++calls;
    }
  }
  // Stopped before the checks, so that nothing they do is counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(stack.GetSize(), 0u);
  // 100 rounds of 88 natives, which proves that the loop reached them.
  EXPECT_EQ(calls, 8800u);
}

}  // namespace
}  // namespace Vantor::VM::Detail

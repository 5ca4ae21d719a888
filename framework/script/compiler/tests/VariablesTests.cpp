/*
 * Checks where variables are placed and which instructions push and assign them. The layout tests
 * compile short sources through the harness with WordCompiler, whose statements are single words,
 * and then read the executable's global layout record, the published error, or a live scope
 * reached through the probe word. The instruction tests skip compiling: they build Variables with
 * Place, hand them to AddPushVariable or AddAssignVariable with an empty Code, and inspect what
 * was appended or thrown. One test runs real script code, built by the harness's own compiler, on
 * two threads.
 */
#include "framework/script/Error.h"
#include "framework/script/Stack.h"
#include "framework/script/String.h"
#include "framework/script/compiler/Variables.h"
#include "framework/script/compiler/tests/WordCompiler.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace Vantor::VM::Testing {
namespace {

using Detail::Variable;

// The type is held by pointer, so a Type made inside a test has to outlive the Variable. Storage,
// offset and the read-only mark share one packed word.
Variable Place(const Type* type, Variable::Storage storage, short offset, bool readOnly = false) {
  Variable variable;
  variable.type = type;
  variable.word = Variable::MakeWord(storage, offset, readOnly);
  return variable;
}

std::string Message(const Error& error) { return std::string(error.GetMessage().GetData()); }

class VariablesTest : public ::testing::Test {
 protected:
  // The compiler works over the harness's pool, so it reads the sources that harness.Source files.
  VariablesTest() : compiler(new (Heap{}) WordCompiler(harness.GetPool())) {}

  Detail::Bindings& Registry() const { return *harness.GetEnvironment(); }

  /// The global layout record of main.txt holding text: (image length, slots).
  std::vector<unsigned int> GlobalRecord(const char* text) {
    // The record starts with two 16-bit numbers, low byte first: the image length and the slot
    // count. The image bytes follow, then four bytes per slot, the object's offset and its type
    // index. The answer leaves the slot count out: a u8 followed by a str gives {16, 8, index of
    // String}.
    harness.Source(L"main.txt", CStringView(text));
    Executable& executable = harness.Build(L"main.txt", *compiler);
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    const unsigned char* record = static_cast<Detail::ExecutableImpl&>(executable).GetGlobalLayout();
    const unsigned int length = record[0] | record[1] << 8, slots = record[2] | record[3] << 8;
    std::vector<unsigned int> fields{length};
    for (unsigned int i = 0; i < slots; ++i) {
      const unsigned char* slot = record + 4 + length + 4 * i;
      fields.push_back(slot[0] | slot[1] << 8);
      fields.push_back(slot[2] | slot[3] << 8);
    }
    // Copied out because the executable, and the record with it, belongs to the compiler only
    // until the next build.
    image.assign(record + 4, record + 4 + length);
    return fields;
  }

  // Declared before compiler, so that it is constructed first and its pool is there for the
  // WordCompiler; destruction runs the other way round.
  ScriptHarness harness;
  Reference<WordCompiler> compiler;
  std::vector<unsigned char> image;
};

// The u8 takes byte 0, the object pointer moves up from 1 to 8, and 8 + 8 gives the length 16.
// Only the str gets a slot.
TEST_F(VariablesTest, AnObjectAfterAUInt8LandsAtEightAndStartsAsTheNullObject) {
  EXPECT_EQ(GlobalRecord("var u8 flag; var str name;"),
            (std::vector<unsigned int>{16, 8, Registry().GetString()->index}));
  // An empty object variable holds the address of the null object, not zero bits, so the image is
  // compared with that address.
  const Object* null = &Vantor::Detail::gNullObject;
  EXPECT_EQ(std::memcmp(image.data() + 8, &null, 8), 0);
}

// Sizes simply add up: flag at 0, count at 1, small at 5, which makes 1 + 4 + 2 = 7. With no
// objects there are no slots, so the length stands alone.
TEST_F(VariablesTest, ValuesArePackedWithoutAlignment) {
  EXPECT_EQ(GlobalRecord("var u8 flag; var i32 count; var s16 small;"), (std::vector<unsigned int>{7}));
}

TEST_F(VariablesTest, LocalsOfAFrameAreNumberedLikeGlobals) {
  std::vector<short> offsets;
  std::vector<Variable::Storage> storages;
  std::string duplicate;
  // Runs in the middle of the build, when the probe word is parsed, because a Scope and a Source
  // exist only then. If it never ran, offsets would stay empty and the checks after the build
  // would fail.
  compiler->onProbe = [&](CompilerImpl::Scope& scope, CompilerImpl::Source& source) {
    Detail::LayoutTemplateImpl<false> frame;
    Detail::Code code;
    CompilerImpl::Scope body(*compiler, false, false, &scope, frame, code, Key32("anon"));
    Detail::Bindings& registry = scope.GetRegistry();
    for (const Type* type : {registry.GetUInt8(), registry.GetString(), registry.GetInt32()}) {
      const Variable variable =
          body.RegisterVariable(source, CStringView(("v" + std::to_string(offsets.size())).c_str()), type);
      offsets.push_back(variable.GetOffset());
      storages.push_back(variable.GetStorage());
    }
    // Caught here so that the build itself still succeeds. Without a throw, duplicate stays empty
    // and the last check of the test fails.
    try {
      body.RegisterVariable(source, "v0", registry.GetInt32());
    } catch (const CompilerImpl::SyntaxError& error) {
      duplicate.assign(error.message.GetData(), error.message.GetSize());
    }
    EXPECT_EQ(frame.layout.image.GetSize(), 20u) << "a failed registration changes nothing";
    // The nested scope places its variables in the same frame, so its v0 follows the 20 bytes in
    // use (16 + 4) instead of reusing offset 0.
    Detail::SubScope inner(body);
    EXPECT_EQ(inner.RegisterVariable(source, "v0", registry.GetInt32()).GetOffset(), 20)
        << "a nested scope may hide a name, in a place of its own";
    EXPECT_EQ(inner.FindVariable(Key32("v0"))->GetOffset(), 20);
    EXPECT_EQ(body.FindVariable(Key32("v0"))->GetOffset(), 0);
    // v0, v1, v2 and the inner v0; the refused duplicate left no symbol behind.
    ASSERT_EQ(frame.symbols.GetSize(), 4u);
    // A symbol's word holds the type index in the upper 16 bits and the offset in the lower 16,
    // here 8 for v1.
    EXPECT_EQ(frame.symbols[1].word, static_cast<unsigned int>(registry.GetString()->index) << 16 | 8);
    EXPECT_EQ(std::string(frame.symbols[1].name.GetData(), frame.symbols[1].name.GetSize()), "v1");
  };
  harness.Source(L"main.txt", "probe;");
  EXPECT_TRUE(harness.Build(L"main.txt", *compiler));
  EXPECT_EQ(offsets, (std::vector<short>{0, 8, 16}));
  EXPECT_EQ(storages, (std::vector<Variable::Storage>{Variable::kLocal, Variable::kLocal, Variable::kLocal}));
  EXPECT_EQ(duplicate, "duplicate symbol");
}

TEST_F(VariablesTest, AGlobalNamedTwiceIsADuplicateSymbol) {
  harness.Source(L"main.txt", "var u8 a;\nvar i32 a;");
  EXPECT_FALSE(harness.Build(L"main.txt", *compiler));
  EXPECT_EQ(harness.Error(L"main.txt").message, "duplicate symbol");
  EXPECT_EQ(harness.Error(L"main.txt").line, 1u);
}

// 8192 variables of 4 bytes need 32768 bytes, one more than the largest signed 16-bit number,
// 32767. The last offset, 32764, would still fit; it is the size of the area that is refused.
TEST_F(VariablesTest, AnAreaPastTheSixteenBitOffsetsIsRefused) {
  // Offsets are read back as signed 16 bits: a larger area used to wrap.
  std::string text;
  for (int i = 0; i < 8192; ++i) text += "var i32 v" + std::to_string(i) + ";";
  harness.Source(L"main.txt", CStringView(text.c_str()));
  EXPECT_FALSE(harness.Build(L"main.txt", *compiler));
  EXPECT_EQ(harness.Error(L"main.txt").message, "zero or invalid size");
}

// The expected operand a depends on the opcode: the byte count for a push by value, 0 for a push
// by address, and for an object 1 when it may be counted plainly or 0 when other threads may count
// it too.
struct PushCase {
  Variable::Storage storage;
  const char* type;
  bool byAddress;
  Opcode opcode;
  unsigned int a;
};

TEST_F(VariablesTest, PushesFollowTheStorageAndTheKindOfType) {
  const PushCase cases[] = {
      {Variable::kGlobal, "f32", false, Opcode::PushGlobalByValue, 4},
      {Variable::kLocal, "f32", false, Opcode::PushLocalByValue, 4},
      {Variable::kMember, "u8", false, Opcode::PushMemberByValue, 1},
      {Variable::kGlobal, "f32", true, Opcode::PushGlobalByAdr, 0},
      {Variable::kLocal, "f32", true, Opcode::PushLocalByAdr, 0},
      {Variable::kMember, "str", true, Opcode::PushMemberByAdr, 0},
      {Variable::kGlobal, "local", false, Opcode::PushGlobalObject, 1},
      {Variable::kLocal, "local", false, Opcode::PushLocalObject, 1},
      {Variable::kMember, "str", false, Opcode::PushMemberObject, 0},
      // An Object variable may hold what another thread counts too (a
      // processor's state): it used to be counted plainly.
      {Variable::kLocal, "object", false, Opcode::PushLocalObject, 0},
      {Variable::kGlobal, "object", false, Opcode::PushGlobalObject, 0},
  };
  // String is Threadsafe; an object of this type stays in its context.
  Type local;
  local.objectClass = &Object::kObjectType;
  local.size = 8;
  for (const PushCase& test : cases) {
    const std::string word = test.type;
    // word is a std::string so that these comparisons look at the text, not at pointers. Any other
    // word, here "local", selects the type built above.
    const Type* type = word == "f32"   ? Registry().GetFloat32()
                       : word == "u8"  ? Registry().GetUInt8()
                       : word == "str" ? Registry().GetString()
                       : word == "object" ? Registry().GetObject()
                                       : &local;
    Detail::Code code;
    EXPECT_EQ(Detail::AddPushVariable(code, {7, 2}, Place(type, test.storage, -12), test.byAddress), type);
    ASSERT_EQ(code.GetSize(), 1u);
    EXPECT_EQ(code[0].opcode, test.opcode) << word;
    EXPECT_EQ(code[0].a, test.a) << word;
    // b is wider than the offset, so the sign has to be extended: filled with zeros, -12 would
    // come back as 65524.
    EXPECT_EQ(static_cast<std::int64_t>(code[0].b), -12) << "an argument's negative offset";
    EXPECT_EQ(code[0].line, 7);
    EXPECT_EQ(code[0].file, 2);
  }
}

// For a value, a is the number of bytes to assign, 4 for Int32; for the object types here it is 0,
// the counting that threads can share.
TEST_F(VariablesTest, AssignmentsFollowTheStorageAndTheKindOfType) {
  const std::pair<Variable, Opcode> cases[] = {
      {Place(Registry().GetInt32(), Variable::kGlobal, 4), Opcode::AssignGlobal},
      {Place(Registry().GetInt32(), Variable::kLocal, 4), Opcode::AssignLocal},
      {Place(Registry().GetInt32(), Variable::kMember, 4), Opcode::AssignMember},
      {Place(Registry().GetString(), Variable::kGlobal, 8), Opcode::AssignGlobalObject},
      {Place(Registry().GetString(), Variable::kLocal, 8), Opcode::AssignLocalObject},
      {Place(Registry().GetString(), Variable::kMember, 8), Opcode::AssignMemberObject},
      {Place(Registry().GetObject(), Variable::kLocal, 8), Opcode::AssignLocalObject},
  };
  for (const auto& [variable, opcode] : cases) {
    Detail::Code code;
    Detail::AddAssignVariable(code, {}, variable);
    ASSERT_EQ(code.GetSize(), 1u);
    EXPECT_EQ(code[0].opcode, opcode);
    EXPECT_EQ(code[0].a, variable.type->IsObjectType() ? 0u : 4u) << "String is Threadsafe; Object holds any";
    EXPECT_EQ(code[0].b, static_cast<std::uint64_t>(variable.GetOffset()));
  }
}

TEST_F(VariablesTest, ObjectVariablesOnTwoThreadsCountOneObjectWithoutLosingACount) {
  // A processor's state reaches the audio thread as an Object parameter
  // while the main thread counts the same object; Object variables used to
  // count plainly, losing counts (ThreadSanitizer reports the race).
  harness.Source(L"main.txt",
                 "Int32 Touch(Object o) { Object p = o; Object q = p; p = q; return 1; }");
  // Built with the harness's own compiler, since WordCompiler has no words for functions.
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  const auto touch = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("Touch")});
  ASSERT_EQ(touch.GetSize(), 1u);
  Reference<String> shared = new (Heap{}) String(WString(L"shared"));
  const unsigned int before = shared->GetRetainCount();
  // Each thread has its own context, and so its own stack, over the one executable. What they
  // contend for is the retain count of shared.
  const auto run = [&] {
    Reference<Context> context = executable.CreateContext();
    context->Run();
    int total = 0;
    for (int i = 0; i < 20000; ++i) {
      // The pushed pointer needs a count of its own, which the call gives back. Without this, each
      // round would leave the count one lower.
      shared->Retain();
      Detail::Push(context->GetStack(), static_cast<Object*>(shared.Get()));
      context->DoCall(touch[0]);
      total += Detail::Pop<int>(context->GetStack());
    }
    EXPECT_EQ(total, 20000);
  };
  std::thread other(run);
  run();
  other.join();
  // Read after the join, when both threads have finished their 20000 rounds and the count must be
  // back where it began.
  EXPECT_EQ(shared->GetRetainCount(), before);
}

TEST_F(VariablesTest, EmissionErrorsAreCompileStageErrors) {
  Type fixed;
  fixed.size = 4;
  fixed.flags = Type::kDefaultCtr;
  // Four different grounds for one message: void, a type whose only flag is kDefaultCtr although
  // it has a size, a read-only variable, and external storage.
  const std::pair<Variable, const char*> assignments[] = {
      {Place(Registry().GetVoid(), Variable::kLocal, 0), "non-assignable type"},
      {Place(&fixed, Variable::kLocal, 0), "non-assignable type"},
      {Place(Registry().GetInt32(), Variable::kGlobal, 0, true), "non-assignable type"},
      {Place(Registry().GetString(), Variable::kExternal, 0), "non-assignable type"},
  };
  for (const auto& [variable, message] : assignments) {
    Detail::Code code;
    try {
      Detail::AddAssignVariable(code, {3, 1}, variable);
      ADD_FAILURE() << message;
    } catch (const Error& error) {
      EXPECT_EQ(Message(error), message);
      EXPECT_EQ(std::string(error.GetStage().GetData()), "compile");
      EXPECT_EQ(error.GetSource().line, 3);
    }
    // A refused assignment must append nothing, so the code stays as it was before the call.
    EXPECT_EQ(code.GetSize(), 0u);
  }
  // An external variable can be pushed neither way, but the message tells which way was tried.
  for (const bool byAddress : {true, false}) {
    Detail::Code code;
    try {
      Detail::AddPushVariable(code, {}, Place(Registry().GetString(), Variable::kExternal, 0), byAddress);
      ADD_FAILURE();
    } catch (const Error& error) {
      EXPECT_EQ(Message(error), byAddress ? "push object by ref" : "push external object");
    }
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing

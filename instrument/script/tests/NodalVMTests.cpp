/*
 * Binds the Nodal library into script harnesses and checks what scripts and C++ then find there:
 * names per domain, type flags, tables, event streams and copies between contexts. A test takes
 * the library first, through HeldLibrary or by hand, then makes a harness, calls Bind and, where a
 * script is needed, builds a source. Scripts answer by printing lines or by filling an output
 * stream. ProcessorDriver goes further and calls a script's Block function directly, with
 * arguments pushed on the context's value stack. The library has to outlive the harness and the
 * context, so it is declared ahead of them.
 */
#include "instrument/script/NodalVM.h"

#include "audio/dsp/Table.h"
#include "audio/network/Component.h"
#include "audio/network/PacketId.h"
#include "framework/script/Bindings.h"
#include "framework/script/Context.h"
#include "framework/script/Error.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vantor::Key32;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Type;
using Vantor::VM::Testing::ScriptHarness;
using Lines = std::vector<std::string>;

// AquireLibrary hands out the library without counting the caller, so a user pairs it with Retain
// and Release. The second call here stays uncounted: had it added a reference, the one Release
// below would not bring the library down and IsLibraryPresent would still answer true.
TEST(NodalLibrary, OneLibraryUntilTheLastReleaseThenAFreshOne) {
  Vantor::Object& first = NodalVM::AquireLibrary();
  first.Retain();
  EXPECT_EQ(&NodalVM::AquireLibrary(), &first);
  NodalVM::Event& null = NodalVM::GetNullEvent();
  null.ivalue = 42;  // a null object scribbled on must not survive the cycle
  first.Release();
  EXPECT_FALSE(NodalVM::IsLibraryPresent());
  Vantor::Object& second = NodalVM::AquireLibrary();
  second.Retain();
  EXPECT_TRUE(NodalVM::IsLibraryPresent());
  EXPECT_EQ(NodalVM::GetNullEvent().ivalue, 0);
  second.Release();
}

/// Holds the library while it lives: environments made after it end first.
struct HeldLibrary {
  HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
  ~HeldLibrary() { library.Release(); }
  Vantor::Object& library;
};

class NodalBind : public ::testing::Test {
 protected:
  bool HasFunction(const char* nameSpace, const char* name) const {
    const Bindings& registry = harness.GetEnvironment();
    return !registry.GetExternalFunctions({Key32(nameSpace), Key32(name)}, 1).Empty();
  }
  // Null when the name is not registered, so callers assert before they look inside. The pointer
  // carries no reference of its own and is good only while the harness keeps its environment.
  const Type* FindType(const char* nameSpace, const char* name) const {
    const Bindings& registry = harness.GetEnvironment();
    const auto types = registry.GetTypes({Key32(nameSpace), Key32(name)}, 1);
    return types.Empty() ? nullptr : types[0].Get();
  }

  // Returns what the script printed, in order. A build or run error is reported with a non-fatal
  // EXPECT, so the lines printed up to then still come back and the caller's comparison fails as
  // well.
  Lines Run(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    // The lines are kept in static state, so output left by an earlier run would otherwise be
    // taken for this script's.
    ScriptHarness::ClearLines();
    Vantor::Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
    const auto error = harness.Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.line << " " << error.stage << " " << error.message;
    Lines printed;
    // Script lines carry the source name in front. The prefix "[main.txt] " is 11 characters long,
    // hence substr(11); a line without it is kept whole.
    for (const std::string& line : ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  // Members are destroyed in reverse order: the harness and its environment go first, the library
  // after them. Swapping these two lines would break that.
  HeldLibrary held;
  ScriptHarness harness;
};

// Domains are bit masks: 1 and 2 lack bit four, while 4 and 5 (4 + 1) have it. SetValue and the
// table's Read are expected in all four cases, the processor names only in the last two.
TEST(NodalBindDomains, ProcessorNamesOnlyWhereBitFourIsSet) {
  HeldLibrary held;
  struct Case {
    NodalVM::Domain domain;
    bool processor;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{4, true}, Case{5, true}}) {
    SCOPED_TRACE(c.domain);
    // A new environment for each case, so that names bound for one domain cannot answer for the
    // next.
    ScriptHarness fresh;
    try {
      NodalVM::Bind(c.domain, fresh.GetEnvironment());
    } catch (const Vantor::VM::Error& error) {
      ADD_FAILURE() << error.GetMessage().GetData();
      return;
    }
    const Bindings& registry = fresh.GetEnvironment();
    const auto has = [&](const char* ns, const char* name) {
      return !registry.GetExternalFunctions({Key32(ns), Key32(name)}, 1).Empty();
    };
    EXPECT_TRUE(has("Nodal", "SetValue"));
    EXPECT_TRUE(has("Nodal::Table", "Read"));
    EXPECT_EQ(has("Nodal", "Insert"), c.processor);
    EXPECT_EQ(has("Nodal", "AllNotesOff"), c.processor);
    EXPECT_EQ(has("Nodal", "opBegin"), c.processor);
    EXPECT_EQ(!registry.GetTypes({Key32("Nodal"), Key32("Iterator")}, 1).Empty(), c.processor);
  }
}

TEST_F(NodalBind, TypeFlagsAndTheTimingLine) {
  // Clears the log before Bind, so the "Bind Nodal" line searched for below can only come from
  // this call.
  ScriptHarness::ClearLines();
  NodalVM::Bind(1, harness.GetEnvironment());
  bool timed = false;
  for (const std::string& line : ScriptHarness::MachineLines())
    if (line.find("Bind Nodal") != std::string::npos) timed = true;
  EXPECT_TRUE(timed);

  const Type* access = FindType("Nodal", "Access");
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->flags & Type::kAssignable, 0);
  // An Access is made from one pointer, as RunBlock does with Access{&access}, so it is
  // pointer-sized: 8 bytes on a 64-bit build.
  EXPECT_EQ(access->size, 8);
  const Type* event = FindType("Nodal", "Event");
  ASSERT_NE(event, nullptr);
  EXPECT_NE(event->flags & Type::kNonCircular, 0);
  EXPECT_EQ(event->flags & Type::kThreadsafe, 0);
  EXPECT_EQ(event->members.GetSize(), 6u);
  const Type* stream = FindType("Nodal", "EventStream");
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(stream->flags & Type::kThreadsafe, 0);
  const Type* table = FindType("Nodal", "Table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->flags & Type::kThreadsafe, 0);
  // A table is not shared between contexts, so it needs a hook that copies it when it crosses
  // over. The NodalTableCopy test calls this hook through the type.
  EXPECT_EQ(table->threadSafeCopy, &Vantor::VM::Detail::BinaryContextCopy);
  EXPECT_NE(FindType("Nodal::Table", "Reader"), nullptr);
}

TEST_F(NodalBind, ScriptsReadConstantsEditTablesAndReadThem) {
  NodalVM::Bind(1, harness.GetEnvironment());
  const Lines printed =
      Run("Print(Nodal::kEventTypeControlChoke); Print(Nodal::kEventTypeControlAfterTouch);\n"
          "Print(Nodal::kParameterSetTypeID == 'ParameterSet');\n"
          "Nodal::Table t; t.SetValue(8, 0.75f); t.SetValue(-5, 0.25f); Print(t.GetLength());\n"
          "Nodal::Table::Reader r(t, 1ub); Float32 v = 0f;\n"
          "Print(r.Read(9, v)); Print(v); Print(r.Read(9, v)); r.Read(17, v); Print(v);\n"
          "Nodal::Table c(t); t.SetLength(4); Print(c.GetLength()); Print(t.GetLength());\n"
          "Nodal::Event e; Print(e.type); e.ivalue = 60; Print(e.ivalue);\n");
  // The first three values are constants. Both SetValue calls leave the length at 16. Reading at 9
  // gives the 0.75 set at 8 and answers 1; the same read again answers 0, and reading at 17 gives
  // the 0.25 set through -5. The copy c keeps length 16 when t shrinks to 4. A new event has type
  // 0 and takes the written 60.
  EXPECT_EQ(printed, (Lines{"5", "3", "1", "16", "1", "0.75", "0", "0.25", "16", "4", "0", "60"}));
}

}  // namespace

namespace {

/// A processor's script run on streams the test makes: the block function
/// gets the access token and the input and output streams.
class ProcessorDriver : public ::testing::Test {
 protected:
  // Has to run before RunBlock, which uses the context and the function found here. Bind comes
  // before the build because the script's signature names Nodal types. The ASSERTs leave only this
  // function, not the test that called it.
  void Build(const std::string& text) {
    NodalVM::Bind(NodalVM::kDomainProcessor, harness.GetEnvironment());
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    context = harness.BuildAndRun(L"main.txt");
    ASSERT_TRUE(PlexaVM::Testing::BuiltCleanly(harness, L"main.txt"));
    block = PlexaVM::Testing::GlobalFunction(*context, "Block");
    ASSERT_NE(block, nullptr);
    // Room for the output is taken here, outside the block calls, which are later required to make
    // no heap call.
    NodalVM::EventStreamWrapper::ReserveOutput(*output);
  }

  // Plays one audio block: sets up the access data, empties the output, calls Block and tells
  // whether the call ran. The input is left in place, so repeated calls replay the same events.
  bool RunBlock(int frames) {
    access.keyboard = &keys;
    access.frames = frames;
    output->OnClear();
    Vantor::VM::Detail::ValueStack& stack = context->GetStack();
    const unsigned int before = stack.GetSize();
    // Each stream pushed is a counted argument that the call gives back. Without these Retains
    // every block would take one reference too many; the retain count compared after 10000 blocks
    // shows that the two sides balance.
    input->Retain();
    output->Retain();
    // Pushed in the order in which Block declares its parameters: access, input, output.
    Vantor::VM::Detail::Push(stack, NodalVM::Access{&access});
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(input.Get()));
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(output.Get()));
    const bool ran = context->DoCall(*block);
    // Puts the stack back to its size before the pushes, whatever the call left on it, so repeated
    // blocks do not make it grow.
    stack.SetSizeForOverwrite(before);
    return ran;
  }

  HeldLibrary held;
  ScriptHarness harness;
  Vantor::Reference<Vantor::VM::Context> context;
  const Vantor::VM::Detail::ScriptFunction* block = nullptr;
  Vantor::Reference<Nodal::EventStream> input{new (Vantor::Heap{}) Nodal::EventStream};
  Vantor::Reference<Nodal::EventStream> output{new (Vantor::Heap{}) Nodal::EventStream};
  Nodal::KeyboardState keys;
  NodalVM::AccessData access;
};

TEST_F(ProcessorDriver, AScriptTransposesTheBlockByTwelve) {
  Build(
      "void Block(Nodal::Access a, Nodal::EventStream in, Nodal::EventStream out) {\n"
      "  foreach (e : in) { e.ivalue = e.ivalue + 12; out.Insert(a, e); }\n"
      "}\n");
  input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 3, 0x8001, 60, 1.0f));
  input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlController, 5, 0, 7, 0.5f));
  input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 9, 0x8001, 60, 0.0f));
  // Sets the packet counter just below its top, so the trigger gets 32767 and the next block shows
  // what follows the largest id.
  Nodal::Detail::g_packetid = 32766;
  ASSERT_TRUE(RunBlock(128));
  ASSERT_EQ(output->GetCount(), 3u);
  const auto& on = static_cast<const Nodal::ControlEvent&>(output->GetEvent(0));
  const auto& cc = static_cast<const Nodal::ControlEvent&>(output->GetEvent(1));
  const auto& off = static_cast<const Nodal::ControlEvent&>(output->GetEvent(2));
  EXPECT_EQ(on.type, Nodal::kEventTypeControlTrigger);
  // 60 + 12 = 72. The trigger's input id 0x8001 is replaced by a new one, and the release further
  // down has to carry that same new id to end the note. The controller moves from 7 to 19 and has
  // id 0.
  EXPECT_EQ(on.number, 72);
  EXPECT_EQ(on.id, 32767);
  EXPECT_EQ(cc.type, Nodal::kEventTypeControlController);
  EXPECT_EQ(cc.number, 19);
  EXPECT_EQ(cc.id, 0);
  EXPECT_EQ(cc.value, 0.5f);
  EXPECT_EQ(off.type, Nodal::kEventTypeControlRelease);
  EXPECT_EQ(off.id, 32767);
  EXPECT_EQ(off.offset, 9);
  // The release undid what the trigger marked, so no key is held in either word.
  EXPECT_EQ(keys.held[0] | keys.held[1], 0u);

  // A block of 4 frames: the events at 5 and 9 fall outside it.
  ASSERT_TRUE(RunBlock(4));
  ASSERT_EQ(output->GetCount(), 1u);
  // After 32767 the counter goes on at 1 and passes over 0, the id the controller had above.
  EXPECT_EQ(static_cast<const Nodal::ControlEvent&>(output->GetEvent(0)).id, 1);
}

TEST_F(ProcessorDriver, TenThousandScriptBlocksNeitherAllocateNorLock) {
  Build(
      "void Block(Nodal::Access a, Nodal::EventStream in, Nodal::EventStream out) {\n"
      "  foreach (e : in) { e.ivalue = e.ivalue + 12; out.Insert(a, e); }\n"
      "  foreach (e : in) { if (e.type == Nodal::kEventTypeControlController) out.Insert(a, e); }\n"
      "}\n");
  // Makes 96 events, 32 of each kind, at offsets 0 to 95, all inside the 128 frames. The script
  // inserts the 96 and then the 32 controllers once more, which gives the 128 events expected
  // below.
  for (std::uint16_t i = 0; i < 32; ++i) {
    input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, i, 0x8000u | i, i, 1.0f));
    input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlController, 32 + i, 0, 7, 0.5f));
    input->Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 64 + i, 0x8000u | i, i, 0.0f));
  }
  // One block runs ahead of the counter, so whatever a first call sets up is not counted. The
  // input's retain count is taken after it as the baseline.
  ASSERT_TRUE(RunBlock(128));
  const unsigned int inputCount = input->GetRetainCount();

  // Failures are only tallied inside the counted span, because a failing gtest assertion would
  // allocate there itself.
  unsigned int failed = 0;
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 10000; ++i)
    if (!RunBlock(128)) ++failed;
  // Stopped before the checks, which are free to allocate.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(output->GetCount(), 128u);
  EXPECT_EQ(access.dropped, 0u);
  // The script's foreach loops take iterators; a count of 0 means each was given back when its
  // loop ended.
  EXPECT_EQ(NodalVM::EventStreamWrapper::Iterator::CountTaken(), 0u);
  EXPECT_EQ(input->GetRetainCount(), inputCount);
}

TEST_F(ProcessorDriver, AllNotesOffAndTheStreamIdFromAScript) {
  Build(
      "Int32 gId = 0;\n"
      "void Block(Nodal::Access a, Nodal::EventStream in, Nodal::EventStream out) {\n"
      "  Nodal::Event e; e.type = Nodal::kEventTypeControlTrigger; e.ivalue = 100; out.Insert(a, e);\n"
      "  e.ivalue = 3; out.Insert(a, e); out.AllNotesOff(a); gId = out.GetID();\n"
      "}\n");
  ASSERT_TRUE(RunBlock(16));
  // Two triggers plus one choke for each note still held. The notes were triggered as 100, then 3,
  // but the chokes come as 3, then 100.
  ASSERT_EQ(output->GetCount(), 4u);
  // The chokes follow the two triggers at the same offset, ascending by note.
  const auto& first = static_cast<const Nodal::ControlEvent&>(output->GetEvent(2));
  const auto& second = static_cast<const Nodal::ControlEvent&>(output->GetEvent(3));
  EXPECT_EQ(first.type, Nodal::kEventTypeControlChoke);
  EXPECT_EQ(first.number, 3);
  EXPECT_EQ(second.type, Nodal::kEventTypeControlChoke);
  EXPECT_EQ(second.number, 100);
  EXPECT_EQ(keys.held[0] | keys.held[1], 0u);
}

}  // namespace

namespace {

TEST(ProcessorData, ScriptsReachTheConnectionsStreamsThroughProcessData) {
  HeldLibrary held;
  ScriptHarness harness;
  NodalVM::Bind(NodalVM::kDomainProcessor, harness.GetEnvironment());
  const Bindings& registry = harness.GetEnvironment();
  const auto streamsType = registry.GetTypes({Key32("Nodal"), Key32("Streams")}, 1);
  ASSERT_FALSE(streamsType.Empty());
  // The AND with both flags is 0 only if neither is set: a script can neither make a Streams
  // object nor assign one, and reaches it through ProcessData.
  EXPECT_EQ(streamsType[0]->flags & (Type::kDefaultCtr | Type::kAssignable), 0);
  const auto referenceType = registry.GetTypes({Key32("Nodal"), Key32("ObjectRef@Streams")}, 1);
  ASSERT_FALSE(referenceType.Empty());
  EXPECT_EQ(referenceType[0]->flags & Type::kAssignable, 0);
  EXPECT_EQ(referenceType[0]->size, 8);

  // Count takes the data as a function argument and reads outputs, the second Print reads inputs
  // of a temporary. Both are 0 because a new ProcessData has no streams.
  harness.Source(L"main.txt",
                 "Int32 Count(Nodal::ProcessData d) { return d.outputs.GetSize(); }\n"
                 "Print(Count(new Nodal::ProcessData)); Print((new Nodal::ProcessData).inputs.GetSize());\n");
  ScriptHarness::ClearLines();
  Vantor::Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(PlexaVM::Testing::BuiltCleanly(harness, L"main.txt"));
  ASSERT_EQ(ScriptHarness::ScriptLines(), (Lines{"[main.txt] 0", "[main.txt] 0"}));
}

}  // namespace

namespace {

TEST(NodalComponent, TheComponentTypeHasItsKeyAsTheMemberId) {
  HeldLibrary held;
  ScriptHarness harness;
  NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
  const Bindings& registry = harness.GetEnvironment();
  const auto types = registry.GetTypes({Key32("Nodal"), Key32("Component")}, 1);
  ASSERT_FALSE(types.Empty());
  const Type& component = *types[0];
  ASSERT_EQ(component.members.GetSize(), 1u);
  EXPECT_EQ(component.members[0].name, Key32("id"));
  EXPECT_EQ(component.members[0].variable.type, registry.GetKey32());
  // Scripts read the member straight from the object's memory at this offset, so it has to be
  // where the C++ class keeps its key.
  EXPECT_EQ(component.members[0].variable.GetOffset(), Nodal::Component::KeyOffset());
  EXPECT_EQ(component.flags & (Type::kNonCircular | Type::kThreadsafe), 0);
}

}  // namespace

namespace {

TEST(NodalTableCopy, ATableCrossesIntoAnotherContextAsAnIndependentCopy) {
  HeldLibrary held;
  ScriptHarness harness;
  NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
  // The script itself does not matter; it is there to give a valid context to copy into.
  harness.Source(L"main.txt", "Print(1);\n");
  Vantor::Reference<Vantor::VM::Context> target = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(target->IsValid());
  const Bindings& registry = harness.GetEnvironment();
  const auto types = registry.GetTypes({Key32("Nodal"), Key32("Table")}, 1);
  ASSERT_FALSE(types.Empty());
  const Type& type = *types[0];

  Vantor::Reference<DSP::Table> source(new (Vantor::Heap{}) DSP::Table);
  source->SetLength(24);
  source->SetValue(6, {0, 0.5f});
  Vantor::Object* copied = type.threadSafeCopy(*target, *source, type);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, source.Get());
  // Handed out uncounted, as every type's copy hook hands its copy: it used
  // to come out counted, so every caller that took a reference leaked it.
  EXPECT_EQ(copied->GetRetainCount(), 0u);
  // Takes the only reference to the copy, so the copy is freed when the test ends.
  Vantor::Reference<DSP::Table> copy(static_cast<DSP::Table*>(copied));
  EXPECT_EQ(copy->GetOwner(), target->GetId());
  EXPECT_EQ(copy->GetLength(), 24);
  // Changes the source after the copy was made: the copy still has 0.5 at 6, so the two share no
  // entries.
  source->SetValue(6, {0, 0.9f});
  ASSERT_NE(copy->Find(6), nullptr);
  EXPECT_EQ(copy->Find(6)->level, 0.5f);
}

}  // namespace

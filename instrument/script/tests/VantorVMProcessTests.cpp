/*
 * Runs blocks of events through an engine whose script component transposes or bypasses them, and
 * compares what is left on the event outputs and at the listener after it. Where a test writes its
 * own program, it names it to the host before it asks the engine for the component; then it sends
 * events to the source, runs a block and flattens the streams into type, offset and note. Output
 * streams and the keyboard state outlive a block, so later expectations build on notes that
 * earlier blocks left held. Other tests check how the processor is found and bound, and that audio
 * blocks neither allocate nor lock.
 */
#include "framework/core/UTF8.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"
#include "instrument/script/tests/VantorVMTesting.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Plexa::Engine::Testing {
namespace {

using Vantor::Testing::AudioThreadCounter;

constexpr unsigned int kTrigger = Nodal::kEventTypeControlTrigger;
constexpr unsigned int kRelease = Nodal::kEventTypeControlRelease;
constexpr unsigned int kChoke = Nodal::kEventTypeControlChoke;
constexpr unsigned int kController = Nodal::kEventTypeControlController;

using Records_ = std::vector<Seen>;

// The shift reaches the processor as a table copied into its context
// (LeakSanitizer watches these tests: a table's copy used to come out
// counted once too often and was never freed).
TEST_F(ScriptNetworkTest, ATransposerMovesEveryNoteByTwelveBlockByBlock) {
  VantorVMImpl& vm = Transposer(12);
  ASSERT_TRUE(vm.GetProcessorContext().IsValid());
  source.Send({Trigger(3, 60), Nodal::ControlEvent::Make(Nodal::kEventTypeControlController, 5, 0, 7, 0.5f)});
  Block();
  // The script adds its shift to every event without looking at the type, so the controller moves
  // too: 60 + 12 = 72 for the note, 7 + 12 = 19 for the controller.
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 3, 72}, {kController, 5, 19}}));
  // The script inserts into outputs[0] alone, so the second output stays empty while processing.
  EXPECT_EQ(Records(engine.Output(1)), Records_{});
  const std::uint16_t id = static_cast<const Nodal::ControlEvent&>(engine.Output(0).GetEvent(0)).id;

  // 60 is released but 64 is not, which leaves 64 + 12 = 76 as the one held note for the keyboard
  // checks at the end.
  source.Send({Release(9, 60), Trigger(20, 64)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kRelease, 9, 72}, {kTrigger, 20, 76}}));
  EXPECT_EQ(static_cast<const Nodal::ControlEvent&>(engine.Output(0).GetEvent(0)).id, id)
      << "the release names the note the processor triggered";

  source.Send({});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), Records_{}) << "the outputs are emptied every block";
  EXPECT_TRUE(vm.GetKeyboardState().IsHeld(76));
  EXPECT_FALSE(vm.GetKeyboardState().IsHeld(72));
}

// A sampler among the module's components used to hear the module's input
// whatever the processor sent: a transposer was not heard.
TEST_F(ScriptNetworkTest, TheComponentsAfterTheProcessorHearWhatItSentInTheSameBlock) {
  VantorVMImpl& vm = Transposer(12);
  // The note ends in the block it starts in, so nothing is held when the bypass below begins and
  // no choke precedes the event it passes on.
  source.Send({Trigger(3, 60), Release(90, 60)});
  Block();
  EXPECT_EQ(Records(engine.Heard()), (Records_{{kTrigger, 3, 72}, {kRelease, 90, 72}}))
      << "the first event output, at the offsets the processor gave";

  vm.Enable(false);
  source.Send({Trigger(8, 40)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 8, 40}}));
  EXPECT_EQ(Records(engine.Heard()), (Records_{{kTrigger, 8, 40}})) << "a bypass: the module's input itself";
}

TEST_F(ScriptNetworkTest, WithoutAnEventOutputTheComponentsAfterTheProcessorHearTheModulesInput) {
  Write("transpose.txt", kTransposer);
  testHost.program = Write("main.txt", Program("transpose.txt", 12));
  // Built without event outputs, this engine keeps null output pins, so Output() must not be
  // called on it and the listener is where to look. It hears 60 rather than 72 although the
  // processor's context is valid.
  ProcessingEngine& mute = rig.network.Add<ProcessingEngine>(&testHost, true, false);
  source.GetOutput().AddDestination(access, *mute.input);
  mute.ForceActive(true);
  VantorVMImpl& vm = mute.Component();
  ASSERT_TRUE(vm.GetProcessorContext().IsValid());
  source.Send({Trigger(5, 60)});
  Block();
  EXPECT_EQ(Records(mute.Heard()), (Records_{{kTrigger, 5, 60}}));
}

TEST_F(ScriptNetworkTest, TheStateObjectReachesThePrepareFunctionAgainAfterEachRefresh) {
  Write("transpose.txt", kTransposer);
  // The shift lives in a global of the program that Up() raises, so the processor learns of it
  // only through OnUpdate() and Prepare(). The first block gives 60 + 5 = 65, the one after Up()
  // 61 + 6 = 67; without a second prepare it would be 66.
  testHost.program = Write("main.txt",
                           "Int32 gShift = 5;\n"
                           "void OnInitalise() { SetProcessor(self, \"transpose.txt\", \"Prepare\", \"Block\"); }\n"
                           "Object OnUpdate() { Nodal::Table t; t.SetLength(gShift); return t; }\n"
                           "void Up() { gShift = gShift + 1; self.Update(); }\n");
  VantorVMImpl& vm = engine.Component();
  source.Send({Trigger(0, 60)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 0, 65}}));
  const Vantor::VM::Detail::ScriptFunction* up = ::PlexaVM::Testing::GlobalFunction(vm.GetContext(), "Up");
  ASSERT_NE(up, nullptr);
  vm.GetContext().DoCall(*up);
  source.Send({Trigger(0, 61)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 0, 67}}))
      << "the refresh ran the update handler and prepare again, and choked nothing over the same inputs";
  // 65 was triggered in the first block and has had no release since; a choke during the refresh
  // would have dropped it.
  EXPECT_TRUE(vm.GetKeyboardState().IsHeld(65));
}

/// The stage and message last published for the source at path in the
/// component's pool; empty when none.
std::string Published(const Vantor::WString& path) {
  Vantor::File::ResourcePool& pool = VantorVMImpl::Bindings::Aquire().GetPool();
  // Query() takes the lock as an argument, and it stays held to the end of the function, so the
  // token and its record are read under it as well.
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  Vantor::File::ResourcePool::Token* token = pool.Query(lock, Vantor::VM::Detail::SourceFileType(), path.GetView());
  if (!token) return {};
  Vantor::Object& record = (*token->object)(Vantor::VM::Detail::TextFile::kGetError, Vantor::Detail::gNullObject);
  // A source that is known but has no error record gives the same empty result as an unknown path.
  if (!record.IsA<Vantor::IDE::ErrorRecord>()) return {};
  const auto& value = static_cast<Vantor::IDE::ErrorRecord&>(record).GetValue();
  // The fields are joined by spaces: 0, "bind" and "void Block(Nodal::Access,Int32) not found"
  // give the string the cases below expect.
  return std::to_string(value.Get<1>()) + " " + value.Get<2>().GetData() + " " + value.Get<3>().GetData();
}

TEST_F(ScriptNetworkTest, TheProcessorIsFoundBesideTheProgramAndItsFunctionsByExactSignature) {
  struct Case {
    const char* what;
    std::string processor;
    bool processes;
    std::string published;
  };
  // Each failing case lacks one of the two functions in its exact form, and the message names that
  // one. Parameter names do not count: "Object s" and "Int32 f" still match, while Float32 in
  // place of Int32 does not.
  const std::vector<Case> cases = {
      {"both", kTransposer, true, ""},
      {"no prepare", "void Block(Nodal::Access a, Int32 frames) {}\n", false,
       "0 bind void Prepare(Nodal::Access,Nodal::ProcessData,Object) not found"},
      {"a prepare of another signature", "void Prepare(Nodal::Access a) {}\nvoid Block(Nodal::Access a, Int32 f) {}\n",
       false, "0 bind void Prepare(Nodal::Access,Nodal::ProcessData,Object) not found"},
      {"no block", "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object s) {}\n", false,
       "0 bind void Block(Nodal::Access,Int32) not found"},
      {"a block of another signature",
       "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object s) {}\nvoid Block(Nodal::Access a, Float32 f) {}\n",
       false, "0 bind void Block(Nodal::Access,Int32) not found"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // A folder for each case gives each processor a path of its own, so Published() cannot return
    // the record of an earlier case.
    const std::string folder = "set" + std::to_string(i) + "/";
    // Beside the program: the processor's path is taken from the program's folder.
    const Vantor::WString processor = Write(folder + "sub/processor.txt", c.processor);
    testHost.program = Write(folder + "main.txt", Program("sub/processor.txt", 12));
    VantorVMImpl& vm = engine.Component(Vantor::Key32(static_cast<std::uint32_t>(i + 1)));
    EXPECT_TRUE(vm.GetProcessorPath() == Vantor::WString(L"sub/processor.txt")) << "kept as the program gave it";
    // Valid in the failing cases too: the file compiles and only a function is missing. The
    // context alone therefore does not tell whether the processor runs; the note below does, 72
    // when processed and 60 when bypassed.
    EXPECT_TRUE(vm.GetProcessorContext().IsValid());
    EXPECT_EQ(Published(processor), c.published);
    source.Send({Trigger(1, 60)});
    Block();
    EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 1, c.processes ? 72u : 60u}}))
        << "processed, or bypassed without both functions";
    // One component at a time writes the outputs.
    vm.Unload();
  }
}

// The processor's path used to follow ".." and links out of the program's
// folder, yet an absolute path inside it was refused, and printed without
// its leading "/".
TEST_F(ScriptNetworkTest, TheProcessorsPathLeadsInsideTheProgramsFolderHoweverItIsWritten) {
  Write("program/processor.txt", kTransposer);
  // Puts a real folder at "sub", which the path "sub/../processor.txt" passes through.
  Write("program/sub/.keep", "");
  const Vantor::WString outside = Write("outside/processor.txt", kTransposer);
  // Both links lie in the program's folder and differ only in their targets, so the cases tell a
  // check of the resolved path from one of the written path.
  std::filesystem::create_symlink(root + "/program/processor.txt", root + "/program/in.txt");
  std::filesystem::create_symlink(root + "/outside/processor.txt", root + "/program/out.txt");
  Vantor::CString absoluteOutside;
  Vantor::EncodeUTF8(outside.GetView(), absoluteOutside);
  struct Case {
    const char* what;
    std::string path;
    bool processes;
  };
  const Case cases[] = {
      {"beside", "processor.txt", true},
      {"dot-dot that stays inside", "sub/../processor.txt", true},
      {"absolute, inside", root + "/program/processor.txt", true},
      {"a link inside", "in.txt", true},
      {"dot-dot out", "../outside/processor.txt", false},
      {"absolute, outside", absoluteOutside.GetData(), false},
      {"a link out", "out.txt", false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    // The refusal message starts with the program's file name, so a name per case, with the lines
    // cleared above, ties the count below to this case.
    testHost.program = Write("program/main" + std::to_string(i) + ".txt", Program(c.path, 12));
    VantorVMImpl& vm = engine.Component(Vantor::Key32(static_cast<std::uint32_t>(i + 1)));
    // A refused path leaves no processor context at all, unlike a processor that compiles but
    // lacks a function.
    EXPECT_EQ(vm.GetProcessorContext().IsValid(), c.processes);
    unsigned int refusals = 0;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::MachineLines())
      refusals += line == "main" + std::to_string(i) + ".txt: path outside the script's folder: " + c.path;
    EXPECT_EQ(refusals, c.processes ? 0u : 1u) << "the path named as the program gave it";
    source.Send({Trigger(1, 60)});
    Block();
    EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 1, c.processes ? 72u : 60u}}));
    vm.Unload();
  }
}

/// A transposer whose prepare function leaves a controller 99 at offset 0 on
/// the first output: what comes before it was there before prepare ran.
constexpr const char* kMarkingTransposer =
    "Nodal::EventStream gIn; Nodal::EventStream gOut;\n"
    "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {\n"
    "  gIn = cast@Nodal::EventStream(d.inputs[0]); gOut = cast@Nodal::EventStream(d.outputs[0]);\n"
    "  Nodal::Event m; m.type = Nodal::kEventTypeControlController; m.ivalue = 99; gOut.Insert(a, m);\n"
    "}\n"
    "void Block(Nodal::Access a, Int32 frames) {\n"
    "  foreach (e : gIn) { e.ivalue = e.ivalue + 12; gOut.Insert(a, e); }\n"
    "}\n";

TEST_F(ScriptNetworkTest, AHeldNoteIsChokedOnEveryEventOutputWhenTheInputsChangeBeforePrepareRuns) {
  Write("transpose.txt", kMarkingTransposer);
  testHost.program = Write("main.txt", Program("transpose.txt", 0));
  VantorVMImpl& vm = engine.Component();
  source.Send({Trigger(4, 60)});
  Block();
  // Prepare's marker precedes the note, which is why the trigger's id is read from index 1 below.
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kController, 0, 99}, {kTrigger, 4, 72}}));
  const std::uint16_t id = static_cast<const Nodal::ControlEvent&>(engine.Output(0).GetEvent(1)).id;
  source.Send({});

  // A refresh over the same inputs starts over without a choke.
  vm.Enable(true);
  Block();
  // The marker shows that prepare ran again, and the missing choke that the held 72 was left
  // alone.
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kController, 0, 99}}));
  EXPECT_TRUE(vm.GetKeyboardState().IsHeld(72));

  // A second source on the same pin changes the engine's input, which Enable(true) above did not
  // do.
  EventSource& other = rig.network.Add<EventSource>();
  other.GetOutput().AddDestination(access, *engine.input);
  other.Send({Release(2, 60)});
  // Taken after the refresh without a choke, so the growth checked at the end belongs to the block
  // that chokes.
  const std::uint32_t changes = vm.GetKeyboardState().changes;
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kChoke, 0, 72}, {kController, 0, 99}}))
      << "the choke comes first; the release finds no held note and writes nothing";
  // The script never writes to this output, so the choke here comes from the component itself.
  EXPECT_EQ(Records(engine.Output(1)), (Records_{{kChoke, 0, 72}}));
  for (unsigned int output : {0u, 1u}) {
    const auto& choke = static_cast<const Nodal::ControlEvent&>(engine.Output(output).GetEvent(0));
    EXPECT_EQ(choke.length, 12u);
    EXPECT_EQ(choke.id, id) << "the id the note was triggered with";
    EXPECT_EQ(choke.value, 0.0f);
  }
  EXPECT_FALSE(vm.GetKeyboardState().IsHeld(72));
  EXPECT_GT(vm.GetKeyboardState().changes, changes);
}

TEST_F(ScriptNetworkTest, BypassChokesOnceThenPassesTheFirstInputToTheFirstOutputOnly) {
  VantorVMImpl& vm = Transposer(12);
  // 72 starts before 62 (offsets 4 and 6), so chokes in ascending note order cannot be mistaken
  // for chokes in the order of triggering.
  source.Send({Trigger(4, 60), Trigger(6, 50)});
  Block();
  ASSERT_EQ(Records(engine.Output(0)).size(), 2u);

  vm.Enable(false);
  source.Send({Trigger(8, 40)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kChoke, 0, 62}, {kChoke, 0, 72}, {kTrigger, 8, 40}}))
      << "chokes in ascending note order, then the input unchanged";
  EXPECT_EQ(Records(engine.Output(1)), (Records_{{kChoke, 0, 62}, {kChoke, 0, 72}}));
  // 40 is not held either, though its trigger has just passed through: a bypass hands events on
  // without entering them in the keyboard state.
  EXPECT_EQ(vm.GetKeyboardState().held[0] | vm.GetKeyboardState().held[1], 0u);

  source.Send({Release(1, 40)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kRelease, 1, 40}}));
  EXPECT_EQ(Records(engine.Output(1)), (Records_{{kChoke, 0, 62}, {kChoke, 0, 72}}))
      << "a steady bypass block leaves the other outputs alone";

  // Nothing is held, so the return to processing brings no choke. The old chokes on the second
  // output vanish because processing empties the outputs first.
  vm.Enable(true);
  source.Send({Trigger(0, 1)});
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kTrigger, 0, 13}})) << "enabled, it processes again";
  EXPECT_EQ(Records(engine.Output(1)), Records_{});
}

TEST_F(ScriptNetworkTest, WithoutAnEventInputABypassEmptiesEveryEventOutputEachBlock) {
  ProcessingEngine& bare = rig.network.Add<ProcessingEngine>(&testHost, false);
  bare.ForceActive(true);
  VantorVMImpl& vm = bare.Component();
  vm.Enable(false);
  // Without an input no event can trigger a note, so one is held by hand to give the bypass
  // something to choke.
  vm.GetKeyboardState().Hold(60, 9);
  Block();
  EXPECT_EQ(Records(bare.Output(0)), (Records_{{kChoke, 0, 60}}));
  EXPECT_EQ(Records(bare.Output(1)), (Records_{{kChoke, 0, 60}}));
  // There is no input to copy over the first output, so without the emptying the chokes would be
  // heard again in this block.
  Block();
  EXPECT_EQ(Records(bare.Output(0)), Records_{});
  EXPECT_EQ(Records(bare.Output(1)), Records_{});
}

TEST_F(ScriptNetworkTest, WithAnEventInputOfItsOwnABypassPassesItAndLeavesTheOtherOutput) {
  VantorVMImpl& vm = Transposer(12);
  source.Send({Trigger(4, 60)});
  Block();
  vm.Enable(false);
  // The pin keeps a stream of its own, empty: still an event input.
  engine.input->RemoveSource(access);
  Block();
  EXPECT_EQ(Records(engine.Output(0)), (Records_{{kChoke, 0, 72}}));
  EXPECT_EQ(Records(engine.Output(1)), (Records_{{kChoke, 0, 72}}));
  // The empty input replaces the choke on the first output, while the second keeps it from the
  // block before. An engine with no event input would have emptied both.
  Block();
  EXPECT_EQ(Records(engine.Output(0)), Records_{});
  EXPECT_EQ(Records(engine.Output(1)), (Records_{{kChoke, 0, 72}}));
}

/// 16 notes triggered and released each block: 32 events.
std::vector<Nodal::ControlEvent> ThirtyTwoEvents() {
  std::vector<Nodal::ControlEvent> events;
  for (std::uint16_t i = 0; i < 16; ++i) {
    // The releases fall at offsets 64 to 79, inside the 128 frames of a block, so no note is held
    // at its end. The switch to bypass then adds no choke, and the output stays at 32 events.
    events.push_back(Trigger(i, 40 + i));
    events.push_back(Release(64 + i, 40 + i));
  }
  return events;
}

TEST_F(ScriptNetworkTest, TenThousandBlocksOfProcessingAndOfBypassNeitherAllocateNorLock) {
  VantorVMImpl& vm = Transposer(12);
  source.Send(ThirtyTwoEvents());
  for (bool processing : {true, false}) {
    SCOPED_TRACE(processing ? "processing" : "bypass");
    vm.Enable(processing);
    // The first block after the refresh: the processor's globals take their streams.
    Block();
    AudioThreadCounter counter;
    // Calls ProcessNetwork() directly, since a Refresh() in the loop would be counted too. The
    // counter stops before the records are copied into vectors, which allocate.
    for (int i = 0; i < 10000; ++i) ProcessNetwork(*rig.network.network, 128);
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
    EXPECT_EQ(counter.GetMutexLocks(), 0u);
    const std::vector<Seen> out = Records(engine.Output(0));
    ASSERT_EQ(out.size(), 32u);
    // The first note is 40: 40 + 12 = 52 when processed, 40 when bypassed.
    EXPECT_EQ(out.front(), (Seen{kTrigger, 0, processing ? 52u : 40u}));
    EXPECT_EQ(Records(engine.Heard()), out) << "handed on to the component after it";
  }
}

TEST_F(ScriptNetworkTest, ARefreshAfterTheFirstRestartsWithoutAHeapCall) {
  VantorVMImpl& vm = Transposer(12);
  source.Send(ThirtyTwoEvents());
  Block();
  // Prepare again over the same streams: the processor's first block, counted.
  vm.Enable(true);
  // Refreshed before the counter starts, so only the audio block is held to the limit, with its
  // prepare and restart. The earlier Block() is needed because the claim covers refreshes after
  // the first.
  rig.network.network->Refresh();
  AudioThreadCounter counter;
  ProcessNetwork(*rig.network.network, 128);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(Records(engine.Output(0)).size(), 32u);
}

}  // namespace
}  // namespace Plexa::Engine::Testing

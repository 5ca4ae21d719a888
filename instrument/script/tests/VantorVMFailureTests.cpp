#include "framework/script/Budget.h"
#include "framework/script/Library.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"
#include "instrument/script/tests/VantorVMTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// What the script component does when a script fails: a processor's block
// (its budget spent, a stack overflow) is bypassed from that block on and
// reported once by the main thread; a handler over its budget is stopped and
// its program goes, its path kept.

namespace Plexa::Engine::Testing {
namespace {

using Vantor::Testing::AudioThreadCounter;
using Records_ = std::vector<Seen>;

/// The number messages give a source's first line.
constexpr unsigned int kFirstLine = 1;

/// ":N:", the place of a message at the line of index line (a column may follow).
std::string At(unsigned int line) { return ":" + std::to_string(kFirstLine + line) + ":"; }

/// The VM lines that hold text.
std::vector<std::string> Said(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : Vantor::VM::Testing::ScriptHarness::MachineLines())
    if (line.find(text) != std::string::npos) found.push_back(line);
  return found;
}

/// The N of the first "stopped after N ms" line, or -1.
long StoppedAfter() {
  const std::vector<std::string> lines = Said(": runtime: stopped after ");
  if (lines.empty()) return -1;
  const std::string& line = lines.front();
  return std::stol(line.substr(line.find("stopped after ") + 14));
}

/// The prepare of the processors below: the first input and output; gOn
/// is 0 in the first block and 1 from the second on.
constexpr const char* kStreams =
    "Nodal::EventStream gIn; Nodal::EventStream gOut; Int32 gOn = 0; Int32 gBlocks = 0;\n"
    "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {\n"
    "  gIn = cast@Nodal::EventStream(d.inputs[0]); gOut = cast@Nodal::EventStream(d.outputs[0]);\n"
    "}\n";

class ScriptFailureTest : public ScriptNetworkTest {
 protected:
  /// The component with the program of Program() and processor as its processor.
  VantorVMImpl& WithProcessor(const std::string& processor) {
    Write("processor.txt", processor);
    testHost.program = Write("main.txt", Program("processor.txt", 0));
    return engine.Component();
  }
};

TEST_F(ScriptFailureTest, AFailingBlockIsBypassedFromThatBlockWithoutAHeapCallAndReportedOnce) {
  struct Case {
    const char* name;
    const char* block;
    unsigned int line;
    const char* said;
  };
  // The prepare's four lines first.
  const Case cases[] = {
      {"an endless loop",
       "void Block(Nodal::Access a, Int32 frames) {\n  while (gOn > 0) { gOn = 1; }\n  gOn = 1;\n}\n", 5,
       "runtime: stopped after "},
      {"a stack overflow",
       "Int32 Deep(Int32 n) { return Deep(n + 1); }\n"
       "void Block(Nodal::Access a, Int32 frames) { if (gOn > 0) Deep(0); gOn = 1; }\n",
       4, "runtime: stack overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VantorVMImpl& vm = WithProcessor(std::string(kStreams) + c.block);
    ASSERT_TRUE(vm.GetProcessorContext().IsValid());
    // The first block prepares and runs; the second fails.
    Block();
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    source.Send({Trigger(3, 60)});
    rig.network.network->Refresh();
    AudioThreadCounter counter;
    ProcessNetwork(*rig.network.network, 128);
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetMutexLocks(), 0u);
    EXPECT_EQ(Records(engine.Heard()), (Records_{{Nodal::kEventTypeControlTrigger, 3, 60}}))
        << "Kerf's own notes in the block that failed";
    EXPECT_TRUE(Said("runtime").empty()) << "the audio thread says nothing";

    vm.CheckFailures();
    const std::vector<std::string> said = Said(c.said);
    ASSERT_EQ(said.size(), 1u) << "the main thread reports it";
    EXPECT_NE(said[0].find("processor.txt" + At(c.line)), std::string::npos) << said[0];
    vm.CheckFailures();
    Block();
    vm.CheckFailures();
    EXPECT_EQ(Said("runtime").size(), 1u) << "once";
    EXPECT_EQ(Records(engine.Heard()), (Records_{{Nodal::kEventTypeControlTrigger, 3, 60}})) << "and after it";
    // The next program starts afresh.
    testHost.program = Vantor::WString();
    engine.DisableComponent2(Vantor::Key32("Plexa::VantorVM"), Vantor::Key32("VM"));
    Block();
  }
}

TEST_F(ScriptFailureTest, ABlockRunsWithinHalfItsLength) {
  VantorVMImpl& vm = WithProcessor(std::string(kStreams) +
                                   "void Block(Nodal::Access a, Int32 frames) {\n  while (gOn >= 0) { gOn = 1; }\n}\n");
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  Block(4410);
  vm.CheckFailures();
  // 4410 frames at 44.1 kHz: 100 ms, half of it the budget.
  EXPECT_GE(StoppedAfter(), 50);
}

TEST_F(ScriptFailureTest, AHandlerOverItsBudgetIsStoppedAndItsProgramGoesItsPathKept) {
  struct Case {
    const char* name;
    std::string program;
    unsigned int line;
    double budget;
  };
  const std::string loop = "  while (gOn >= 0) { gOn = 1; }\n";
  const std::string processor = "  SetProcessor(self, \"processor.txt\", \"Prepare\", \"Block\");\n";
  const Case cases[] = {
      {"the global code", "Int32 gOn = 1;\nvoid Spin() {\n" + loop + "}\nSpin();\nvoid OnInitalise() {\n" + processor +
                              "}\n",
       2, Vantor::VM::kMainThreadBudgets.firstRun},
      {"OnInitalise", "Int32 gOn = 1;\nvoid OnInitalise() {\n" + processor + loop + "}\n", 3,
       Vantor::VM::kMainThreadBudgets.call},
      {"OnUpdate",
       "Int32 gOn = 1;\nvoid OnInitalise() {\n" + processor + "}\nObject OnUpdate() {\n" + loop +
           "  Nodal::Table t; return t;\n}\n",
       5, Vantor::VM::kMainThreadBudgets.call},
  };
  Write("processor.txt", std::string(kStreams) + "void Block(Nodal::Access a, Int32 frames) {}\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    testHost.program = Write("main.txt", c.program);
    VantorVMImpl& vm = engine.Component();
    source.Send({Trigger(3, 60)});
    Block();
    vm.CheckFailures();
    const std::vector<std::string> said = Said(": runtime: stopped after ");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("main.txt" + At(c.line)), std::string::npos) << said[0];
    EXPECT_GE(StoppedAfter(), static_cast<long>(c.budget));
    EXPECT_TRUE(Said("OnInitalise() not found").empty());
    EXPECT_FALSE(vm.GetContext().IsValid());
    EXPECT_FALSE(vm.GetProcessorContext().IsValid()) << "its processor went with it";
    EXPECT_TRUE(vm.GetProgramPath() == Path("main.txt")) << "kept for a reload";
    Block();
    EXPECT_EQ(Records(engine.Heard()), (Records_{{Nodal::kEventTypeControlTrigger, 3, 60}})) << "Kerf's own notes";
    testHost.program = Vantor::WString();
    engine.DisableComponent2(Vantor::Key32("Plexa::VantorVM"), Vantor::Key32("VM"));
    Block();
  }
}

// Every compile failure used to be followed by "main.txt:0: bind: void
// OnInitalise() not found", which the IDE's client held back only when the
// IDE was on.
TEST_F(ScriptFailureTest, AProgramThatDoesNotBuildOrRunIsNotAlsoSaidToLackOnInitalise) {
  const std::pair<const char*, std::string> cases[] = {
      {"does not compile", "Int32 x = ;\n"},
      {"its global code aborts", "Int32 Deep(Int32 n) { return Deep(n + 1); }\nDeep(0);\n"},
  };
  for (const auto& [name, program] : cases) {
    SCOPED_TRACE(name);
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    testHost.program = Write(std::string(name).substr(0, 3) + ".txt", program);
    VantorVMImpl& vm = engine.Component();
    EXPECT_EQ(&vm.GetProgramClient(), Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance);
    EXPECT_FALSE(Said(".txt:").empty()) << "the error itself";
    EXPECT_TRUE(Said("bind").empty());
    testHost.program = Vantor::WString();
    engine.DisableComponent2(Vantor::Key32("Plexa::VantorVM"), Vantor::Key32("VM"));
  }
}

}  // namespace
}  // namespace Plexa::Engine::Testing

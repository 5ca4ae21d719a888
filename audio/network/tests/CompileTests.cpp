/*
 * Builds small graphs of test modules, refreshes the network and checks the processor that
 * results: which modules got a record, in what order they run, which streams they were handed and
 * when an old processor is freed. A typical test makes modules, connects pins, forces a root
 * active and refreshes, then reads the run order, the depths and the flags logged in connects.
 * Modules are compiled when a force-active module can be reached from them, so a graph without one
 * gives an empty processor. Tests about a second refresh clear the connects log in between, so
 * that it shows only the later pass.
 */
#include "audio/network/NetworkPrivate.h"
#include "audio/network/tests/NetworkFixture.h"
#include "framework/system/linux/App.h"

#include <algorithm>
#include <optional>

namespace Nodal::Testing {
namespace {

using ProcessorImpl = Network::Private::ProcessorImpl;

class CompileTest : public NetworkTest {
 protected:
  // The cast is unchecked, so Current() has to return a ProcessorImpl.
  ProcessorImpl& CurrentImpl() { return static_cast<ProcessorImpl&>(Current()); }

  /// A chain source -> middle -> root with the root force active.
  std::vector<TestModule*> Chain(unsigned int length) {
    // The length must be at least 1, since back() on an empty vector is undefined. Module i gets
    // id i, so a run order reads as positions in the chain.
    std::vector<TestModule*> chain;
    for (unsigned int i = 0; i < length; ++i) chain.push_back(&Make(static_cast<int>(i)));
    // Comparing i + 1 with length avoids an unsigned wrap: length 3 connects 0 to 1 and 1 to 2,
    // length 1 connects nothing.
    for (unsigned int i = 0; i + 1 < length; ++i) Connect(*chain[i], *chain[i + 1]);
    chain.back()->ForceActive(true);
    return chain;
  }

  // Drops the flags logged so far, so that a following expectation on connects sees only later
  // refreshes.
  void ClearConnects() {
    for (auto& module : modules) module->connects.clear();
  }
};

// A connection alone does not get a module compiled: a feeds another module, but neither leads to
// a force-active one, so a keeps depth -1 and is handed no streams.
TEST_F(CompileTest, NetworkWithoutForceActiveModulesCompilesNoRecords) {
  EXPECT_EQ(CurrentImpl().GetCount(), 0u) << "the first processor";
  TestModule& a = Make(1);
  Connect(a, Make(2));
  network->Refresh();
  EXPECT_EQ(CurrentImpl().GetCount(), 0u);
  EXPECT_TRUE(a.connects.empty());
  EXPECT_TRUE(RunOrder().empty());
  EXPECT_EQ(a.GetDepth(), -1);
}

TEST_F(CompileTest, UpstreamModulesRunFirst) {
  const std::vector<TestModule*> chain = Chain(4);
  network->Refresh();
  EXPECT_EQ(RunOrder(), (std::vector<int>{0, 1, 2, 3}));
  // Depth is the distance to the root, here 3, 2, 1, 0 along the chain. Running larger depths
  // first puts a source before its readers.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(chain[i]->GetDepth(), 3 - static_cast<int>(i));
}

TEST_F(CompileTest, EqualDepthsRunInTheOrderParseReachedThem) {
  TestModule& root = Make(0);
  TestModule& first = Make(1);
  TestModule& second = Make(2);
  TestModule& otherRoot = Make(3);
  root.ForceActive(true);
  otherRoot.ForceActive(true);
  Connect(second, root);
  Connect(first, root);
  // Second was connected before first; moving first's destination to index 0 makes the parse reach
  // first earlier. The run order then starts 1, 2 although the connections were made the other way
  // round.
  first.GetOutputs().GetLast()->GetDestinations()[0]->SetIndex(root.Edit(), 0);
  network->Refresh();
  EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2, 0, 3}));
}

TEST_F(CompileTest, ModuleFeedingTwoRootsTakesTheLargerDepthAndRunsBeforeBoth) {
  TestModule& shared = Make(1);
  TestModule& near = Make(2);
  TestModule& middle = Make(3);
  TestModule& far = Make(4);
  near.ForceActive(true);
  far.ForceActive(true);
  Pin& output = shared.AddOutput<EventStream>();
  Pin& nearInput = near.AddInput<EventStream>();
  Pin& middleInput = middle.AddInput<EventStream>();
  output.AddDestination(shared.Edit(), nearInput);
  output.AddDestination(shared.Edit(), middleInput);
  Connect(middle, far);
  network->Refresh();
  // Through near the module is 1 step from a root, through middle and far it is 2. The larger
  // value has to win, or shared could run beside middle instead of before it.
  EXPECT_EQ(shared.GetDepth(), 2);
  EXPECT_EQ(RunOrder(), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(&nearInput.GetEffectiveStream(), &middleInput.GetEffectiveStream());
}

TEST_F(CompileTest, CycleEndsAndEveryModuleOfItRunsOnce) {
  TestModule& root = Make(0);
  TestModule& a = Make(1);
  TestModule& b = Make(2);
  root.ForceActive(true);
  Connect(a, root);
  Connect(a, b);
  Connect(b, a);
  network->Refresh();
  // In the loop of a and b the depth keeps climbing until it passes kMaxDepth, which ends the
  // parse. Which of the two gets there is left open, hence the maximum.
  EXPECT_GT(std::max(a.GetDepth(), b.GetDepth()), Network::Private::kMaxDepth);
  std::vector<int> order = RunOrder();
  ASSERT_EQ(order.size(), 3u);
  // Only the root's place is fixed; the order within the cycle is not part of the test, so the ids
  // are sorted before they are compared.
  EXPECT_EQ(order.back(), 0);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(CompileTest, OnlyModulesWhoseStreamsOrMarksChangedAreReconnected) {
  const std::vector<TestModule*> chain = Chain(3);
  network->Refresh();
  for (TestModule* module : chain) EXPECT_EQ(module->connects, (std::vector<std::uint8_t>{1}));
  ClearConnects();

  // Updating one input pin marks the middle module alone. Its neighbours share streams with it,
  // but these stay the same, so they are not connected again.
  chain[1]->GetInputs().GetLast()->Update();
  network->Refresh();
  EXPECT_TRUE(chain[0]->connects.empty());
  EXPECT_EQ(chain[1]->connects, (std::vector<std::uint8_t>{1}));
  EXPECT_TRUE(chain[2]->connects.empty());
  EXPECT_EQ(RunOrder(), (std::vector<int>{0, 1, 2})) << "unchanged modules keep their block functions";
}

TEST_F(CompileTest, RecordsHoldTheStreamsInPinOrderAndTheConnectionHash) {
  TestModule& a = Make(1);
  TestModule& b = Make(2);
  TestModule& reader = Make(3);
  reader.ForceActive(true);
  Connect<StereoStream>(a, reader);
  Connect(b, reader);
  // The output is added before the input, yet its stream comes last in the record: inputs are
  // listed ahead of outputs whatever the order they were made in.
  reader.AddOutput<EventStream>();
  reader.AddInput<EventStream>();
  network->Refresh();

  // 8 + 8n + 56 bytes per record: a and b have one stream, the reader four.
  ASSERT_EQ(CurrentImpl().GetCount(), 3u);
  // That is 72 bytes for each source and 96 for the reader, 240 in all.
  EXPECT_EQ(CurrentImpl().GetRecords().GetSize(), (8 + 8 + 56) * 2u + (8 + 32 + 56));
  std::uint64_t hash = 0;
  // The hash depends on the order of the streams: uids 5 and 7 give 5 * 33 + 7 = 172, swapped they
  // give 236. Overflow wraps, as the type is unsigned.
  for (Core::Stream* stream : reader.connectedStreams) hash = hash * 33 + stream->GetUid();
  EXPECT_EQ(reader.GetConnectionHash(), hash);
  ASSERT_EQ(reader.connectedStreams.size(), 4u);
  EXPECT_EQ(reader.connectedStreams[0], &a.GetOutputs().GetLast()->GetStream());
  EXPECT_EQ(reader.connectedStreams[1], &b.GetOutputs().GetLast()->GetStream());
  EXPECT_EQ(reader.connectedStreams[2], network->FindStreamClass(EventStream::kObjectType)->Get<2>().Get())
      << "an unconnected input reads the default stream";
  EXPECT_EQ(reader.connectedStreams[3], &reader.GetOutputs().GetLast()->GetStream()) << "a fresh stream";
}

TEST_F(CompileTest, ModuleWithoutABlockFunctionGetsNoRecordAndHoldsNoStreams) {
  TestModule& quiet = Make(1);
  quiet.ForceActive(true);
  quiet.processes = false;
  Pin& output = quiet.AddOutput<StereoStream>();
  Make(2).ForceActive(true);
  network->Refresh();
  // The module is still connected once, since it has to be asked before it can turn out to have no
  // block function.
  EXPECT_EQ(quiet.connects.size(), 1u);
  EXPECT_EQ(CurrentImpl().GetCount(), 1u);
  // The one record belongs to module 2, which has no pins: 8 + 0 + 56 bytes.
  EXPECT_EQ(CurrentImpl().GetRecords().GetSize(), 8u + 56u);
  EXPECT_EQ(output.GetStream().GetRetainCount(), 1u) << "only the pin holds its fresh stream";
  EXPECT_EQ(RunOrder(), (std::vector<int>{2}));
}

TEST_F(CompileTest, ProcessDataAloneRecompilesWithoutAReparse) {
  const std::vector<TestModule*> chain = Chain(2);
  network->Refresh();
  ClearConnects();
  Vantor::ObjectOf<int> data(7);

  chain[0]->SetProcessData(data);
  // The flags are compared for equality, not masked: a further flag would mean that the graph is
  // parsed again too.
  EXPECT_EQ(network->GetDirtyFlags(), Network::kRecompile);
  EXPECT_EQ(chain[0]->GetDirtyFlags(), Module::kProcessDataChanged);
  network->Refresh();
  EXPECT_EQ(chain[0]->connects, (std::vector<std::uint8_t>{Module::kProcessDataChanged}));
  EXPECT_EQ(chain[0]->offeredData, &data) << "the info offers the new data";
  EXPECT_TRUE(chain[1]->connects.empty());
  EXPECT_EQ(network->GetDirtyFlags(), 0);
  EXPECT_EQ(RunOrder(), (std::vector<int>{0, 1}));
}

TEST_F(CompileTest, NewModulesReceiveEveryVariableInKeyOrder) {
  network->SetVariable(Core::kSampleRate, DSP::Integral32(44100.0f));
  network->SetVariable(Core::kBufferSize, DSP::Integral32(128));
  network->SetVariable(Core::kPPQ, DSP::Integral32(384));
  TestModule& module = Make(1);
  module.ForceActive(true);
  auto& output = module.AddOutput<StereoStream>();
  network->Refresh();
  // The variables were set in the opposite order, so this list shows the sorting by key. Values
  // are compared as raw 32-bit words; 0x472C4400 is the bit pattern of 44100.0f.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {Core::kPPQ.GetValue(), 384}, {Core::kBufferSize.GetValue(), 128}, {Core::kSampleRate.GetValue(), 0x472C4400}};
  EXPECT_EQ(module.variables, expected);
  EXPECT_EQ(output.GetEffectiveStream().GetFrames(), 128u) << "the fresh stream got the variables too";
  EXPECT_EQ(network->GetVariable(Core::kPPQ, DSP::Integral32(0)).GetInt(), 384);
  // A key that was never set yields the fallback passed in.
  EXPECT_EQ(network->GetVariable(Vantor::Key32("Nothing"), DSP::Integral32(5)).GetInt(), 5);
}

TEST_F(CompileTest, SettingAnUnchangedVariableStillForwardsAndReconnectsEverything) {
  const std::vector<TestModule*> chain = Chain(2);
  auto& output = chain[1]->AddOutput<StereoStream>();
  network->SetVariable(Core::kBufferSize, DSP::Integral32(64));
  ClearConnects();
  for (TestModule* module : chain) module->variables.clear();
  // A non-zero sample serves as a trace: it can only read 0 below if the stream was set up again.
  output.GetEffectiveStream().GetChannel(0)[0] = 1.0f;

  network->SetVariable(Core::kBufferSize, DSP::Integral32(64));
  for (TestModule* module : chain) {
    EXPECT_EQ(module->variables.size(), 1u);
    EXPECT_EQ(module->connects, (std::vector<std::uint8_t>{Module::kConnectionChanged}));
  }
  EXPECT_EQ(output.GetEffectiveStream().GetChannel(0)[0], 0.0f) << "the module's own stream was set again";
  const auto& defaultStream =
      static_cast<const StereoStream&>(*network->FindStreamClass(StereoStream::kObjectType)->Get<2>());
  EXPECT_EQ(defaultStream.GetFrames(), 64u);
  EXPECT_EQ(network->GetLockCount(), 0u);
}

TEST_F(CompileTest, SetMainThreadReachesModulesAndTheModulesOfEveryListedProcessor) {
  const std::vector<TestModule*> chain = Chain(2);
  TestModule& idle = Make(9);
  network->Refresh();
  {
    // The audio thread still holds the processor this refresh supersedes.
    const Network::Processors::Retained held(network->GetProcessors());
    // The mark makes the refresh compile a new processor, while held keeps the old one in the
    // list.
    chain[1]->Mark();
    network->Refresh();
    ASSERT_EQ(network->GetProcessors().GetCount(), 2u);
    network->SetMainThread();
  }
  // Two processors list the chain, so its modules get 1 + 2 calls. The idle module is in neither
  // and gets only the call as a module.
  EXPECT_EQ(chain[0]->mainThreadCalls, 3u) << "as a module and once per processor";
  EXPECT_EQ(chain[1]->mainThreadCalls, 3u);
  EXPECT_EQ(idle.mainThreadCalls, 1u);
}

TEST_F(CompileTest, RefreshFreesSupersededProcessorsOnceTheAudioThreadLetsGo) {
  Chain(2);
  network->Refresh();
  std::optional<Network::Processors::Retained> held(std::in_place, network->GetProcessors());
  // The bare pointer is kept for comparing addresses and does not hold the processor.
  Network::Processor* old = &**held;
  modules[0]->Mark();
  network->Refresh();
  EXPECT_EQ(network->GetProcessors().GetCount(), 2u);
  EXPECT_EQ(&network->GetProcessors()[0], old);
  held.reset();
  // Letting go frees nothing by itself; the next refresh takes the old processor off the list,
  // even with no module marked.
  network->Refresh();
  EXPECT_EQ(network->GetProcessors().GetCount(), 1u);
}

TEST_F(CompileTest, RegisteringAClassAgainReplacesItsDefaultStream) {
  Vantor::Reference<Core::Stream> old(network->FindStreamClass(EventStream::kObjectType)->Get<2>());
  // One reference is held by the class entry and one by this test.
  EXPECT_EQ(old->GetRetainCount(), 2u);
  network->RegisterStream<EventStream>();
  EXPECT_EQ(old->GetRetainCount(), 1u);
  EXPECT_NE(network->FindStreamClass(EventStream::kObjectType)->Get<2>().Get(), old.Get());
}

TEST_F(CompileTest, AutoRefreshPublishesOnTheMainTimerTick) {
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  Chain(2);
  network->EnableAutoRefresh(true);
  EXPECT_NE(network->GetDirtyFlags(), 0);
  // Calling the handler directly stands for a timer tick, so the test needs no waiting.
  app.OnTimer();
  EXPECT_EQ(network->GetDirtyFlags(), 0);
  EXPECT_EQ(RunOrder(), (std::vector<int>{0, 1}));

  network->EnableAutoRefresh(false);
  // With auto-refresh off the mark has to outlast the tick.
  modules[0]->Mark();
  app.OnTimer();
  EXPECT_NE(network->GetDirtyFlags(), 0);
  app.Release();
}

}  // namespace
}  // namespace Nodal::Testing

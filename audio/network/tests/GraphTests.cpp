/*
 * Edits small graphs of modules and pins and checks what each edit leaves behind: the links
 * themselves, the dirty flags of modules and network, the network's change count and the reference
 * counts. An edit only marks; Refresh then acts on the marks and calls OnConnect, which the test
 * modules record. Most flag checks therefore build the graph, call Settle, make one edit and look
 * at the flags before the next Refresh. Modules are forced active where a test needs Refresh to
 * reach them.
 */
#include "audio/network/tests/NetworkFixture.h"

#include <stdexcept>

namespace Nodal::Testing {
namespace {

/// A stream class no network here registers.
class UnknownStream final : public Core::Stream {
  VANTOR_OBJECT_CLASS(UnknownStream, Core::Stream, "Nodal::Testing::UnknownStream")
 public:
  void OnSetVariable(Vantor::Key32, DSP::Integral32) override {}
};

class GraphTest : public NetworkTest {
 protected:
  /// Publishes what was marked and clears every module's OnConnect record.
  /// Only modules a force-active one reaches lose their marks.
  void Settle() {
    network->Refresh();
    // Refresh itself calls OnConnect for what the set-up marked, so the records are cleared after
    // it and not before.
    for (auto& module : modules) module->connects.clear();
  }
};

TEST_F(GraphTest, NewPinTakesTheDefaultStreamAndCountsTwoChanges) {
  TestModule& module = Make(1);
  Settle();
  const unsigned int changes = network->GetChangeCount();
  Pin& pin = module.AddInput<StereoStream>();
  EXPECT_EQ(network->GetChangeCount(), changes + 2);
  EXPECT_EQ(module.GetDirtyFlags(), Module::kConnectionChanged);
  EXPECT_EQ(network->GetDirtyFlags(), Network::kReparse);
  // The pin starts on the stream object registered with its class, which the network shares, and
  // not on one of its own.
  EXPECT_EQ(&pin.GetStream(), network->FindStreamClass(StereoStream::kObjectType)->Get<2>().Get());
  EXPECT_TRUE(pin.IsInput());
  EXPECT_EQ(module.GetInputs().GetCount(), 1u);
}

TEST_F(GraphTest, PinOfAnUnregisteredStreamClassIsRefused) {
  TestModule& module = Make(1);
  EXPECT_THROW(module.AddInput<UnknownStream>(), std::invalid_argument);
  // The exception must not leave the refused pin behind in the module's list.
  EXPECT_EQ(module.GetInputs().GetCount(), 0u);
}

TEST_F(GraphTest, PinsOfDifferentStreamClassesDoNotConnect) {
  TestModule& from = Make(1);
  TestModule& to = Make(2);
  Pin& output = from.AddOutput<EventStream>();
  Pin& input = to.AddInput<StereoStream>();
  // Both are forced active so that Settle clears the marks left by adding the pins; otherwise the
  // flags below would not be 0.
  from.ForceActive(true);
  to.ForceActive(true);
  Settle();
  const unsigned int changes = network->GetChangeCount();
  EXPECT_FALSE(output.AddDestination(from.Edit(), input));
  EXPECT_EQ(input.GetSource(), nullptr);
  EXPECT_TRUE(output.GetDestinations().Empty());
  EXPECT_EQ(from.GetDirtyFlags(), 0);
  EXPECT_EQ(to.GetDirtyFlags(), 0);
  EXPECT_EQ(network->GetChangeCount(), changes);
}

TEST_F(GraphTest, DestinationWithAnotherSourceMovesAndMarksAllThree) {
  TestModule& first = Make(1);
  TestModule& second = Make(2);
  TestModule& reader = Make(3);
  Pin& input = Connect(first, reader);
  Pin& secondOutput = second.AddOutput<EventStream>();
  reader.ForceActive(true);
  // second feeds nothing yet, so the force-active reader does not reach it. Without this its marks
  // would outlast Settle and the assertion below would fail.
  second.ForceActive(true);
  Settle();
  ASSERT_EQ(first.GetDirtyFlags() | second.GetDirtyFlags() | reader.GetDirtyFlags(), 0);

  // An input has one source at most, so adding it here takes it away from first without a separate
  // disconnect.
  ASSERT_TRUE(secondOutput.AddDestination(second.Edit(), input));
  EXPECT_EQ(input.GetSource(), &secondOutput);
  EXPECT_TRUE(first.GetOutputs().GetLast()->GetDestinations().Empty());
  EXPECT_EQ(secondOutput.GetDestinations().GetSize(), 1u);
  for (TestModule* module : {&first, &second, &reader}) EXPECT_EQ(module->GetDirtyFlags(), Module::kConnectionChanged);
}

TEST_F(GraphTest, AddingTheSameDestinationTwiceLeavesOneEntryAndStillReconnects) {
  TestModule& from = Make(1);
  TestModule& to = Make(2);
  to.ForceActive(true);
  Pin& input = Connect(from, to);
  Pin& output = *from.GetOutputs().GetLast();
  Settle();

  // The call reports success although the list of destinations stays as it was.
  ASSERT_TRUE(output.AddDestination(from.Edit(), input));
  EXPECT_EQ(output.GetDestinations().GetSize(), 1u);
  EXPECT_EQ(output.GetDestinations()[0], &input);
  network->Refresh();
  // No stream changed, but the marks re-connect both.
  EXPECT_EQ(from.connects, (std::vector<std::uint8_t>{Module::kConnectionChanged}));
  EXPECT_EQ(to.connects, (std::vector<std::uint8_t>{Module::kConnectionChanged}));
}

TEST_F(GraphTest, ForcingActiveTwiceListsTheModuleOnce) {
  TestModule& module = Make(1);
  module.ForceActive(true);
  module.ForceActive(true);
  EXPECT_EQ(network->GetForceActive().GetSize(), 1u);
  Settle();
  module.ForceActive(true);
  EXPECT_EQ(module.GetDirtyFlags(), 0) << "no change, no mark";
  module.ForceActive(false);
  EXPECT_TRUE(network->GetForceActive().Empty());
  // Ending the forced activity resets the hash at once, with no Refresh in between.
  EXPECT_EQ(module.GetConnectionHash(), 0u);
}

TEST_F(GraphTest, ReconnectMarksTheNetworkAndReconnectsEveryReaderOfTheStream) {
  TestModule& source = Make(1);
  TestModule& reader = Make(2);
  TestModule& other = Make(3);
  reader.ForceActive(true);
  other.ForceActive(true);
  Connect(source, reader);
  Settle();
  Core::Stream& stream = source.GetOutputs().GetLast()->GetEffectiveStream();
  const unsigned int uid = stream.GetUid();

  stream.Reconnect(source.Edit());
  EXPECT_NE(stream.GetUid(), uid);
  EXPECT_EQ(network->GetDirtyFlags(), Network::kReparse);
  // The new uid marks the network but no module, so the Refresh below has to find for itself that
  // source and reader use the stream and that other does not.
  for (TestModule* module : {&source, &reader, &other}) EXPECT_EQ(module->GetDirtyFlags(), 0);
  network->Refresh();
  EXPECT_EQ(source.connects, (std::vector<std::uint8_t>{Module::kConnectionChanged}));
  EXPECT_EQ(reader.connects, (std::vector<std::uint8_t>{Module::kConnectionChanged}));
  EXPECT_TRUE(other.connects.empty());
}

TEST_F(GraphTest, SetIndexReordersTheStreamsAModuleSees) {
  TestModule& a = Make(1);
  TestModule& b = Make(2);
  TestModule& reader = Make(3);
  reader.ForceActive(true);
  Pin& fromA = Connect(a, reader);
  Connect(b, reader);
  network->Refresh();
  Core::Stream* streamA = &fromA.GetEffectiveStream();
  Core::Stream* streamB = &reader.GetInputs().GetFirst()->GetEffectiveStream();
  ASSERT_EQ(reader.connectedStreams, (std::vector<Core::Stream*>{streamA, streamB}));

  // The index gives an order and not a position: 5 is beyond the two inputs and simply puts A's
  // stream after B's.
  fromA.SetIndex(reader.Edit(), 5);
  EXPECT_EQ(reader.GetDirtyFlags(), Module::kConnectionChanged);
  network->Refresh();
  EXPECT_EQ(reader.connectedStreams, (std::vector<Core::Stream*>{streamB, streamA}));
}

TEST_F(GraphTest, DetachDisconnectsLeavesTheParentAndTheForceActiveList) {
  TestModule& parent = Make(1);
  TestModule& child = Make(2);
  TestModule& reader = Make(3);
  child.Attach(parent.Edit());
  EXPECT_EQ(child.GetList(), &parent);
  EXPECT_EQ(child.GetRetainCount(), 2u);
  child.ForceActive(true);
  Pin& input = Connect(child, reader);
  // A second connection in the other direction, so that Detach has to undo an input of child as
  // well as an output.
  Pin& childInput = Connect(reader, child);

  child.Detach(child.Edit());
  EXPECT_EQ(child.GetList(), nullptr);
  // The parent's reference is gone; the fixture's own keeps child alive for these checks.
  EXPECT_EQ(child.GetRetainCount(), 1u);
  EXPECT_FALSE(child.IsForceActive());
  EXPECT_TRUE(network->GetForceActive().Empty());
  EXPECT_EQ(input.GetSource(), nullptr);
  EXPECT_EQ(childInput.GetSource(), nullptr);
  EXPECT_TRUE(reader.GetOutputs().GetLast()->GetDestinations().Empty());
}

TEST_F(GraphTest, DyingModuleLeavesItsPeersUnconnectedAndMarked) {
  TestModule& reader = Make(1);
  Pin& input = Connect(Make(2), reader);
  TestModule& source = *modules.back();
  // No block function, so no compiled record holds it.
  source.processes = false;
  source.ForceActive(true);
  Settle();
  const unsigned int changes = network->GetChangeCount();
  // Destroys the module, so source dangles from here on and only its peer and the network may be
  // looked at.
  modules.pop_back();
  EXPECT_EQ(input.GetSource(), nullptr);
  EXPECT_EQ(reader.GetDirtyFlags(), Module::kConnectionChanged);
  EXPECT_TRUE(network->GetForceActive().Empty());
  EXPECT_GT(network->GetChangeCount(), changes);
}

TEST_F(GraphTest, DestroyingAParentReleasesTheChildrenNobodyElseHolds) {
  TestModule& parent = Make(1);
  Vantor::Reference<TestModule, false> kept(&Make(2));
  kept->Attach(parent.Edit());
  // Not put into modules, so once attached it is held by the parent alone and dies with it.
  auto* loose = new (Vantor::Heap{}) TestModule(*network, 3, &log);
  loose->Attach(parent.Edit());
  Connect(*kept, *loose);
  modules.clear();
  EXPECT_EQ(kept->GetList(), nullptr);
  // Of three references, the fixture's and the parent's are gone, and the one in kept is left.
  EXPECT_EQ(kept->GetRetainCount(), 1u);
  EXPECT_TRUE(kept->GetOutputs().GetLast()->GetDestinations().Empty()) << "the loose child died";
}

TEST_F(GraphTest, ClearingAModulesPinsDisconnectsEveryOneAndMarksTheModule) {
  TestModule& source = Make(1);
  TestModule& middle = Make(2);
  TestModule& sink = Make(3);
  Connect(source, middle);
  Connect<StereoStream>(source, middle);
  Connect(middle, sink);
  sink.ForceActive(true);
  Settle();
  ClearInputs(middle.Edit());
  EXPECT_TRUE(middle.GetInputs().IsEmpty());
  // source keeps both of its output pins, now without destinations: clearing removes the pins of
  // middle alone.
  for (const Pin& output : source.GetOutputs()) EXPECT_TRUE(output.GetDestinations().Empty());
  EXPECT_EQ(middle.GetDirtyFlags() & Module::kConnectionChanged, Module::kConnectionChanged);
  EXPECT_EQ(middle.GetOutputs().GetCount(), 1u);
  ClearOutputs(middle.Edit());
  EXPECT_TRUE(middle.GetOutputs().IsEmpty());
  EXPECT_EQ(sink.GetInputs().GetFirst()->GetSource(), nullptr);
}

}  // namespace
}  // namespace Nodal::Testing

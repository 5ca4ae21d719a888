/*
 * Tests how an assignment manager ties MIDI controllers (set type 0) and host automation slots
 * (type 1) to parameters. Assign and Unassign take effect at the next Tick, whereas decoding a set
 * and resetting the instance settings show at once. A block applies incoming events to the
 * assigned parameters and sends back control changes for controller-assigned parameters that
 * moved, after whatever the host output already wrote. The fixture's real parameters span -24 to
 * 24, so a normalised value v stands for 48v - 24 in the expected numbers.
 */
#include "instrument/engine/AssignmentManager.h"

#include "audio/network/ParamTransaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/AssignmentSet.h"
#include "instrument/engine/tests/AssignmentTesting.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

using Nodal::Param::Component;

// Builds the string from pointer and size, so the comparison does not rest on a terminator.
std::string Name(AssignmentManager& manager, std::uint8_t slot) {
  Vantor::CString text;
  manager.GetParameterInfo(slot, text);
  return std::string(text.GetData(), text.GetSize());
}

// Gives a set's stored form, which the tests compare byte for byte to show that writing and
// reading agree.
Vantor::Array<unsigned char> Encoded(AssignmentManager& manager, unsigned int type) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  manager.Encode(type, encoder);
  return bytes;
}

// The decoder reads through a view, so bytes must outlive the call; a fresh decoder starts at the
// first byte each time.
void DecodeFrom(AssignmentManager& manager, unsigned int type, const Vantor::Array<unsigned char>& bytes) {
  Vantor::Data::Decoder decoder(bytes.GetView());
  manager.Decode(type, decoder);
}

// Controller value 127 is 127/127 = 1, the top of the range, hence 24. The echo comes from the
// same block that applied the change, and the empty second block shows that a value already sent
// is not sent again.
TEST_F(AssignmentTest, AControllerSetsItsParameterAndTheBlockEchoesItOnce) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(1));
  manager->Assign(Source(1, 74), Address(set, 0));
  Tick();
  EXPECT_EQ(Block({ControlChange(1, 74, 127)}), std::vector<std::uint64_t>{ControlChange(1, 74, 127)});
  EXPECT_EQ(set.GetAllocation().GetValue(0).GetFloat(), 24.0f);
  EXPECT_TRUE(Block({}).empty());
}

// 0.25 gives 48 x 0.25 - 24 = -12 and 0.75 gives 12. SetParameterFromHost reaches the parameter
// without waiting for a block, so the result can be read straight after the call.
TEST_F(AssignmentTest, AHostSlotTakesAndGivesNormalisedValues) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(1));
  manager->Assign(Source::Slot(0), Address(set, 0));
  Tick();
  manager->SetParameterFromHost(0, 0.25f);
  EXPECT_EQ(set.GetAllocation().GetValue(0).GetFloat(), -12.0f);
  EXPECT_EQ(manager->GetParameterValue(0), 0.25f);
  EXPECT_EQ(Name(*manager, 0), "P0");
  // A parameter event of the block does the same.
  Block({EventBuffer::MakeParameterEvent(0, 0, 0.75f)});
  EXPECT_EQ(set.GetAllocation().GetValue(0).GetFloat(), 12.0f);
}

// The placeholder name pads the slot number to three digits. With no parameter behind the slot,
// the manager itself has to hold the value, whether it came by the direct call or by a block's
// event.
TEST_F(AssignmentTest, AnUnassignedSlotIsNamedByItsNumberAndKeepsTheHostsValue) {
  EXPECT_EQ(Name(*manager, 7), "{P007}");
  EXPECT_EQ(Name(*manager, 127), "{P127}");
  EXPECT_EQ(manager->GetParameterValue(7), 0.0f);
  manager->SetParameterFromHost(7, 0.5f);
  Block({EventBuffer::MakeParameterEvent(0, 9, 0.125f)});
  EXPECT_EQ(manager->GetParameterValue(7), 0.5f);
  EXPECT_EQ(manager->GetParameterValue(9), 0.125f);
  // Slots past the count are no slots.
  manager->SetParameterFromHost(200, 0.5f);
  // The fixture creates 128 slots, so a write to 200 is ignored and a read gives 0.
  EXPECT_EQ(manager->GetParameterValue(200), 0.0f);
}

TEST_F(AssignmentTest, SourcesAreValidWithinTheirRanges) {
  struct Case {
    Source source;
    bool valid;
  };
  // The cases sit on both sides of the limits: channel 15 and controller 127 are the last valid
  // ones, as is slot 127 for a manager of 128 slots. The raw values at the end are valid as
  // neither kind of source.
  for (const Case& c : {Case{Source(15, 127), true}, Case{Source(0, 128), false}, Case{Source(16, 0), false},
                        Case{Source::Slot(127), true}, Case{Source::Slot(128), false},
                        Case{Source(0x7F010001u), false}, Case{Source(0x00000002u), false}})
    EXPECT_EQ(manager->IsValid(c.source), c.valid) << std::hex << c.source.value;
}

TEST_F(AssignmentTest, EditsShowAfterTheNextTick) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(3));
  manager->Assign(Source(0, 1), Address(set, 0));
  // The edit is not in the published table yet, so a reader still finds nothing here.
  EXPECT_EQ(manager->GetDestination(0, Source(0, 1)), nullptr);
  const unsigned int reports = host.reports;
  Tick();
  ASSERT_NE(manager->GetDestination(0, Source(0, 1)), nullptr);
  EXPECT_GT(host.reports, reports);
  EXPECT_EQ(manager->GetEditCount(0), 1u);
  EXPECT_EQ(manager->GetSource(0, *Address(set, 0))->value, Source(0, 1).value);

  // A second source of the parameter moves it; a used source takes the new parameter.
  manager->Assign(Source(0, 2), Address(set, 0));
  manager->Assign(Source(0, 3), Address(set, 1));
  manager->Assign(Source(0, 3), Address(set, 2));
  // Three edits leave two entries, since within a set a source drives one parameter and a
  // parameter has one source. Controller 1 loses its entry when controller 2 takes parameter 0,
  // and controller 3 ends on parameter 2, leaving parameter 1 with none.
  Tick();
  EXPECT_EQ(manager->GetDestination(0, Source(0, 1)), nullptr);
  EXPECT_EQ(manager->GetSource(0, *Address(set, 0))->value, Source(0, 2).value);
  EXPECT_EQ(manager->GetSource(0, *Address(set, 1)), nullptr);
  EXPECT_TRUE(*manager->GetDestination(0, Source(0, 3))->Get<2>() == *Address(set, 2));
  EXPECT_EQ(manager->GetAssignments(0).GetSize(), 2u);

  // An invalid source or address changes nothing.
  manager->Assign(Source(16, 1), Address(set, 0));
  manager->Assign(Source(0, 9), Vantor::Reference<ParamAddress>());
  manager->Unassign(Source(0, 100));
  Tick();
  EXPECT_EQ(manager->GetAssignments(0).GetSize(), 2u);
  // One edit from the start and three since; the two refused assignments and the unassignment of
  // an unused source do not count.
  EXPECT_EQ(manager->GetEditCount(0), 4u);
}

// Assigning a parameter does not announce its present value, so the first blocks stay silent until
// SetReal moves it.
TEST_F(AssignmentTest, OnlyLearnedParametersThatMovedAreEchoed) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(2));
  manager->Assign(Source(2, 10), Address(set, 0));
  Tick();
  EXPECT_TRUE(Block({ControlChange(2, 11, 64)}).empty()) << "an unassigned controller";
  EXPECT_EQ(set.GetAllocation().GetValue(0).GetFloat(), 0.0f);
  EXPECT_TRUE(Block({}).empty()) << "nothing moved";
  Nodal::SetReal(set, 0, 12.0f);
  // (12 + 24) / 48 = 0.75, and 0.75 x 127 = 95.25, sent as 95.
  EXPECT_EQ(Block({}), std::vector<std::uint64_t>{ControlChange(2, 10, 95)});
  EXPECT_TRUE(Block({}).empty());
  // A value past the range (nothing clamps a real parameter) sends the end it
  // passed; the low byte of 1.5 x 127 used to go out, a status byte.
  set.GetAllocation().SetValueMT(0, DSP::Integral32(48.0f));
  EXPECT_EQ(Block({}), std::vector<std::uint64_t>{ControlChange(2, 10, 127)});
  // -48 normalises to -0.5, which must go out as 0.
  set.GetAllocation().SetValueMT(0, DSP::Integral32(-48.0f));
  EXPECT_EQ(Block({}), std::vector<std::uint64_t>{ControlChange(2, 10, 0)});
}

TEST_F(AssignmentTest, AFullBlockSendsSixtyFourAndTheRestInTheNext) {
  // The outgoing count used to wrap to 0 after 64, later events overwriting earlier ones.
  Component& set = AddParameters(Engine(), Vantor::Key32("Mixer"), Reals(100));
  // Parameters 0 to 49 go to channel 0 and 50 to 99 to channel 1, each half on controllers 0 to
  // 49, so parameter order differs from the expected sending order.
  for (unsigned int i = 0; i < 100; ++i) manager->Assign(Source(i / 50, i % 50), Address(set, i));
  Tick();
  for (unsigned int i = 0; i < 100; ++i) set.GetAllocation().SetValueMT(i, DSP::Integral32(24.0f));
  // In source order: by controller, then by channel.
  std::vector<std::uint64_t> expected;
  for (unsigned int controller = 0; controller < 50; ++controller)
    for (unsigned int channel = 0; channel < 2; ++channel) expected.push_back(ControlChange(channel, controller, 127));
  const std::vector<std::uint64_t> first = Block({});
  // With two channels per controller, 64 events cover controllers 0 to 31; the remaining 36 cover
  // 32 to 49 and must wait rather than be dropped.
  EXPECT_EQ(first, std::vector<std::uint64_t>(expected.begin(), expected.begin() + 64));
  EXPECT_EQ(Block({}), std::vector<std::uint64_t>(expected.begin() + 64, expected.end()));
  EXPECT_TRUE(Block({}).empty());
}

TEST_F(AssignmentTest, TheFeedbackFollowsWhatTheHostOutputWrote) {
  // Routes the host's incoming events to the host output, so that the output puts notes into the
  // outgoing buffer ahead of the feedback.
  rig->in.GetEventPin(0).AddDestination(rig->access, rig->out.GetEventPin());
  Component& set = AddParameters(Engine(), Vantor::Key32("Mixer"), Reals(10));
  for (unsigned int i = 0; i < 10; ++i) manager->Assign(Source(0, 20 + i), Address(set, i));
  Tick();
  std::vector<std::uint64_t> notes;
  for (unsigned int i = 0; i < 60; ++i)
    notes.push_back(EventBuffer::MakeMidiEvent(i, 0, 0x90, static_cast<unsigned char>(36 + i), 100));
  for (unsigned int i = 0; i < 10; ++i) set.GetAllocation().SetValueMT(i, DSP::Integral32(24.0f));
  const std::vector<std::uint64_t> sent = Block(notes);
  // 60 notes leave room for 4 of the 10 control changes, controllers 20 to 23; the other 6 follow
  // in the next block, from 24 on.
  ASSERT_EQ(sent.size(), 64u);
  for (unsigned int i = 0; i < 60; ++i) EXPECT_EQ(EventBuffer::GetMidiBytes(sent[i]) & 0xFFu, 0x90u) << "the host output's notes first";
  EXPECT_EQ(sent[60], ControlChange(0, 20, 127));
  EXPECT_EQ(sent[63], ControlChange(0, 23, 127));
  const std::vector<std::uint64_t> rest = Block({});
  EXPECT_EQ(rest.size(), 6u);
  EXPECT_EQ(rest.front(), ControlChange(0, 24, 127));
}

TEST_F(AssignmentTest, EditsInTheInterfaceReachTheHostAsGestures) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(2));
  manager->Assign(Source::Slot(5), Address(set, 1));
  Tick();
  std::vector<unsigned int> heard;
  // Packs the notification and the parameter index into one number: 21 is notification 2 for
  // parameter 1. The listener also hears edits of the unassigned parameter, of which the host is
  // told nothing.
  Vantor::SignalListener<Nodal::Param::Notification, Component&, unsigned int> listener(
      *manager, [&heard](Nodal::Param::Notification notification, Component&, unsigned int index) {
        heard.push_back(notification * 10 + index);
      });
  {
    // The inner scope ends this transaction before the next begins, so the two gestures do not
    // overlap. 12 reaches the host as (12 + 24) / 48 = 0.75.
    Component::Transaction edit(set, 1, true);
    edit.SetReal(12.0f, false);
  }
  {
    Component::Transaction edit(set, 0, true);  // not automated
    edit.SetReal(1.0f, false);
  }
  EXPECT_EQ(host.gestures, (std::vector<std::string>{"begin 5", "set 5 0.750000", "end 5"}));
  EXPECT_EQ(heard, (std::vector<unsigned int>{1, 11, 21, 0, 10, 20}));
}

TEST_F(AssignmentTest, TheDefaultMapGivesTheFirstRealParametersTheSlotsInOrder) {
  std::vector<Kind> kinds = Reals(200);
  kinds.insert(kinds.begin() + 10, Kind::kInteger);
  // This insertion counts the one before it, so the integer sits at index 10 and the bool at index
  // 50 of 202 parameters.
  kinds.insert(kinds.begin() + 50, Kind::kBool);
  Component& first = AddParameters(Engine(), Vantor::Key32("A"), {Kind::kBool, Kind::kReal});
  Component& second = AddParameters(Engine(), Vantor::Key32("B"), kinds);
  manager->Reset(1);
  Tick();
  const AssignmentManager::Assignments& slots = manager->GetAssignments(1);
  ASSERT_EQ(slots.GetSize(), 128u);
  EXPECT_TRUE(*slots[0].value.Get<2>() == *Address(first, 1));
  // Slot 0 went to the only real parameter of A, so slots 1 to 10 take indices 0 to 9 of B.
  // Skipping the integer at 10 brings slot and index level, so slot 11 is index 11; skipping the
  // bool at 50 puts the index one ahead, so slot 127 is index 128.
  EXPECT_TRUE(*slots[1].value.Get<2>() == *Address(second, 0));
  EXPECT_TRUE(*slots[11].value.Get<2>() == *Address(second, 11)) << "the integer parameter took no slot";
  EXPECT_TRUE(*slots[127].value.Get<2>() == *Address(second, 128)) << "nor did the bool";
  // Filling in the default map is not counted as an edit.
  EXPECT_EQ(manager->GetEditCount(1), 0u);
}

TEST_F(AssignmentTest, ADecodedSetKeepsItsStoredEditCountAndWritesTheSameBytesAgain) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(3));
  // The set is written by hand: a 16-bit version, an 8-bit set type, a 32-bit edit count and a
  // 16-bit entry count, then the source and address of each entry.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, std::uint16_t{5});
  Vantor::Data::Encode(encoder, std::uint8_t{0});
  Vantor::Data::Encode(encoder, std::uint32_t{10});
  Vantor::Data::Encode(encoder, std::uint16_t{4});
  for (unsigned int i = 0; i < 3; ++i) {
    Vantor::Data::Encode(encoder, Source(0, 30 + i).value);
    Address(set, i)->Encode(encoder);
  }
  // A fourth whose parameter is gone, in a set the bytes cut short.
  Vantor::Data::Encode(encoder, Source(0, 40).value);
  // The bytes end inside the fourth entry although the count promised four; the three complete
  // entries before it must survive.
  Vantor::Data::Encode(encoder, std::uint32_t{1});
  DecodeFrom(*manager, 0, bytes);
  // Each restored entry used to count as an edit: 13 here, 3 more every
  // time a host set the state it had just taken.
  EXPECT_EQ(manager->GetEditCount(0), 10u);
  EXPECT_EQ(manager->GetAssignments(0).GetSize(), 3u) << "published at once";

  // What the manager writes reads back as the same bytes.
  const Vantor::Array<unsigned char> written = Encoded(*manager, 0);
  // Clears the set first, so that what is checked next can only come from the written bytes.
  manager->Reset(0);
  Tick();
  DecodeFrom(*manager, 0, written);
  EXPECT_EQ(manager->GetEditCount(0), 10u);
  EXPECT_TRUE(Encoded(*manager, 0) == written);

  // A type-1 set read as type 0 leaves type 0 empty and its count as it was.
  manager->Assign(Source::Slot(1), Address(set, 0));
  Tick();
  DecodeFrom(*manager, 0, Encoded(*manager, 1));
  Tick();
  EXPECT_TRUE(manager->GetAssignments(0).Empty());
  EXPECT_EQ(manager->GetEditCount(0), 10u);
  // Another version: empty, with its stored count.
  bytes[0] = 4;
  // Byte 3 follows the version and the type and is the low byte of the edit count, so 10 becomes
  // 7. The new count must be taken over even though the entries are refused.
  bytes[3] = 7;
  DecodeFrom(*manager, 0, bytes);
  EXPECT_TRUE(manager->GetAssignments(0).Empty());
  EXPECT_EQ(manager->GetEditCount(0), 7u);
}

TEST_F(AssignmentTest, ARestoredSetReplacesThePublishedOneWhenTheRestoreChangedTheNetwork) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(2));
  manager->Assign(Source::Slot(0), Address(set, 0));
  manager->Assign(Source::Slot(1), Address(set, 1));
  Tick();
  ASSERT_EQ(manager->GetAssignments(1).GetSize(), 2u);
  // A state restored into this instance changes its network (a sliced
  // loop's state, say) before its stored set is read; the set holds nothing.
  Component& restored = AddParameters(Engine(), Vantor::Key32("Slices"), Reals(1));
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  AssignmentSet::Encode(encoder, 1, 0, AssignmentManager::Assignments());
  // The network has changed but no tick has followed it yet. The next tick must therefore start
  // from the decoded set, not from the two entries published earlier.
  DecodeFrom(*manager, 1, bytes);
  Tick();
  // The published entries used to be placed back over the restored set.
  EXPECT_TRUE(manager->GetAssignments(1).Empty());

  // A restored entry stays, on the parameter the restore brought.
  manager->Assign(Source::Slot(0), Address(set, 0));
  Tick();
  // Changes the network once more, so that the decode again falls between a change and the tick
  // that follows it.
  AddParameters(Engine(), Vantor::Key32("More"), Reals(1));
  AssignmentManager::Assignments one;
  AssignmentManager::Entry& entry = one.Retrieve(Source::Slot(5));
  // Element 2 of an entry is its parameter address, the one the checks compare through
  // GetDestination.
  entry.Get<2>() = Address(restored, 0);
  bytes = Vantor::Array<unsigned char>();
  Vantor::Data::Encoder again(bytes);
  AssignmentSet::Encode(again, 1, 0, one);
  DecodeFrom(*manager, 1, bytes);
  Tick();
  ASSERT_EQ(manager->GetAssignments(1).GetSize(), 1u);
  EXPECT_TRUE(*manager->GetDestination(1, Source::Slot(5))->Get<2>() == *Address(restored, 0));
}

TEST_F(AssignmentTest, TheSetsLiveInTheInstanceStateAndThePreset) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(2));
  manager->Assign(Source::Slot(3), Address(set, 0));
  manager->Assign(Source(4, 5), Address(set, 1));
  Tick();
  Vantor::Array<unsigned char> state, preset;
  Vantor::Data::Encoder stateEncoder(state), presetEncoder(preset);
  // The slots are stored with the instance settings and the controllers with the engine's property
  // set, so the two sets travel separately.
  instance->GetSettings().Encode(stateEncoder);
  Engine().GetPropertySet().Encode(presetEncoder);
  EXPECT_NE(ORV::FindSetting(instance->GetSettings(), AssignmentManager::kAutomationAssignmentsKey), nullptr);
  EXPECT_NE(ORV::FindSetting(Engine().GetPropertySet(), AssignmentManager::kMidiAssignmentsKey), nullptr);

  instance->GetSettings().Reset();
  Tick();
  EXPECT_TRUE(manager->GetAssignments(0).Empty());
  // Both parameters of the component are real, so the default map gives each a slot.
  EXPECT_EQ(manager->GetAssignments(1).GetSize(), 2u) << "the default map";

  Vantor::Data::Decoder stateDecoder(state.GetView()), presetDecoder(preset.GetView());
  ASSERT_TRUE(instance->GetSettings().Decode(stateDecoder));
  ASSERT_TRUE(Engine().GetPropertySet().Decode(presetDecoder));
  // No tick runs between decoding and these checks, so decoding alone must replace the two default
  // entries with the single stored one.
  ASSERT_EQ(manager->GetAssignments(1).GetSize(), 1u);
  EXPECT_TRUE(*manager->GetDestination(1, Source::Slot(3))->Get<2>() == *Address(set, 0));
  ASSERT_EQ(manager->GetAssignments(0).GetSize(), 1u);
  EXPECT_TRUE(*manager->GetDestination(0, Source(4, 5))->Get<2>() == *Address(set, 1));
}

TEST_F(AssignmentTest, AResetInstanceStateStoresTheDefaultMapBeforeAnyTick) {
  AddParameters(Engine(), Vantor::Key32("Filter"), Reals(2));
  instance->GetSettings().Reset();
  // The default map used to wait for the next tick, and a state taken
  // before it (a fresh plug-in's first chunk) stored no automation at all.
  EXPECT_EQ(manager->GetAssignments(1).GetSize(), 2u);
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  instance->GetSettings().Encode(encoder);
  const ORV::Bytes* stored = ORV::FindSetting(instance->GetSettings(), AssignmentManager::kAutomationAssignmentsKey);
  ASSERT_NE(stored, nullptr);
  Vantor::Data::Decoder decoder(stored->GetValue().GetView());
  // Reading the stored bytes instead of asking the manager shows that the default map reached the
  // state itself.
  EXPECT_EQ(AssignmentSet::Decode(decoder, 1).entries.GetSize(), 2u);
}

TEST_F(AssignmentTest, AnOlderStateIsImportedOnceAndForgotten) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Filter"), Reals(3));
  // Writes one entry of the older layout. The last word is the parameter's key, which
  // AddParameters sets to index plus one, so 2 names index 1 and 3 names index 2.
  const auto entry = [](Vantor::Data::Encoder& encoder, Source source, Vantor::Key32 component, std::uint32_t param) {
    Vantor::Data::Encode(encoder, source.value);
    Vantor::Data::Encode(encoder, component.GetValue());
    Vantor::Data::Encode(encoder, std::uint32_t{0xDEADBEEF});
    Vantor::Data::Encode(encoder, param);
  };
  // Version 4 runs first, so version 3 meets filled sets: reading it has to empty both, not just
  // add nothing.
  for (const std::uint16_t version : {std::uint16_t{4}, std::uint16_t{3}}) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    Vantor::Data::Encode(encoder, version);
    // The older layout keeps both sets in one setting, each led by a 32-bit count: controllers
    // first, then slots.
    Vantor::Data::Encode(encoder, std::uint32_t{2});
    entry(encoder, Source(0, 7), Vantor::Key32("Filter"), 2);
    entry(encoder, Source(0, 8), Vantor::Key32("Nothing"), 2);  // no such component: skipped
    Vantor::Data::Encode(encoder, std::uint32_t{1});
    entry(encoder, Source::Slot(9), Vantor::Key32("Filter"), 3);
    Vantor::File::PropertySet state;
    ORV::StoreSetting(state, AssignmentManager::kLegacyAssignmentsKey, std::move(bytes));
    Vantor::Array<unsigned char> encoded;
    Vantor::Data::Encoder stateEncoder(encoded);
    state.Encode(stateEncoder);
    Vantor::Data::Decoder decoder(encoded.GetView());
    ASSERT_TRUE(instance->GetSettings().Decode(decoder));

    // The old setting goes whether or not its version was accepted.
    EXPECT_EQ(ORV::FindSetting(instance->GetSettings(), AssignmentManager::kLegacyAssignmentsKey), nullptr) << version;
    if (version != 4) {
      EXPECT_TRUE(manager->GetAssignments(0).Empty());
      EXPECT_TRUE(manager->GetAssignments(1).Empty());
      continue;
    }
    ASSERT_EQ(manager->GetAssignments(0).GetSize(), 1u);
    EXPECT_TRUE(*manager->GetDestination(0, Source(0, 7))->Get<2>() == *Address(set, 1));
    ASSERT_EQ(manager->GetAssignments(1).GetSize(), 1u);
    EXPECT_TRUE(*manager->GetDestination(1, Source::Slot(9))->Get<2>() == *Address(set, 2));
  }
}

/// With a module below the engine, which can leave the network: a parameter
/// set on it, and one on the engine itself.
class LeavingParameters : public AssignmentTest {
 protected:
  // The base comes first because the child needs the rig's network and the engine it attaches to.
  // One component sits on the child and one on the engine, so the first can leave while the second
  // stays.
  void SetUp() override {
    AssignmentTest::SetUp();
    child = new (Vantor::Heap{}) TestEngine(*rig->network);
    child->SetUID(5);
    child->Attach(Engine().Edit());
    set = &AddParameters(*child, Vantor::Key32("Filter"), Reals(1));
    kept = &AddParameters(Engine(), Vantor::Key32("Kept"), Reals(1));
  }
  // The tests take their addresses from set before this call and do not use set afterwards.
  void Leave() { child->Detach(Engine().Edit()); }

  TestEngine* child = nullptr;
  Component* set = nullptr;
  Component* kept = nullptr;
};

TEST_F(LeavingParameters, AParameterThatLeftTheNetworkLosesItsAssignmentAtTheNextTick) {
  manager->Assign(Source(0, 1), Address(*set, 0));
  manager->Assign(Source::Slot(0), Address(*kept, 0));
  Tick();
  ASSERT_EQ(manager->GetAssignments(0).GetSize(), 1u);
  const unsigned int reports = host.reports;
  const std::uint32_t edits = manager->GetEditCount(0);
  Leave();
  Tick();
  EXPECT_TRUE(manager->GetAssignments(0).Empty());
  // This entry's parameter belongs to the engine itself, so it survives the child's departure.
  EXPECT_EQ(manager->GetAssignments(1).GetSize(), 1u);
  EXPECT_GT(host.reports, reports);
  EXPECT_EQ(manager->GetEditCount(0), edits) << "following the network is no edit";
}

TEST_F(LeavingParameters, ASetWrittenBeforeTheTickLeavesOutParametersThatLeftAndReadsBackAsItself) {
  manager->Assign(Source(0, 1), Address(*set, 0));
  manager->Assign(Source(0, 2), Address(*kept, 0));
  Tick();
  Leave();
  // Written before the tick followed the network, the gone parameter's
  // entry used to be stored, then dropped when the set was read back.
  const Vantor::Array<unsigned char> written = Encoded(*manager, 0);
  // The published table still had both entries when the bytes were written, so writing has to
  // leave out addresses that are no longer in the network; only controller 2 is stored.
  DecodeFrom(*manager, 0, written);
  ASSERT_EQ(manager->GetAssignments(0).GetSize(), 1u);
  EXPECT_NE(manager->GetDestination(0, Source(0, 2)), nullptr);
  EXPECT_TRUE(Encoded(*manager, 0) == written);
}

TEST_F(AssignmentTest, BlocksHostsAndEditsRunTogetherWithoutLocksOrFreedTables) {
  Component& set = AddParameters(Engine(), Vantor::Key32("Mixer"), Reals(64));
  // Controllers drive parameters 0 to 31 and slots drive 32 to 63, so the two sets start without
  // sharing a parameter.
  for (unsigned int i = 0; i < 32; ++i) {
    manager->Assign(Source(0, i), Address(set, i));
    manager->Assign(Source::Slot(i), Address(set, 32 + i));
  }
  Tick();
  std::vector<std::uint64_t> events;
  for (unsigned int i = 0; i < 32; ++i) {
    // The largest value is 31 x 4 = 124, within the 7-bit range of a controller.
    events.push_back(ControlChange(0, i, i * 4));
    events.push_back(EventBuffer::MakeParameterEvent(0, i, static_cast<float>(i) / 32));
  }
  Block(events);  // the first block may size what it needs

  std::atomic<bool> running{true};
  Vantor::Testing::AudioThreadCounter counter(false);
  // Counting is stopped here and started on the audio thread just before its blocks, which keeps
  // the set-up out of the totals.
  counter.Stop();
  std::thread audio([&] {
    Vantor::Testing::AudioThreadCounter::CountThisThread();
    EventBuffer in;
    in.events = events.data();
    in.count = static_cast<unsigned int>(events.size());
    counter.Start();
    for (unsigned int block = 0; block < 10000; ++block) {
      EventBuffer out;
      // The buffer lives for one pass of the loop, so the host output must be pointed at the new
      // one before each block.
      rig->out.SetHostEvents(out);
      manager->ProcessNetwork(*rig->network, 128, in, out);
    }
    counter.Stop();
    // Ends the loops of the other two threads, which run until the blocks are done.
    running = false;
  });
  std::thread hostThread([&] {
    for (unsigned int i = 0; running; ++i) {
      // Slots 0 to 31 keep their assignments while the main thread reassigns 32 to 39, so the host
      // reads and writes both steady and changing slots.
      const auto slot = static_cast<std::uint8_t>(i % 40);
      Vantor::CString name;
      manager->GetParameterInfo(slot, name);
      manager->SetParameterFromHost(slot, manager->GetParameterValue(slot) * 0.5f);
    }
  });
  unsigned int tick = 0;
  for (; running; ++tick) {
    const unsigned int i = tick % 32;
    // i has the parity of tick, as 32 is even: even controllers are unassigned, odd ones assigned
    // again to the same parameter. The slot edit below changes the table as well: slot 32, for
    // example, goes through parameters 0, 8, 16 and 24.
    if (tick % 2 == 0)
      manager->Unassign(Source(0, i));
    else
      manager->Assign(Source(0, i), Address(set, i));
    manager->Assign(Source::Slot(32 + i % 8), Address(set, i));
    Tick();
  }
  audio.join();
  hostThread.join();
  // Both threads have been joined, so no reader can hold an older table, and this last tick must
  // leave just the current one.
  Tick();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(Impl().GetPublishedCount(), 1u) << "every superseded table freed";
  EXPECT_GT(tick, 10u) << "the tables changed while the blocks ran";
}

}  // namespace
}  // namespace Plexa::Engine::Testing

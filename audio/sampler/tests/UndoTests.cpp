/*
 * Checks that edits of the sampler can be undone and redone through the network's list of steps. A
 * test makes an edit, looks at the name or number of the filed steps, and then hands UndoRedo two
 * callbacks that check the component after the undo and after the redo. Undo and redo work on the
 * newest step, so the edit under test has to be the last one filed. Zones and removed groups come
 * back as new objects, so tests look them up again by position and do not reuse old references.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/ParamTransaction.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/RecordContext.h"
#include "audio/sampler/TransactionHandlers.h"

#include <functional>
#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

class Undo : public SamplerTest {
 protected:
  /// A zone on a file that is not there, named name.
  Zone& AddZone(const std::string& name) {
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(Path(name));
    // Constructing the zone is what puts it in the component's list and files the "Add Zone" step;
    // no further call is needed.
    return *new (Vantor::Heap{}) Zone(Component(), *sample);
  }

  std::vector<std::wstring> ZoneNames() const {
    std::vector<std::wstring> names;
    for (const Zone& zone : Component().GetZones()) names.push_back(Text(zone.GetSample().GetName().GetView()));
    return names;
  }

  /// The group at position 1 of the group list.
  Group& Second() const { return *Component().GetGroups().GetFirstGroup()->GetPrevious(); }

  // The ids come in list order, so the result shows the positions as well as which groups exist.
  std::vector<int> GroupIds() const {
    std::vector<int> ids;
    for (const Group& group : Component().GetGroups()) ids.push_back(group.GetIndex());
    return ids;
  }

  /// Undo, then redo. The module's edit counter counts filed component
  /// records, not undo steps: undo moves it by -records, redo by +records.
  void UndoRedo(const std::function<void()>& undone, const std::function<void()>& redone, unsigned int records = 1) {
    // Read before the undo, so both checks compare with the count right after the edit. An edit
    // that files several records needs their number as the third argument, or the first check
    // fails.
    const unsigned int edits = engine.GetEditCounter();
    network->Undo();
    EXPECT_EQ(engine.GetEditCounter(), edits - records);
    undone();
    network->Redo();
    EXPECT_EQ(engine.GetEditCounter(), edits);
    redone();
  }
};

TEST_F(Undo, AddZoneUndoRemovesTheNewestAndRedoAddsTheFileAgainWithDefaults) {
  AddZone("a.wav");
  // Held, so that no new zone can take its address: the test used to
  // compare with a freed zone's, which a new one may well reuse.
  const Vantor::Reference<Zone> added(AddZone("b.wav"));
  const auto before = ZoneNames();
  EXPECT_EQ(NewestStep(), L"Add Zone");
  const bool defaultLoop = added->LoopEnabled();
  // The flip is no undo step of its own, since the single undo below already removes the zone. It
  // gives the old zone a setting that the redone one must not have.
  added->EnableLoop(!defaultLoop);
  UndoRedo([&] { EXPECT_EQ(ZoneNames(), std::vector<std::wstring>(before.begin(), before.begin() + 1)); },
           [&] {
             EXPECT_EQ(ZoneNames(), before);
             EXPECT_NE(GetZone(engine, 1), added.Get()) << "a new zone for the same file";
             EXPECT_EQ(GetZone(engine, 1)->LoopEnabled(), defaultLoop) << "with the defaults";
           });
}

TEST_F(Undo, RemoveZoneAtIndexTwoOfFivePutsItBackThere) {
  for (const char* name : {"0.wav", "1.wav", "2.wav", "3.wav", "4.wav"}) AddZone(name);
  const auto five = ZoneNames();
  // Index 2 has neighbours on both sides, so a zone put back at either end of the list would be
  // noticed.
  GetZone(engine, 2)->Discard();
  EXPECT_EQ(NewestStep(), L"Remove Zone");
  auto four = five;
  four.erase(four.begin() + 2);
  EXPECT_EQ(ZoneNames(), four);
  UndoRedo([&] { EXPECT_EQ(ZoneNames(), five); }, [&] { EXPECT_EQ(ZoneNames(), four); });
}

TEST_F(Undo, EditZoneUndoReplacesTheZoneByOneWithTheOldSettings) {
  AddZone("first.wav");
  Zone& zone = *new (Vantor::Heap{}) Zone(Component(), *Wav("edited.wav"));
  zone.SetTrim(10, 1000);
  // Holding the zone keeps it alive after the undo takes it out of the list. Its index can then
  // still be asked for, and its address cannot pass to the replacement.
  const Vantor::Reference<Zone> old(zone);
  zone.SetTrim(100, 500);
  EXPECT_EQ(NewestStep(), L"Edit Zone");
  UndoRedo(
      [&] {
        EXPECT_NE(GetZone(engine, 1), old.Get()) << "the old object left the list";
        EXPECT_EQ(old->GetIndex(), -1);
        EXPECT_EQ(GetZone(engine, 1)->GetTrim(), Zone::Range(10, 1000));
      },
      [&] { EXPECT_EQ(GetZone(engine, 1)->GetTrim(), Zone::Range(100, 500)); });
  // The redo replaced the zone once more and did not add another one.
  EXPECT_EQ(ZoneNames().size(), 2u);
}

TEST_F(Undo, UndoOfAGroupCreationTakesTheCounterBackAndRedoRecreatesTheSameId) {
  Group::Create(engine);
  Group::Create(engine);
  ASSERT_EQ(GroupIds(), (std::vector<int>{0, 1, 2}));
  UndoRedo(
      [&] {
        EXPECT_EQ(GroupIds(), (std::vector<int>{0, 1}));
        // The counter goes from 3 back to 2, so the redo hands out id 2 again and not 3. Later
        // steps that name the group by its id can then still find it.
        EXPECT_EQ(Component().GetNextGroupIndex(), 2);
        EXPECT_EQ(Component().GetDiscardedGroups().GetLastGroup()->GetIndex(), 2);
      },
      [&] {
        EXPECT_EQ(GroupIds(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Component().GetNextGroupIndex(), 3);
      });
}

TEST_F(Undo, UndoOfAGroupRemovalRestoresItsBusComponentsAndPosition) {
  Group::Create(engine);
  Group::Create(engine);
  Group& middle = Second();
  // Output, label and matrix are given values other than a new group's, so the undo has to bring
  // back each of them and not merely create a group with id 1.
  middle.SetOutput(5);
  SetLabel(middle, L"Hat");
  middle.GetMatrix().AddConnection({true, kSrcVelocity, kDstAmp, 0.25f});
  middle.Discard(false);
  EXPECT_EQ(GroupIds(), (std::vector<int>{0, 2}));
  UndoRedo(
      [&] {
        // A failed ASSERT leaves only this callback, and the redo still runs. It comes first
        // because Second() depends on there being a group at position 1.
        ASSERT_EQ(GroupIds(), (std::vector<int>{0, 1, 2}));
        const Group& restored = Second();
        EXPECT_NE(&restored, &middle);
        EXPECT_EQ(restored.GetOutput(), 5);
        EXPECT_EQ(Text(GetLabel(restored).GetView()), L"Hat");
        EXPECT_EQ(restored.GetMatrix().GetNumConnection(), 1u);
      },
      [&] { EXPECT_EQ(GroupIds(), (std::vector<int>{0, 2})); });
}

TEST_F(Undo, SetGroupOutputAndIndexReplayOnlyTheirValue) {
  Group::Create(engine);
  Group& first = FirstGroup();
  // The label is set before the step under test. If the output step restored the whole group and
  // not just its value, the undo could lose the label.
  SetLabel(first, L"Kick");
  first.SetOutput(2);
  EXPECT_EQ(NewestStep(), L"Set Group Output");
  UndoRedo(
      [&] {
        EXPECT_EQ(first.GetOutput(), 0);
        EXPECT_EQ(Text(GetLabel(first).GetView()), L"Kick");
      },
      [&] { EXPECT_EQ(first.GetOutput(), 2); });
  // Moves the group to position 1 while it keeps its id, so ids 0, 1 become 1, 0. The reference
  // stays usable, as neither step replaces the group object.
  first.SetIndex(1);
  EXPECT_EQ(GroupIds(), (std::vector<int>{1, 0}));
  UndoRedo([&] { EXPECT_EQ(GroupIds(), (std::vector<int>{0, 1})); },
           [&] { EXPECT_EQ(GroupIds(), (std::vector<int>{1, 0})); });
}

TEST_F(Undo, ASessionFlagsRecordReplaysTheFlags) {
  Component().SetSessionFlags(1);
  {
    // The record spans the scope: it is made while the flags are still 1, and the step is there
    // once it has been destroyed. The change therefore has to happen inside the braces and the
    // check after them.
    const Nodal::Component::Record record(Component(), L"Flags", RecordContext(kSetSessionFlags).GetView());
    Component().SetSessionFlags(6);
  }
  EXPECT_EQ(NewestStep(), L"Flags");
  UndoRedo([&] { EXPECT_EQ(Component().GetSessionFlags(), 1u); },
           [&] { EXPECT_EQ(Component().GetSessionFlags(), 6u); });
}

TEST_F(Undo, PolyphonyAndOutputsReplayAndTheCurrentValueFilesNothing) {
  const unsigned int steps = network->GetNumItem();
  // Sets the value that is already there, which must not leave the user with an undo step that
  // does nothing.
  Component().SetPolyphony(Component().GetPolyphony());
  EXPECT_EQ(network->GetNumItem(), steps);
  const std::uint32_t polyphony = Component().GetPolyphony();
  Component().SetPolyphony(5);
  EXPECT_EQ(NewestStep(), L"Set Polyphony 5");
  UndoRedo([&] { EXPECT_EQ(Component().GetPolyphony(), polyphony); },
           [&] { EXPECT_EQ(Component().GetPolyphony(), 5u); });
  Component().SetNumOutput(3);
  UndoRedo([&] { EXPECT_EQ(Component().GetNumOutput(), ComponentImpl::kMaxOutputs); },
           [&] { EXPECT_EQ(Component().GetNumOutput(), 3); });
}

TEST_F(Undo, ClearZonesIsOneStepWhoseUndoRestoresTheOrder) {
  for (const char* name : {"x.wav", "y.wav", "z.wav"}) AddZone(name);
  const auto names = ZoneNames();
  const unsigned int steps = network->GetNumItem();
  const unsigned int edits = engine.GetEditCounter();
  ClearZones(engine);
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  // One step of three "Remove Zone" records: the edit counter moves by one
  // per record, +3 here, then -3 on undo and +3 on redo.
  constexpr unsigned int kRecords = 3;
  EXPECT_EQ(engine.GetEditCounter(), edits + kRecords);
  // The three records are passed on, as the default of one would expect the counter to move by 1
  // only.
  UndoRedo([&] { EXPECT_EQ(ZoneNames(), names); }, [&] { EXPECT_TRUE(ZoneNames().empty()); }, kRecords);
}

TEST_F(Undo, MatrixAndParameterEditsOfAGroupAreStepsOfTheirOwn) {
  GroupImpl& group = FirstGroup();
  group.GetMatrix().AddConnection({true, kSrcVelocity, kDstAmp, 0.5f});
  EXPECT_EQ(NewestStep(), L"Add Modulator");
  UndoRedo([&] { EXPECT_EQ(group.GetMatrix().GetNumConnection(), 0u); },
           [&] { EXPECT_EQ(group.GetMatrix().GetNumConnection(), 1u); });
  const unsigned int steps = network->GetNumItem();
  {
    // All values set during the lifetime of the transaction become a single step, filed when it
    // ends. Three pitches therefore add one step and not three.
    Nodal::Param::Component::Transaction drag(group.GetParameters(), 0, false);
    for (float pitch : {1.0f, 2.0f, 3.0f}) drag.SetReal(pitch, false);
  }
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Pitch");
}

TEST_F(Undo, AKeyWithoutAHandlerRecordsAndReplaysNothing) {
  const unsigned int steps = network->GetNumItem();
  {
    // No handler is registered for this key, so there is nothing that could restore the flags. The
    // record is dropped when the scope ends and the number of steps stays the same.
    const Nodal::Component::Record record(Component(), L"Unknown", RecordContext(0x12345678u).GetView());
    Component().SetSessionFlags(8);
  }
  EXPECT_EQ(network->GetNumItem(), steps);
}

TEST_F(Undo, AHostStateRestoreFilesNothingAndOlderStepsSkipWhatIsGone) {
  AddZone("kept.wav");
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  // The saved state holds one zone and only the groups from before the two creations below.
  engine.Encode(encoder);
  for (const char* name : {"p.wav", "q.wav", "r.wav"}) AddZone(name);
  Group::Create(engine);
  Group::Create(engine);
  // Zone 0 is the kept one, so this trims p.wav and the next line removes r.wav. Together with the
  // group edits this gives steps of several kinds that refer to things absent from the saved
  // state.
  GetZone(engine, 1)->SetTrim(0, 1);
  GetZone(engine, 3)->Discard();
  Second().SetOutput(4);
  Component().GetGroups().GetLastGroup()->Discard(true);
  const unsigned int steps = network->GetNumItem();
  Vantor::Data::Decoder decoder(state.GetView());
  ASSERT_TRUE(engine.Decode(decoder));
  EXPECT_EQ(network->GetNumItem(), steps) << "the restore filed no step";
  EXPECT_EQ(ZoneNames().size(), 1u);
  // Every older step names zones and groups the restore took away.
  while (network->CanUndo()) network->Undo();
  while (network->CanRedo()) network->Redo();
  // Only an upper bound is checked: the group of the restored state and at most the two that the
  // redo of the creations can add.
  EXPECT_LE(Component().GetGroups().GetCount(), 3u);
}

}  // namespace
}  // namespace Sampler::Testing

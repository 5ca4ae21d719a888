/*
 * Exercises edits of modulation matrices across a selection of groups: adding a connection, and
 * changing the source, destination or amount of a row. Changes to a row start from the focus, the
 * last selected group, and reach the selected groups whose row at that index has the same source
 * and destination. The tests build rows with Add, run one edit, then compare the connections and
 * the undo count, as one edit must be one step however many groups it touches. The later tests
 * cover how amounts scale with a destination's range, and how destinations are named.
 */
#include "instrument/ui/ModulationEdits.h"

#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Sampler::Testing {
namespace {

using Nodal::Matrix::Connection;

class ModulationEditsTest : public SamplerViewTest {};

TEST_F(ModulationEditsTest, AddingAModulatorReachesEverySelectedGroupInOneStep) {
  const std::vector<Group*> groups = SelectGroups(3);
  const unsigned int steps = UndoSteps();
  AddModulator(*selection, kSrcLfo[0], Vantor::Key32());
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Add Modulator");
  for (const Group* group : groups) {
    ASSERT_EQ(group->GetMatrix().GetNumConnection(), 1u);
    // A new connection is enabled with amount 0.5, and the null destination key passed above is
    // kept as it is and named None.
    EXPECT_EQ(group->GetMatrix().GetConnection(0), (Connection{true, kSrcLfo[0], Vantor::Key32(), 0.5f}));
    EXPECT_EQ(Wide(GetDestinationName(*group, group->GetMatrix().GetConnection(0).destination)), L"None");
  }
  // A single undo has to empty the matrices of all three groups.
  network->Undo();
  for (const Group* group : groups) EXPECT_EQ(group->GetMatrix().GetNumConnection(), 0u);
}

TEST_F(ModulationEditsTest, TargetsAreTheSelectedGroupsWithTheSameRouteAtTheIndex) {
  const std::vector<Group*> groups = SelectGroups(4);
  Add(*groups[0], kSrcCC1, kDstAmp, 0.1f);
  Add(*groups[1], kSrcCC1, kDstAmp, 0.9f);  // amount and enabled flag are not compared
  Add(*groups[2], kSrcCC1, kDstPan);
  // groups[3] has no connection 0.
  const MatrixTargets targets = GetMatrixTargets(*selection, groups[0]->GetMatrix(), 0);
  ASSERT_EQ(targets.GetSize(), 2u);
  EXPECT_EQ(targets[0], &groups[0]->GetMatrix());
  EXPECT_EQ(targets[1], &groups[1]->GetMatrix());
  // Index 1 lies past the end of the reference matrix itself, which gives an empty list and not an
  // error.
  EXPECT_EQ(GetMatrixTargets(*selection, groups[0]->GetMatrix(), 1).GetSize(), 0u);
}

TEST_F(ModulationEditsTest, SettingTheSourceChangesTheMatchingRowsAndLeavesTheOthers) {
  const std::vector<Group*> groups = SelectGroups(4);
  for (unsigned int i = 0; i < 3; ++i) Add(*groups[i], kSrcVelocity, i < 2 ? kDstAmp : kDstPan);
  // The focus is the last selected: give it the shared route too, and a second row.
  Add(*groups[3], kSrcVelocity, kDstAmp);
  // Same route as row 0 of this group, so that the checks below can tell matching by index from
  // matching by route alone.
  Add(*groups[3], kSrcVelocity, kDstAmp);
  Add(*groups[0], kSrcAT, kDstPitch);
  const unsigned int steps = UndoSteps();
  // Row 0 of the focus is Velocity to Amp, which groups 0, 1 and 3 share; group 2 goes from
  // Velocity to Pan and keeps its source.
  SetSource(*selection, 0, kSrcModEnv[0]);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Modulation Source");
  for (unsigned int i : {0u, 1u, 3u}) EXPECT_EQ(groups[i]->GetMatrix().GetConnection(0).source, kSrcModEnv[0]);
  EXPECT_EQ(groups[2]->GetMatrix().GetConnection(0).source, kSrcVelocity) << "another destination";
  EXPECT_EQ(groups[0]->GetMatrix().GetConnection(1).source, kSrcAT);
  EXPECT_EQ(groups[3]->GetMatrix().GetConnection(1).source, kSrcVelocity);

  // Row 1 of the focus is Velocity to Amp, row 1 of group 0 is AfterTouch to Pitch, and the other
  // two groups have one row, so the focus is the one group that changes.
  SetSource(*selection, 1, kSrcLfo[0]);
  EXPECT_EQ(groups[3]->GetMatrix().GetConnection(1).source, kSrcLfo[0]);
  EXPECT_EQ(groups[0]->GetMatrix().GetConnection(1).source, kSrcAT) << "row 1 differs there";
  EXPECT_EQ(groups[1]->GetMatrix().GetNumConnection(), 1u) << "too short: left alone";
}

TEST_F(ModulationEditsTest, WithoutAFocusNothingIsEdited) {
  Group& group = *engine.GetComponent().GetGroups().GetFirstGroup();
  Add(group, kSrcCC1, kDstAmp);
  // Counted after Add, so that the comparison at the end covers the three edits alone. With
  // nothing selected they must not even leave an empty undo step.
  const unsigned int steps = UndoSteps();
  SetSource(*selection, 0, kSrcAT);
  SetDestination(*selection, 0, kDstPan);
  AddModulator(*selection, kSrcAT, kDstPan);
  EXPECT_EQ(group.GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstAmp, 0.5f}));
  EXPECT_EQ(group.GetMatrix().GetNumConnection(), 1u);
  EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(ModulationEditsTest, ANewDestinationKeepsTheNormalisedAmount) {
  auto map = Vantor::Reference<Nodal::Matrix::Map>(new (Vantor::Heap{}) Nodal::Matrix::Map());
  // The fourth argument is the range that amounts are scaled by, 48 for Wide and 1 for Narrow.
  map->RegisterDest(Vantor::Key32("Wide"), L"Wide", true, 48.0f, 0);
  map->RegisterDest(Vantor::Key32("Narrow"), L"Narrow", true, 1.0f, 16);
  const Connection wide{true, kSrcCC1, Vantor::Key32("Wide"), 24.0f};
  // The amount is divided by the old range and multiplied by the new one: 24 / 48 * 1 = 0.5. The
  // way back below gives -0.25 / 1 * 48 = -12, with the sign and the enabled flag kept.
  EXPECT_EQ(SetDestination(*map, wide, Vantor::Key32("Narrow")), (Connection{true, kSrcCC1, Vantor::Key32("Narrow"), 0.5f}));
  const Connection narrow{false, kSrcCC1, Vantor::Key32("Narrow"), -0.25f};
  EXPECT_EQ(SetDestination(*map, narrow, Vantor::Key32("Wide")), (Connection{false, kSrcCC1, Vantor::Key32("Wide"), -12.0f}));
  EXPECT_EQ(SetDestination(*map, wide, Vantor::Key32("Unknown")).amount, 0.5f) << "an unknown key has range 1";
}

TEST_F(ModulationEditsTest, SettingTheDestinationRescalesEveryMatchingRowInOneStep) {
  const std::vector<Group*> groups = SelectGroups(3);
  Add(*groups[0], kSrcCC1, kDstPitch, 18.0f);  // range 36
  Add(*groups[1], kSrcCC1, kDstPan, 0.5f);
  Add(*groups[2], kSrcCC1, kDstPitch, -9.0f);
  const unsigned int steps = UndoSteps();
  // The focus is group 2 with CC1 to Pitch, so groups 0 and 2 are targets. Pan has range 1: 18 /
  // 36 = 0.5 and -9 / 36 = -0.25.
  SetDestination(*selection, 0, kDstPan);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Modulation Destination");
  EXPECT_EQ(groups[0]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstPan, 0.5f}));
  EXPECT_EQ(groups[2]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstPan, -0.25f}));
  EXPECT_EQ(groups[1]->GetMatrix().GetConnection(0).amount, 0.5f) << "not a target: already Pan";
  network->Undo();
  // Undo must bring back the amount together with the destination, 18 and not the rescaled 0.5.
  EXPECT_EQ(groups[0]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstPitch, 18.0f}));
}

TEST_F(ModulationEditsTest, TheNormalisedAmountIsTheCubeOfTheValueTimesTheRange) {
  Group& group = *engine.GetComponent().GetGroups().GetFirstGroup();
  Add(group, kSrcCC1, kDstPitch, 0.0f);
  Nodal::Matrix::Component& matrix = group.GetMatrix();
  const struct {
    float value;
    float amount;
  } cases[] = {{-1.0f, -36.0f}, {-0.5f, -0.125f * 36.0f}, {0.0f, 0.0f}, {0.25f, 36.0f / 64.0f}, {1.0f, 36.0f}};
  for (const auto& c : cases) {
    // For -0.5 the cube is -0.125, times 36 is -4.5; an odd power keeps the sign. GetAmount has to
    // invert this with a cube root, so that a control shows the value it was set to.
    SetAmount(matrix, *matrix.Begin(0), c.value);
    EXPECT_FLOAT_EQ(matrix.GetConnection(0).amount, c.amount) << c.value;
    EXPECT_FLOAT_EQ(GetAmount(matrix, 0), c.value) << "back from " << c.amount;
  }
}

TEST_F(ModulationEditsTest, EffectDestinationsAreNamedByTheSlotsTypeAndParameter) {
  Group& group = *engine.GetComponent().GetGroups().GetFirstGroup();
  // Fills slot 1 and leaves slot 0 empty. Each slot owns two consecutive destinations, so
  // kDstFX[2] and kDstFX[3] take their names from slot 1, while an empty slot reads as None with X
  // or Y.
  Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 1, {Plexa::Engine::kFxShape, true, 0});
  const struct {
    Vantor::Key32 destination;
    const wchar_t* name;
  } cases[] = {
      {kDstFX[0], L"None X"},  {kDstFX[1], L"None Y"},      {kDstFX[2], L"Shape Compress"},
      {kDstFX[3], L"Shape Drive"}, {kDstFX[7], L"None Y"},  // beyond the slot count
      {kDstPitch, L"Pitch"},   {kDstModEnvAtk[1], L"Mod2 Atk"}, {Vantor::Key32("Unknown"), L"None"},
  };
  for (const auto& c : cases) EXPECT_EQ(Wide(GetDestinationName(group, c.destination)), c.name);
}

}  // namespace
}  // namespace Sampler::Testing

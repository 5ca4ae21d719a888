/*
 * Checks the voice-effect view by calling its pages, sending them messages and running frames by
 * hand. A test changes the groups through the view, calls Frame so that the view catches up, then
 * compares three things: the groups' own data, the network's undo history and what the widgets
 * show. The fixture selects three groups, and edits are expected to reach the selected ones as a
 * single named step. Checks on the groups can follow an action directly, while most checks on
 * texts and states need a Frame first. Later tests cover the saved state, the sends page, an empty
 * selection and the compiled style.
 */
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "framework/gui/widgets/StyleRecord.h"
#include "framework/gui/library/StartDrag.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/tests/VoiceFxViewTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Sampler::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
namespace Fx = Plexa::Engine;

// Copies the encoder's array into a std::vector, which the test can compare with a literal list
// and print on failure.
std::vector<unsigned char> Encoded(const VoiceFxView& shown) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  shown.Encode(encoder);
  return {bytes.begin(), bytes.end()};
}

/// Three groups, all selected (the last the focus), and the view on them.
class VoiceFxViewEditTest : public VoiceFxViewTest {
 protected:
  // The base must run first, since the view is built on the selection it provides. The closing
  // Frame gives each test a view that already shows the three groups.
  void SetUp() override {
    VoiceFxViewTest::SetUp();
    groups = SelectGroups(3);
    view = new (Vantor::Heap{}) VoiceFxView(*selection, *hints);
    Frame();
  }
  // Holds only while the last group in the list is also the last one selected. A test that selects
  // another group afterwards moves the focus, and this still returns groups.back().
  Group& Focus() const { return *groups.back(); }

  std::vector<Group*> groups;
};

TEST_F(VoiceFxViewEditTest, ChoosingLPForTheThirdSlotSetsItInEverySelectedGroupAsOneStep) {
  // Leaves one group out, so the test also shows that an unselected group is not touched.
  selection->Deselect(*groups[0]);
  Frame();
  ChooseSlot(2);
  const unsigned int steps = UndoSteps();
  Reference<GLX::Menu> menu = GLX::Menu::Create();
  // Fills a menu the test owns, without opening the popup; pressing one of its entries then runs
  // the same choice a user makes.
  Effects().OnOpenMenu(*menu);
  GLX::Object* lp = EntryOf(*menu, L"LP");
  ASSERT_NE(lp, nullptr);
  Press(*lp);
  Frame();
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set FX");
  for (unsigned int g : {1u, 2u}) {
    EXPECT_EQ(SlotOf(*groups[g], 2).type, Fx::kFxLP12) << g;
    EXPECT_TRUE(SlotOf(*groups[g], 2).enabled) << g;
    // Slot index 2 needs three slots, so the choice has to enlarge a group that had fewer.
    EXPECT_EQ(groups[g]->GetVoiceFX().GetNumSlot(), 3u) << "grown to hold the slot";
  }
  EXPECT_NE(SlotOf(*groups[0], 2).type, Fx::kFxLP12) << "not selected";
  const auto& type = Focus().GetVoiceFX().GetMap().GetTypeByID(Fx::kFxLP12);
  // The slot button shows the type's short name, the popup its full name.
  EXPECT_EQ(TextOf(Effects().GetSlotButton(2)), std::wstring(type.shortName.GetData(), type.shortName.GetSize()));
  EXPECT_TRUE(IsActive(Effects().GetSlotButton(2)));
  EXPECT_EQ(TextOf(Effects().GetPopup()), std::wstring(type.name.GetData(), type.name.GetSize()));
}

TEST_F(VoiceFxViewEditTest, TheEffectMenuListsTheTypesInEightGroups) {
  Reference<GLX::Menu> menu = GLX::Menu::Create();
  Effects().OnOpenMenu(*menu);
  // RowsOf reads from the last child to the first, because the newest child comes first in the
  // list. Seven separators split the fifteen entries into the eight groups.
  EXPECT_EQ(RowsOf(*menu), (std::vector<std::wstring>{L"None", L"-", L"Shape", L"-", L"LP", L"BP", L"HP", L"Notch",
                                                       L"-", L"LP24", L"HP24", L"-", L"AM", L"FM",
                                                       L"Frequency Shifter", L"-", L"SampleRate", L"BitDepth", L"-",
                                                       L"Chorus", L"-", L"Stereo Width"}));
}

// The menu marked no choice, unlike every other menu of the page.
TEST_F(VoiceFxViewEditTest, TheEffectMenuMarksTheSlotsTypeAndNothingElse) {
  // The empty key comes first because it stands for a slot nobody has set: the loop skips SelectFx
  // for it, and None must be marked from the start.
  const struct {
    Key32 type;
    const wchar_t* marked;
  } cases[] = {{Key32(), L"None"}, {Fx::kFxLP12, L"LP"}, {Fx::kFxStereoWidth, L"Stereo Width"}};
  for (const auto& one : cases) {
    if (!one.type.IsEmpty()) Effects().SelectFx(one.type);
    Frame();
    Reference<GLX::Menu> menu = GLX::Menu::Create();
    Effects().OnOpenMenu(*menu);
    std::vector<std::wstring> marked;
    for (const std::wstring& row : RowsOf(*menu)) {
      // Entries are found again by their text, which works because no two types in this menu read
      // the same.
      const GLX::Object* item = row == L"-" ? nullptr : EntryOf(*menu, row.c_str());
      if (item && item->CheckState(GLX::kSelected)) marked.push_back(row);
    }
    // Comparing the whole list catches a missing mark as well as a second one.
    EXPECT_EQ(marked, std::vector<std::wstring>{one.marked});
  }
}

TEST_F(VoiceFxViewEditTest, NoneLeavesTheSlotEmptyAndItsModulationsNamedNoneX) {
  Effects().SelectFx(Fx::kFxShape);
  // Added while the slot still has a type, so the test can show that emptying the slot keeps the
  // connection and changes only the name of its destination.
  Add(Focus(), kSrcLfo[0], kDstFX[0]);
  Frame();
  // The empty key is the type of an empty slot, the same as choosing None.
  Effects().SelectFx(Key32());
  Frame();
  EXPECT_EQ(TextOf(Effects().GetSlotButton(0)), L"FX1");
  EXPECT_FALSE(IsActive(Effects().GetSlotButton(0)));
  EXPECT_EQ(TextOf(Effects().GetPopup()), L"None");
  EXPECT_EQ(Wide(GetDestinationName(Focus(), Focus().GetMatrix().GetConnection(0).destination)), L"None X");
  // With no type to name them, the knobs fall back to the generic X and Y.
  EXPECT_EQ(TextOf(Effects().GetControl(0)), L"X");
  EXPECT_EQ(TextOf(Effects().GetControl(1)), L"Y");
}

TEST_F(VoiceFxViewEditTest, DraggingTheFirstSlotToTheThirdMovesSlotsValuesAndModulationsAsOneStep) {
  const Key32 types[3] = {Fx::kFxShape, Fx::kFxLP12, Fx::kFxChorus};
  for (unsigned int s = 0; s < 3; ++s) {
    // SelectFx acts on the selected slot, so each slot is chosen before it gets its type.
    ChooseSlot(s);
    Effects().SelectFx(types[s]);
  }
  ChooseSlot(0);
  for (Group* group : groups) {
    // Gives the six parameters the values 0.1 to 0.6. Parameter p belongs to slot p / 2, so the
    // slots hold the pairs 0.1 and 0.2, 0.3 and 0.4, 0.5 and 0.6.
    for (unsigned int p = 0; p < 6; ++p) Parameters(*group).SetValueMT(FxParameter(*group, p), DSP::Integral32(0.1f * (p + 1)));
    Add(*group, kSrcLfo[0], kDstFX[0]);
    Add(*group, kSrcLfo[0], kDstFX[2]);
    Add(*group, kSrcLfo[0], kDstFX[5]);
  }
  // Read after the setup, whose own edits would otherwise count as part of the drag.
  const unsigned int steps = UndoSteps();
  // Sends what the list reports at the end of a drag: item 0 dropped at place 2.
  Vantor::GLX::Event::Emit(Effects().GetSlotList(), GLX::MsgID::kListReorder,
                           GLX::List::ReorderContainer::Arguments(GLX::kTransactionEnd, 0, 2));
  Frame();
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Reorder FX");
  EXPECT_EQ(view->GetState(), 0x0200u) << "the moved slot stays selected";
  EXPECT_TRUE(IsSelected(Effects().GetSlotButton(2)));
  for (Group* group : groups) {
    EXPECT_EQ(SlotOf(*group, 0).type, Fx::kFxLP12);
    EXPECT_EQ(SlotOf(*group, 1).type, Fx::kFxChorus);
    EXPECT_EQ(SlotOf(*group, 2).type, Fx::kFxShape);
    // Slot 0 goes to 2, slot 1 to 0 and slot 2 to 1, and each pair of values travels whole: the
    // second and third pairs move up, the first comes last.
    const float expected[6] = {0.3f, 0.4f, 0.5f, 0.6f, 0.1f, 0.2f};
    for (unsigned int p = 0; p < 6; ++p)
      EXPECT_FLOAT_EQ(Parameters(*group).GetValue(FxParameter(*group, p)).GetFloat(), expected[p]) << p;
    const Nodal::Matrix::Component& matrix = group->GetMatrix();
    // A destination is twice the slot plus the side. Slot 0 side 0 goes to slot 2, so 0 becomes 4;
    // slot 1 side 0 goes to slot 0, so 2 becomes 0; slot 2 side 1 goes to slot 1, so 5 becomes 3.
    EXPECT_EQ(matrix.GetConnection(0).destination, kDstFX[4]) << "FX1-A becomes FX3-A";
    EXPECT_EQ(matrix.GetConnection(1).destination, kDstFX[0]) << "FX2-A becomes FX1-A";
    EXPECT_EQ(matrix.GetConnection(2).destination, kDstFX[3]) << "FX3-B becomes FX2-B";
  }
  // The buttons stay tied to their slots and only the contents move, so the list must not keep the
  // order the drag gave it.
  for (unsigned int i = 0; i < VoiceFx::kSlots; ++i)
    EXPECT_EQ(Effects().GetSlotList().GetItem(i), &Effects().GetSlotButton(i)) << "back in slot order";

  // A single Undo has to bring back slots, values and modulations together. The checks read the
  // groups directly, so no Frame is needed.
  network->Undo();
  for (Group* group : groups) {
    EXPECT_EQ(SlotOf(*group, 0).type, Fx::kFxShape);
    EXPECT_EQ(SlotOf(*group, 2).type, Fx::kFxChorus);
    EXPECT_FLOAT_EQ(Parameters(*group).GetValue(FxParameter(*group, 0)).GetFloat(), 0.1f);
    EXPECT_FLOAT_EQ(Parameters(*group).GetValue(FxParameter(*group, 5)).GetFloat(), 0.6f);
    EXPECT_EQ(group->GetMatrix().GetConnection(0).destination, kDstFX[0]);
    EXPECT_EQ(group->GetMatrix().GetConnection(2).destination, kDstFX[5]);
  }
}

TEST_F(VoiceFxViewEditTest, ADropInPlaceChangesNothing) {
  Effects().SelectFx(Fx::kFxShape);
  Frame();
  const unsigned int steps = UndoSteps();
  // Both ways a drag can finish are tried, given up and dropped, each with the same place as
  // source and target.
  for (GLX::Transaction stage : {GLX::kTransactionCancel, GLX::kTransactionEnd})
    GLX::Event::Emit(Effects().GetSlotList(), GLX::MsgID::kListReorder,
                     GLX::List::ReorderContainer::Arguments(stage, 0, 0));
  Frame();
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(SlotOf(Focus(), 0).type, Fx::kFxShape);
  // One slot still, so the drop did not enlarge the group either.
  EXPECT_EQ(Focus().GetVoiceFX().GetNumSlot(), 1u);
}

// Stereo Width has one parameter: its second knob stood there without a name, grey, turning nothing.
TEST_F(VoiceFxViewEditTest, AKnobShowsOnlyForAParameterTheSlotsTypeHas) {
  const struct {
    Key32 type;
    bool second;
    bool turns;  // the second knob takes a turn; the empty slot's generic knobs stand greyed
  } cases[] = {{Fx::kFxStereoWidth, false, false}, {Fx::kFxLP12, true, true}, {Fx::kFxStereoWidth, false, false},
               {Key32(), true, false}};
  // The cases share one slot and run in order, so the second knob must appear for LP and hide
  // again when Stereo Width returns.
  for (const auto& one : cases) {
    Effects().SelectFx(one.type);
    Frame();
    const std::wstring shown = TextOf(Effects().GetPopup());
    // The first knob is expected to show in each case, as even the empty slot has its generic X.
    EXPECT_GT(GLX::GetOpacity(Effects().GetControl(0), Key32("UnusedSide")), 0.5f) << shown;
    EXPECT_EQ(GLX::GetOpacity(Effects().GetControl(1), Key32("UnusedSide")) > 0.5f, one.second) << shown;
    EXPECT_EQ(Effects().GetControl(1).IsEnabled(), one.turns) << shown;
    // Asks for a name only where the second knob shows; for Stereo Width the check passes without
    // looking.
    EXPECT_TRUE(!one.second || !TextOf(Effects().GetControl(1)).empty()) << shown << ": named";
  }
}

TEST_F(VoiceFxViewEditTest, WithTheSectionOffThePopupAndControlsAreInactiveAndTurningItOnIsEnableFX) {
  Effects().SelectFx(Fx::kFxLP12);
  // The slot keeps its LP type while the section is off, which is why the first knob can work
  // again right after the second press.
  Press(Effects().GetPowerButton());
  Frame();
  EXPECT_EQ(NewestStep(), L"Disable FX");
  for (Group* group : groups) EXPECT_FALSE(group->GetVoiceFX().Enabled());
  EXPECT_FALSE(IsSelected(Effects().GetPowerButton()));
  EXPECT_FALSE(IsActive(Effects().GetPopup()));
  EXPECT_FALSE(Effects().GetControl(0).IsEnabled());
  EXPECT_FALSE(Effects().GetControl(1).IsEnabled());
  Press(Effects().GetPowerButton());
  Frame();
  EXPECT_EQ(NewestStep(), L"Enable FX");
  EXPECT_TRUE(IsActive(Effects().GetPopup()));
  EXPECT_TRUE(Effects().GetControl(0).IsEnabled());
}

TEST_F(VoiceFxViewEditTest, TheSlotPowerTogglesOnALeftPressOnlyAndSkipsGroupsWithoutTheSlot) {
  selection->Deselect(*groups[0]);
  // Selecting the group again puts it last, so groups[0] is the focus here and Focus(), which
  // returns groups[2], is not.
  selection->Select(*groups[0]);  // the focus now
  Frame();
  ChooseSlot(1);
  Effects().SelectFx(Fx::kFxAM);
  // Cuts this group back to one slot after the edit gave it two, so it has no slot 1 to switch.
  groups[1]->GetVoiceFX().SetNumSlot(1);
  Frame();
  const unsigned int steps = UndoSteps();
  // The second argument marks the press as a right one. The checks after it read the groups, so
  // they need no Frame.
  Press(Effects().GetSlotPower(), true);
  EXPECT_EQ(UndoSteps(), steps) << "a right press";
  EXPECT_TRUE(SlotOf(*groups[0], 1).enabled);
  Press(Effects().GetSlotPower());
  Frame();
  EXPECT_EQ(NewestStep(), L"Set FX");
  EXPECT_FALSE(SlotOf(*groups[0], 1).enabled);
  EXPECT_FALSE(SlotOf(*groups[2], 1).enabled);
  // Switching must pass over the short group, not enlarge it as choosing a type would.
  EXPECT_EQ(groups[1]->GetVoiceFX().GetNumSlot(), 1u) << "a group without the slot is left";
  EXPECT_FALSE(IsSelected(Effects().GetSlotPower()));
  EXPECT_FALSE(IsActive(Effects().GetPopup()));
}

TEST_F(VoiceFxViewEditTest, APropertyButtonFlipsItsBitOfTheFocusSlotInEveryGroup) {
  Effects().SelectFx(Fx::kFxLP12);
  Frame();
  const auto& type = Focus().GetVoiceFX().GetMap().GetTypeByID(Fx::kFxLP12);
  ASSERT_GT(type.optionLabels.GetSize(), 0u) << "the filter has its key-track option";
  // Children are listed newest first, so the last one is the button made first, the one for option
  // 0.
  GLX::Object& first = static_cast<GLX::Object&>(*Effects().GetProperties().GetLast());
  EXPECT_EQ(TextOf(first), std::wstring(type.optionLabels[0].GetData(), type.optionLabels[0].GetSize()));
  Press(first);
  Frame();
  // Option 0 is bit 0 of the slot's options, so one press takes them from 0 to 1.
  for (Group* group : groups) EXPECT_EQ(SlotOf(*group, 0).options, 1u);
  // Looked up again after the Frame, so the check holds even if the update replaced the button.
  EXPECT_TRUE(IsSelected(static_cast<GLX::Object&>(*Effects().GetProperties().GetLast())));
}

TEST_F(VoiceFxViewEditTest, TheControlsTakeTheSelectedSlotsParametersAndDropIDs) {
  ChooseSlot(2);
  Effects().SelectFx(Fx::kFxLP12);
  Frame();
  Plexa::Control& first = Effects().GetControl(0);
  EXPECT_EQ(&first.GetComponent(), &Focus().GetParameters());
  // Slot 2 starts at parameter 2 * 2 = 4 of the effect page; FxParameter adds where the group's
  // page begins.
  EXPECT_EQ(first.GetIndex(), FxParameter(Focus(), 4));
  EXPECT_EQ(Effects().GetControl(1).GetIndex(), FxParameter(Focus(), 5));
  EXPECT_EQ(&first.GetSelection(), selection.Get());
  ASSERT_TRUE(Parameters(Focus()).GetDescription(FxParameter(Focus(), 4)).GetFlags() & 2u);
  // The literal pins the id itself: the next check alone would still pass if the constant and the
  // control changed together.
  EXPECT_EQ(first.GetDragDropID().GetValue(), 0x0D22D3C4u);
  EXPECT_EQ(first.GetDragDropID(), kDstFX[4]);

  Key32 dropped;
  // The handler sits on the view, not on the control, so it also shows that the drop message
  // travels up to the view.
  GLX::SetDelegate<Plexa::ControlDropMsg>(*view, [&](GLX::Object&, Plexa::ControlDropMsg& msg) {
    dropped = msg.GetDestination();
    return true;
  });
  Reference<Plexa::Control::DragSource> source(
      new (Vantor::Heap{}) Plexa::Control::DragSource(Focus().GetParameters(), kSrcLfo[0]));
  Reference<GLX::Object> dragged(new (Vantor::Heap{}) GLX::Object());
  // The drag data is stored under the type index of DragSource, the key that tells a target what
  // kind of thing is being dragged.
  GLX::Detail::StoreDragData(*dragged, Key32(Vantor::RunTimeTypeIndex<Plexa::Control::DragSource>::value), *source);
  GLX::Event msg(GLX::MsgID::kDragDrop);
  Vantor::Data::Detail::Setter<GLX::Object>::Set(msg, GLX::Property::kDragSource, *dragged);
  EXPECT_TRUE(first.OnMessage(first, msg));
  EXPECT_EQ(dropped.GetValue(), 0x0D22D3C4u);
}

TEST_F(VoiceFxViewEditTest, TheShownPagesPowerButtonSitsInTheTabBar) {
  EXPECT_EQ(&Effects().GetPowerButton().GetParent(), &view->GetTabBar());
  // Floating, at the far end, fitted across the bar.
  EXPECT_EQ(Effects().GetPowerButton().GetLayoutData().align_flags & 0x3F,
            GLX::kPositioningFloat | GLX::kOrientationFar << 2 | GLX::kOrientationFit << 4);
  // Switching the page swaps the buttons at once, so the parents can be checked without a Frame.
  view->GetPages().SetIndex(VoiceFxView::kSendsTab);
  EXPECT_EQ(&SendsPage().GetPowerButton().GetParent(), &view->GetTabBar());
  EXPECT_NE(&Effects().GetPowerButton().GetParent(), &view->GetTabBar());
}

TEST_F(VoiceFxViewEditTest, ChoosingAuxAndTheThirdSlotEncodes0102) {
  view->GetPages().SetIndex(VoiceFxView::kSendsTab);
  ChooseSlot(2);
  // The tab comes first, then the slot: the state 0x0201 written low byte first in four bytes.
  EXPECT_EQ(Encoded(*view), (std::vector<unsigned char>{0x01, 0x02, 0x00, 0x00}));
  view->Reset();
  EXPECT_EQ(Encoded(*view), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST_F(VoiceFxViewEditTest, DecodeTakesFourBytesAndReadsATabOrSlotOutOfRangeAsZero) {
  struct Case {
    std::vector<unsigned char> bytes;
    std::uint32_t state;
  };
  // The order of the cases matters, because they decode into one view. The second reads slot 200
  // as 0 and leaves 0x0001, and the two short inputs after it must leave that same value. In the
  // fifth, tab 5 is read as 0 while slot 1 is kept.
  const Case cases[] = {
      {{0x01, 0x02, 0x00, 0x00}, 0x0201u},
      {{0x01, 0xC8, 0x00, 0x00}, 0x0001u},
          {{0x01, 0x03}, 0x0001u},  // too short: the state before stays
      {{0x01, 0x03, 0x00}, 0x0001u},
      {{0x05, 0x01, 0x00, 0x00}, 0x0100u},
      {{0x00, 0x03, 0x7F, 0x7F}, 0x0300u},
  };
  for (const Case& c : cases) {
    Vantor::Data::Decoder decoder(c.bytes.data(), c.bytes.data() + c.bytes.size());
    view->Decode(decoder);
    EXPECT_EQ(view->GetState(), c.state) << c.bytes.size() << " bytes";
    // Fewer than four bytes must also leave the decoder marked as failed, so a caller can notice
    // the cut input.
    EXPECT_EQ(decoder.IsFailed(), c.bytes.size() < 4);
  }
}

// A slot byte of 200 from a host's project used to make the next effect
// choice grow every selected group to 201 slots.
TEST_F(VoiceFxViewEditTest, ADecodedSlotPastTheFourthDoesNotGrowTheGroups) {
  const unsigned char bytes[4] = {0x00, 0xC8, 0x00, 0x00};
  Vantor::Data::Decoder decoder(bytes, bytes + 4);
  view->Decode(decoder);
  Frame();
  // The out-of-range slot was read as 0, so the choice lands in the first slot and one slot is
  // enough.
  Effects().SelectFx(Fx::kFxHP12);
  for (Group* group : groups) EXPECT_EQ(group->GetVoiceFX().GetNumSlot(), 1u);
}

TEST_F(VoiceFxViewEditTest, TheSendsShowTheFocusGroupsAuxAndSwitchEveryGroup) {
  view->GetPages().SetIndex(VoiceFxView::kSendsTab);
  Frame();
  Sends::Strip& first = SendsPage().GetStrip(0);
  EXPECT_EQ(TextOf(first.GetLabel()), L"SEND 1");
  EXPECT_EQ(TextOf(SendsPage().GetStrip(1).GetLabel()), L"SEND 2");
  EXPECT_TRUE(SendsPage().GetStrip(1).CheckState(Key32("last")));
  EXPECT_FALSE(first.CheckState(Key32("last")));
  EXPECT_EQ(first.GetLevel().GetIndex(), 4u);
  EXPECT_EQ(SendsPage().GetStrip(1).GetLevel().GetIndex(), 5u);
  EXPECT_EQ(TextOf(first.GetOutputPopup()), Wide(Vantor::WString(GetOutputLabel(6))));
  EXPECT_FALSE(IsActive(first.GetOutputPopup())) << "send 1 starts off";
  EXPECT_FALSE(first.GetLevel().IsEnabled());

  // Gives this group another bus than the focus group's, so that copying the focus group's whole
  // aux value would show. The press must change 0x0300 to 0x0301 here.
  groups[0]->SetAux(0, false, 3);
  Press(first.GetEnableButton());
  Frame();
  EXPECT_EQ(NewestStep(), L"Enable Send 1");
  for (Group* group : groups) EXPECT_EQ(group->GetAux(0) & 0xFF, 1u);
  EXPECT_EQ(groups[0]->GetAux(0) >> 8, 3u) << "each group keeps its bus";
  EXPECT_TRUE(IsActive(first.GetOutputPopup()));
  EXPECT_TRUE(IsActive(first.GetLabel()));
  // The group turns the level's parameter editable at its refresh, after the
  // frame that showed the press; the level used to stay disabled from then on.
  network->Refresh();
  Frame();
  EXPECT_TRUE(first.GetLevel().IsEnabled()) << "the level follows its send";
  EXPECT_TRUE(IsActive(first.GetLevel().GetWidget()));

  // Switches the whole section in each group. Send 1 was turned on above, yet its strip must go
  // inactive with the section.
  Press(SendsPage().GetPowerButton());
  Frame();
  EXPECT_EQ(NewestStep(), L"Disable Aux");
  for (Group* group : groups) EXPECT_FALSE(group->AuxesEnabled());
  EXPECT_FALSE(IsActive(first.GetOutputPopup()));
  EXPECT_FALSE(first.GetLevel().IsEnabled());
}

TEST_F(VoiceFxViewEditTest, TheOutputMenuListsTheBusesAndBus2KeepsEachGroupsOnFlag) {
  // One group starts with the send on and the others with it off, so the choice of a bus can be
  // seen to leave the flags alone.
  groups[0]->SetAux(0, true, 0);
  Reference<GLX::Menu> menu = GLX::Menu::Create();
  Sends::Strip& first = SendsPage().GetStrip(0);
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<GLX::Object>::Set(properties, GLX::Property::kMenu, *menu);
  // Sends the popup the message of an opening menu, with the test's own menu attached for the
  // strip to fill.
  GLX::Event::Emit(first.GetOutputPopup(), GLX::MsgID::kMenuOpen, std::move(properties));
  std::vector<std::wstring> buses;
  for (unsigned int bus = 0; bus < engine.GetComponent().GetNumOutput(); ++bus)
    buses.push_back(Wide(Vantor::WString(GetOutputLabel(bus))));
  EXPECT_EQ(RowsOf(*menu), buses);
  Vantor::Data::Dynamic chosen;
  // The menu has one row per output and no separators, so index 2 is bus 2.
  Vantor::Data::Detail::Setter<unsigned int>::Set(chosen, GLX::Property::kIndex, 2u);
  GLX::Event::Emit(*menu, Key32("MenuSelect"), std::move(chosen));
  EXPECT_EQ(NewestStep(), L"Set Send 1 Output " + Wide(Vantor::WString(GetOutputLabel(2))));
  // The bus sits above the low byte: 0x0001 becomes 0x0201 in the first group, while the low byte
  // of groups[1] stays 0.
  for (Group* group : groups) EXPECT_EQ(group->GetAux(0) >> 8, 2u);
  EXPECT_EQ(groups[0]->GetAux(0) & 0xFF, 1u);
  EXPECT_EQ(groups[1]->GetAux(0) & 0xFF, 0u);
}

TEST_F(VoiceFxViewEditTest, AnEmptySelectionShowsXAndYWithEverythingOff) {
  Effects().SelectFx(Fx::kFxLP12);
  Frame();
  // Makes sure the knob was connected before, or the later check that it is not would prove
  // nothing.
  ASSERT_TRUE(Effects().GetControl(0).IsConnected());
  // Discards the groups themselves instead of deselecting them; after the next Frame the selection
  // must have noticed and be empty.
  for (Group* group : groups) group->Discard(false);
  Frame();
  ASSERT_FALSE(*selection);
  // The control's rebuild used to empty the texts after the page had set them.
  EXPECT_EQ(TextOf(Effects().GetControl(0)), L"X");
  EXPECT_EQ(TextOf(Effects().GetControl(1)), L"Y");
  EXPECT_FALSE(Effects().GetControl(0).IsConnected());
  EXPECT_TRUE(Effects().GetSlotPower().CheckState(GLX::kDisabled));
  EXPECT_TRUE(Effects().GetPopup().CheckState(GLX::kDisabled));
  EXPECT_FALSE(SendsPage().GetStrip(0).GetLevel().IsConnected());
  const unsigned int steps = UndoSteps();
  // With no group to edit, these calls must neither fail nor leave an empty step in the history.
  Effects().SelectFx(Fx::kFxLP12);
  Effects().ToggleBypass();
  SendsPage().ToggleBypass();
  EXPECT_EQ(UndoSteps(), steps);

  // The popup used to stay out of the mouse's reach once a group was selected again.
  Group& added = Group::Create(engine);
  // The slot is set on the group before it is selected, so the view has to read it from the group
  // and not from an edit of its own.
  Nodal::VoiceFX::SetSlot(added.GetVoiceFX(), 0, {Fx::kFxLP12, true, 0});
  selection->Select(added);
  Frame();
  EXPECT_TRUE(Effects().GetPopup().MouseEnabled() & 1u);
  EXPECT_FALSE(Effects().GetPopup().CheckState(GLX::kDisabled));
  EXPECT_TRUE(Effects().GetControl(0).IsConnected());
}

/// A child style id of parent, made and stored there.
GLX::Style& AddChild(GLX::Style& parent, const char* id) {
  // The Reference takes over the new style, and the parent keeps it from the next line on, so the
  // returned reference outlives this function.
  Reference<Vantor::Object> child(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32(id)));
  parent.OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32(id)), child);
  return static_cast<GLX::Style&>(*child);
}

TEST_F(VoiceFxViewEditTest, TheCompiledStyleTakesEachChildByItsNameOncePerStyle) {
  Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  GLX::Style& power = AddChild(AddChild(*style, "header"), "Power");
  GLX::Style& slots = AddChild(*style, "Slots");
  GLX::Style& item = AddChild(slots, "Item");
  GLX::Style& send = AddChild(*style, "Send");
  GLX::Style& label = AddChild(send, "Label");
  GLX::Style& sideBar = AddChild(*style, "SideBar");
  GLX::Style& property = AddChild(sideBar, "Property");
  GLX::Style& control = AddChild(*style, "Control");
  GLX::Style& footer = AddChild(*style, "Footer");
  GLX::Style& enable = AddChild(footer, "Enable");
  GLX::Style& pulldown = AddChild(footer, "Pulldown");
  const auto& compiled = GLX::Detail::StyleRecordOf<VoiceFxView::Private::CStyle>(*style);
  // The pairs refer to the record's own members instead of copying them, so the record must stay
  // in place while they are compared.
  const std::pair<const Reference<GLX::Style>&, GLX::Style*> members[] = {
      {compiled.power, &power},     {compiled.slots, &slots},       {compiled.slotItem, &item},
      {compiled.send, &send},       {compiled.sendLabel, &label},   {compiled.sideBar, &sideBar},
      {compiled.property, &property}, {compiled.control, &control}, {compiled.footer, &footer},
      {compiled.enable, &enable},   {compiled.pulldown, &pulldown}};
  for (const auto& [member, expected] : members) EXPECT_EQ(member.Get(), expected);
  // A second request must give the same record, not an equal one, which shows that it is built
  // once and then reused.
  EXPECT_EQ(&GLX::Detail::StyleRecordOf<VoiceFxView::Private::CStyle>(*style), &compiled) << "kept in the style";

  // LP has an option, so the side bar holds at least one property button; without it the property
  // check further down would have no child to look at.
  Effects().SelectFx(Plexa::Engine::kFxLP12);
  Frame();
  view->SetStyle(*style);
  Frame();
  // Some styles serve several widgets: both pages' power buttons share one, as do the two popups
  // and the slot power with the send's enable button. A change to one of these rows reaches both
  // places.
  EXPECT_EQ(&Effects().GetPowerButton().GetBaseStyle(), &power);
  EXPECT_EQ(&SendsPage().GetPowerButton().GetBaseStyle(), &power);
  // Checks the fourth and last slot, which shows that the item style gets past the first button.
  EXPECT_EQ(&Effects().GetSlotButton(3).GetBaseStyle(), &item);
  EXPECT_EQ(&Effects().GetProperties().GetBaseStyle(), &sideBar);
  EXPECT_EQ(&static_cast<GLX::Object&>(*Effects().GetProperties().GetLast()).GetBaseStyle(), &property);
  EXPECT_EQ(&Effects().GetControl(1).GetBaseStyle(), &control);
  EXPECT_EQ(&Effects().GetSlotPower().GetBaseStyle(), &enable);
  EXPECT_EQ(&Effects().GetPopup().GetBaseStyle(), &pulldown);
  EXPECT_EQ(&SendsPage().GetStrip(1).GetBaseStyle(), &send);
  EXPECT_EQ(&SendsPage().GetStrip(1).GetLabel().GetBaseStyle(), &label);
  EXPECT_EQ(&SendsPage().GetStrip(0).GetOutputPopup().GetBaseStyle(), &pulldown);
  EXPECT_EQ(&SendsPage().GetStrip(0).GetEnableButton().GetBaseStyle(), &enable);
}

}  // namespace
}  // namespace Sampler::Testing

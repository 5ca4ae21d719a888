/*
 * Drives a MatrixView over a selection of groups with the messages that user input would produce,
 * then checks its rows, the groups' connections and the undo steps. A test adds connections to
 * groups, makes the view, emits events at its popups, knobs or buttons, and calls Frame so that
 * the view takes up changes before its rows are read. A refresh can replace rows, so they are
 * fetched anew afterwards or held by a Reference. Edits of a row also reach matching connections
 * of the other selected groups, which is why many tests compare several groups.
 */
#include "instrument/ui/MatrixView.h"

#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/MatrixViewConnection.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/tests/DisplayView.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::MenuImpl;
using Vantor::GLX::Object;
using Row = MatrixView::Connection;

class MatrixViewTest : public SamplerViewTest {
 protected:
  // The view was built on the base fixture's selection, so it goes before the base is torn down. A
  // test can end with a context menu still open, as RightClick leaves one.
  void TearDown() override {
    Vantor::GLX::CloseContextMenu();
    view = nullptr;
    SamplerViewTest::TearDown();
  }

  // The axis is set before the first refresh because rows differ by it: those of a vertical list
  // carry buttons. A second call replaces the earlier view, so rows taken from that one must not
  // be used any more.
  void MakeView(bool vertical) {
    view = new (Vantor::Heap{}) MatrixView(*selection);
    view->GetList().SetAxis(vertical, false, false, false);
    Frame();
  }
  void Frame() { Vantor::GLX::Core::Object::Internal::Refresh(*view); }
  /// The list's children, first to last.
  std::vector<Object*> Children() const {
    // The list's first child is the last one in the object tree, hence the walk from GetLast
    // backwards. Menu entries are read the same way below.
    std::vector<Object*> children;
    for (Vantor::GLX::Core::Object* at = view->GetList().GetLast(); at; at = at->GetPrevious())
      children.push_back(static_cast<Object*>(at));
    return children;
  }
  // The cast is unchecked and the list's last child is the add row, not a Row. With two
  // connections only 0 and 1 are valid here, although there are three children. An index past the
  // children throws from at().
  Row& RowAt(unsigned int i) const { return static_cast<Row&>(*Children().at(i)); }
  static std::wstring Text(const Object& object) { return Wide(Vantor::GLX::GetText(object, Vantor::Key32())); }
  /// The entries' texts in order, separators as "|".
  static std::wstring Entries(const MenuImpl& menu) {
    std::wstring text;
    for (const Vantor::GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
      if (!text.empty()) text += L' ';
      text += MenuImpl::IsSeparator(*entry) ? std::wstring(L"|") : Text(static_cast<const Object&>(*entry));
    }
    return text;
  }
  /// Presses the entry whose text is text.
  static void Choose(MenuImpl& menu, const wchar_t* text) {
    for (Vantor::GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
      auto& item = static_cast<Object&>(*entry);
      // Separators are ruled out before any text is compared, and the first entry that matches is
      // the only one pressed.
      if (MenuImpl::IsSeparator(item) || Text(item) != text) continue;
      Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
      item.Emit(press);
      return;
    }
    ADD_FAILURE() << "no entry " << std::wstring(text);
  }
  static void RightClick(Object& object) {
    Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
    // The right button is a property of the ordinary mouse-down message; without it this would be
    // the same press that Choose sends.
    Vantor::Data::Detail::Setter<bool>::Set(press, Vantor::GLX::Property::kRmb, true);
    object.Emit(press);
  }
  /// The menu a popup is handed to fill, as the popup behaviour opens it.
  static Reference<Vantor::GLX::Menu> OpenMenuOf(Object& popup) {
    // The menu starts empty and the popup's handler adds the entries. The returned reference keeps
    // it alive while the caller reads or presses them.
    Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
    Vantor::GLX::Event open(Vantor::GLX::MsgID::kMenuOpen);
    Vantor::Data::Detail::Setter<Object>::Set(open, Vantor::GLX::Property::kMenu, *menu);
    popup.Emit(open);
    return menu;
  }
  /// A dragged object carrying group's source.
  static Reference<Object> Dragged(Group& group, Vantor::Key32 source) {
    Reference<Object> dragged(new (Vantor::Heap{}) Object());
    Reference<Plexa::Control::DragSource> payload(
        new (Vantor::Heap{}) Plexa::Control::DragSource(group.GetParameters(), source));
    // The payload is filed under a key made from its type's run-time index, so a target can
    // recognise the dragged object by what it carries. The object itself is plain.
    Vantor::GLX::Detail::StoreDragData(*dragged, Vantor::Key32(Vantor::RunTimeTypeIndex<Plexa::Control::DragSource>::value),
                                       *payload);
    return dragged;
  }
  static bool Drag(Object& target, Vantor::Key32 id, Object& dragged) {
    Vantor::GLX::Event msg(id);
    Vantor::Data::Detail::Setter<Object>::Set(msg, Vantor::GLX::Property::kDragSource, dragged);
    // Emit gives a null object when nothing took the message, so true means that the drag was
    // accepted or the drop handled.
    return !Vantor::GLX::Core::IsNull(target.Emit(msg));
  }
  /// One stage of the knob's gesture, as the knob reports it.
  static void Stage(Row& row, Vantor::GLX::Transaction stage) {
    Vantor::Data::Dynamic properties;
    Vantor::Data::Detail::Setter<Vantor::GLX::Transaction>::Set(properties, Vantor::GLX::Property::kStage, stage);
    Vantor::Data::Detail::Setter<unsigned int>::Set(properties, Vantor::GLX::Property::kIndex, 0u);
    Vantor::GLX::Event::Emit(row.GetKnob(), Vantor::GLX::MsgID::kTransaction, std::move(properties));
  }
  /// A knob gesture through values.
  static void DragKnob(Row& row, std::initializer_list<float> values, bool end = true) {
    Stage(row, Vantor::GLX::kTransactionBegin);
    for (float value : values) {
      // The stage message carries only a stage and an index, not the value, so the knob must hold
      // the new value before the change is reported.
      row.GetKnob().SetValue(value);
      Stage(row, Vantor::GLX::kTransactionPerform);
    }
    // Passing false leaves the gesture open, for looking at the view in the middle of a drag or
    // for starting another gesture on top.
    if (end) Stage(row, Vantor::GLX::kTransactionEnd);
  }
  static const Nodal::Matrix::Connection& At(Group& group, unsigned int i) { return group.GetMatrix().GetConnection(i); }

  Reference<MatrixView, false> view;
};

TEST_F(MatrixViewTest, AFocusWithoutConnectionsShowsTheAddRowOnly) {
  MakeView(true);
  EXPECT_TRUE(Children().empty()) << "no focus, no add row";
  SelectGroups(1);
  Frame();
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(&Children()[0]->GetFirst()->GetParent(), Children()[0]) << "the add holder with its popup";
  EXPECT_EQ(Children()[0]->GetFirst(), &view->GetAddPopup());
}

TEST_F(MatrixViewTest, RowsShowSourceAmountAndDestinationWithButtonsOnlyInAVerticalList) {
  std::vector<Group*> groups = SelectGroups(1);
  Add(*groups[0], kSrcVelocity, kDstPitch, -4.5f);
  Add(*groups[0], kSrcAT, kDstFX[2], 0.5f);
  for (const bool vertical : {true, false}) {
    MakeView(vertical);
    // Two connections give two rows, and the add row comes last.
    ASSERT_EQ(Children().size(), 3u);
    Row& row = RowAt(0);
    EXPECT_EQ(row.HasButtons(), vertical);
    EXPECT_EQ(Text(row.GetSourcePopup()), L"Velocity");
    EXPECT_EQ(Text(row.GetDestPopup()), L"Pitch");
    EXPECT_EQ(Text(RowAt(1).GetDestPopup()), L"None X");
    EXPECT_FLOAT_EQ(row.GetKnob().GetValue(), -0.5f) << "the cube root of -4.5 / 36";
    // In a horizontal list the buttons still exist but are not children of the row, so their state
    // can be read in both layouts.
    EXPECT_EQ(&row.GetEnableButton().GetParent() == &row, vertical);
    EXPECT_EQ(&row.GetRemoveButton().GetParent() == &row, vertical);
    EXPECT_TRUE(row.GetEnableButton().CheckState(Vantor::GLX::kSelected));
  }
}

TEST_F(MatrixViewTest, ADragOfRowTwoChangesTheTwoMatchingGroupsInOneStepWithoutARebuild) {
  std::vector<Group*> groups = SelectGroups(3);
  for (Group* group : groups) {
    Add(*group, kSrcVelocity, kDstPan);
    Add(*group, kSrcAT, kDstAmp);
  }
  // The two connections added above put these at index 2 in each group. Groups 0 and 2 lead to the
  // pitch there and group 1 to the pan, so an edit of the focus's third row has to pass over group
  // 1.
  Add(*groups[0], kSrcPB, kDstPitch, 1.0f);
  Add(*groups[1], kSrcPB, kDstPan, 0.25f);
  Add(*groups[2], kSrcPB, kDstPitch, 2.0f);
  MakeView(true);
  // Holding the row keeps its address from being reused, so an equal address later proves that it
  // is the same row and not a rebuilt one.
  const Reference<Row> row(&RowAt(2));
  const unsigned int steps = UndoSteps();
  DragKnob(*row, {0.25f, 0.4f});
  Frame();
  EXPECT_EQ(&RowAt(2), row.Get()) << "no rebuild while dragging";
  DragKnob(*row, {0.5f}, false);
  Frame();
  EXPECT_EQ(&RowAt(2), row.Get());
  Stage(*row, Vantor::GLX::kTransactionEnd);
  Frame();
  EXPECT_EQ(&RowAt(2), row.Get()) << "nor after the own edits";
  EXPECT_FLOAT_EQ(At(*groups[2], 2).amount, 0.125f * 36.0f) << "the focus";
  EXPECT_FLOAT_EQ(At(*groups[0], 2).amount, 0.125f * 36.0f);
  EXPECT_FLOAT_EQ(At(*groups[1], 2).amount, 0.25f) << "another destination";
  // Two gestures make two steps, although together they made three value changes, each in two
  // groups.
  EXPECT_EQ(UndoSteps(), steps + 2);
  EXPECT_EQ(NewestStep(), L"Set Modulation Amount");
  // Only the second gesture is taken back. Group 0 returns to the last value of the first, 0.4
  // cubed times 36 = 2.304, and not to the 1.0 it started with.
  network->Undo();
  EXPECT_FLOAT_EQ(At(*groups[0], 2).amount, 1.0f * 0.4f * 0.4f * 0.4f * 36.0f);
}

TEST_F(MatrixViewTest, ABeginWithoutTheEndOfTheLastGestureClosesItsStepFirst) {
  // A lost grab used to leave the step open, so every later edit joined it.
  std::vector<Group*> groups = SelectGroups(1);
  Add(*groups[0], kSrcVelocity, kDstPan);
  MakeView(true);
  const unsigned int steps = UndoSteps();
  DragKnob(RowAt(0), {0.5f}, false);
  // This begin arrives while the gesture to 0.5 is still open. After it, that gesture counts as a
  // finished step, while the one to -0.5 is not counted until its own end is sent.
  DragKnob(RowAt(0), {-0.5f}, false);
  EXPECT_EQ(UndoSteps(), steps + 1) << "the gesture without an end is a step of its own";
  Stage(RowAt(0), Vantor::GLX::kTransactionEnd);
  EXPECT_EQ(UndoSteps(), steps + 2);
  // The pan has a range of 1, so the amount is just the cube of the knob's value: -0.5 cubed is
  // -0.125.
  EXPECT_FLOAT_EQ(At(*groups[0], 0).amount, -0.125f);
  SetSource(*selection, 0, kSrcAT);
  EXPECT_EQ(UndoSteps(), steps + 3) << "later edits are steps of their own";
  EXPECT_EQ(NewestStep(), L"Set Modulation Source");
  // SetSource changes the selection without going through the row, so the new label shows that the
  // view still follows edits other than its own gestures.
  Frame();
  EXPECT_EQ(Text(RowAt(0).GetSourcePopup()), L"AfterTouch") << "the view listens again";
}

TEST_F(MatrixViewTest, TypedAmountsReadAsPercentagesForARangeOfOne) {
  std::vector<Group*> groups = SelectGroups(2);
  for (Group* group : groups) Add(*group, kSrcVelocity, kDstPan, 0.2f);
  for (Group* group : groups) Add(*group, kSrcVelocity, kDstPitch, 3.0f);
  // SetConnection writes a whole connection, so source, destination and amount are repeated and
  // only the switch changes. The groups now differ in that switch alone, which typing an amount
  // must leave as it is.
  groups[0]->GetMatrix().SetConnection(*groups[0]->GetMatrix().Begin(1), {false, kSrcVelocity, kDstPitch, 3.0f});
  MakeView(true);
  RowAt(0).ApplyTyped(L"50");
  EXPECT_FLOAT_EQ(At(*groups[0], 0).amount, 0.5f);
  EXPECT_FLOAT_EQ(At(*groups[1], 0).amount, 0.5f);
  // The pitch has a range of 36, so the number typed is the amount itself: 12 gives 12.0, where 50
  // in the pan row gave 50 / 100 = 0.5.
  RowAt(1).ApplyTyped(L"12");
  EXPECT_FLOAT_EQ(At(*groups[1], 1).amount, 12.0f);
  EXPECT_FLOAT_EQ(At(*groups[0], 1).amount, 12.0f);
  // Typing used to copy the focus's switch to every group.
  EXPECT_FALSE(At(*groups[0], 1).enabled);
  EXPECT_EQ(NewestStep(), L"Set Modulation Amount");
  RowAt(1).ApplyTyped(L"99");
  EXPECT_FLOAT_EQ(At(*groups[1], 1).amount, 36.0f) << "held to the range";
  EXPECT_EQ(Wide(RowAt(0).GetTypedText()), L"50.0%");
  EXPECT_EQ(Wide(RowAt(1).GetTypedText()), L"36.00");
}

TEST_F(MatrixViewTest, TheMenusOfAHorizontalListCarryEnableAndRemove) {
  std::vector<Group*> groups = SelectGroups(1);
  Add(*groups[0], kSrcVelocity, kDstPan);
  // A horizontal row has no buttons, so its context menu gains Enable and its source menu ends
  // with Remove. A vertical row keeps Remove in the context menu all the same, but its source menu
  // ends with the sources.
  const struct {
    bool vertical;
    const wchar_t* context;
    const wchar_t* sourceEnd;
  } flows[] = {{false, L"Enable Set Value | Remove", L"| Remove"}, {true, L"Set Value | Remove", L"Mod Env 2 | LFO"}};
  for (const auto& flow : flows) {
    MakeView(flow.vertical);
    RightClick(RowAt(0).GetKnob());
    // A fatal check, because the pointer is dereferenced right below.
    ASSERT_NE(Vantor::GLX::ContextMenu::st_self, nullptr);
    EXPECT_EQ(Entries(*Vantor::GLX::ContextMenu::st_self), flow.context);
    const Reference<Vantor::GLX::Menu> sources = OpenMenuOf(RowAt(0).GetSourcePopup());
    EXPECT_TRUE(Entries(static_cast<MenuImpl&>(*sources)).ends_with(flow.sourceEnd))
        << Entries(static_cast<MenuImpl&>(*sources));
    const Reference<Vantor::GLX::Menu> destinations = OpenMenuOf(RowAt(0).GetDestPopup());
    EXPECT_TRUE(Entries(static_cast<MenuImpl&>(*destinations)).starts_with(L"Start Loop Pitch Amp Pan |"));
  }
  // The menu still open is the one from the loop's last pass, so this removes through the vertical
  // row.
  Choose(*Vantor::GLX::ContextMenu::st_self, L"Remove");
  EXPECT_EQ(groups[0]->GetMatrix().GetNumConnection(), 0u);
  EXPECT_EQ(NewestStep(), L"Remove Modulator");
}

TEST_F(MatrixViewTest, EnableTogglesTheMatchingConnectionsEachKeepingItsAmount) {
  std::vector<Group*> groups = SelectGroups(2);
  Add(*groups[0], kSrcVelocity, kDstPitch, 3.0f);
  Add(*groups[1], kSrcVelocity, kDstPitch, 6.0f);
  // Each group's own amount is read back into the connection that replaces it. The amounts stay 3
  // and 6, so one copied from the focus to the other group would be noticed.
  for (Group* group : groups)
    group->GetMatrix().SetConnection(*group->GetMatrix().Begin(0), {false, kSrcVelocity, kDstPitch, At(*group, 0).amount});
  MakeView(false);
  // The click goes to the row itself here, not to its knob, and opens a context menu as well.
  RightClick(RowAt(0));
  Choose(*Vantor::GLX::ContextMenu::st_self, L"Enable");
  EXPECT_EQ(NewestStep(), L"Enable Modulator");
  EXPECT_TRUE(At(*groups[0], 0).enabled);
  EXPECT_TRUE(At(*groups[1], 0).enabled);
  EXPECT_FLOAT_EQ(At(*groups[0], 0).amount, 3.0f);
  EXPECT_FLOAT_EQ(At(*groups[1], 0).amount, 6.0f);
  MakeView(true);
  Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
  // Both connections are enabled by now, so the same toggle works the other way and its undo step
  // takes the opposite name.
  RowAt(0).GetEnableButton().Emit(press);
  EXPECT_EQ(NewestStep(), L"Disable Modulator");
  EXPECT_FALSE(At(*groups[0], 0).enabled);
}

TEST_F(MatrixViewTest, ANewEffectRenamesTheRows) {
  std::vector<Group*> groups = SelectGroups(1);
  Add(*groups[0], kSrcVelocity, kDstFX[2]);
  MakeView(true);
  // Used only until the slot changes: the refresh after that can replace the row, so it is looked
  // up again.
  Row* const before = &RowAt(0);
  EXPECT_EQ(Text(before->GetDestPopup()), L"None X");
  // The third effect destination belongs to the slot with index 1, so filling this slot is what
  // changes the row's text.
  Nodal::VoiceFX::SetSlot(groups[0]->GetVoiceFX(), 1, {Plexa::Engine::kFxShape, true, 0});
  Frame();
  EXPECT_EQ(Text(RowAt(0).GetDestPopup()), L"Shape Compress");
}

TEST_F(MatrixViewTest, SourcesOfTheEngineDroppedOnTheViewAddAModulatorAndOnARowSetItsSource) {
  std::vector<Group*> groups = SelectGroups(2);
  MakeView(true);
  Reference<Object> dragged = Dragged(*groups[0], kSrcAT);
  EXPECT_TRUE(Drag(*view, Vantor::GLX::MsgID::kDragOver, *dragged));
  EXPECT_TRUE(Drag(*view, Vantor::GLX::MsgID::kDragDrop, *dragged));
  EXPECT_EQ(NewestStep(), L"Add Modulator");
  // The drop on the view reaches both selected groups, although the dragged source came from the
  // first one alone.
  for (Group* group : groups) {
    ASSERT_EQ(group->GetMatrix().GetNumConnection(), 1u);
    EXPECT_EQ(At(*group, 0).destination, Vantor::Key32()) << "no destination yet";
  }
  Frame();
  ASSERT_EQ(Children().size(), 2u);
  EXPECT_EQ(Text(RowAt(0).GetDestPopup()), L"None");
  Reference<Object> other = Dragged(*groups[0], kSrcVelocity);
  EXPECT_TRUE(Drag(RowAt(0), Vantor::GLX::MsgID::kDragOver, *other));
  EXPECT_TRUE(Drag(RowAt(0), Vantor::GLX::MsgID::kDragDrop, *other));
  EXPECT_EQ(At(*groups[0], 0).source, kSrcVelocity);
  EXPECT_EQ(At(*groups[1], 0).source, kSrcVelocity);
  TestEngine& foreign = MakeEngine();
  // This source is offered in the same way as the two accepted ones, except that its group belongs
  // to a second engine. The refusals therefore rest on where a source comes from.
  Reference<Object> stranger = Dragged(*foreign.GetComponent().GetGroups().GetFirstGroup(), kSrcPB);
  EXPECT_FALSE(Drag(RowAt(0), Vantor::GLX::MsgID::kDragOver, *stranger)) << "another engine's source";
  EXPECT_FALSE(Drag(*view, Vantor::GLX::MsgID::kDragOver, *stranger));
}

TEST_F(MatrixViewTest, ChoosingASourceFromTheAddMenuRevealsTheNewRowInAVerticalList) {
  std::vector<Group*> groups = SelectGroups(3);
  MakeView(true);
  const Reference<Vantor::GLX::Menu> add = OpenMenuOf(view->GetAddPopup());
  auto& menu = static_cast<MenuImpl&>(*add);
  Choose(menu, L"Velocity");
  // Choose only presses the entry. The menu's selection message is sent by hand, and a null answer
  // means that no handler consumed it.
  Vantor::GLX::Event select(Vantor::GLX::MsgID::kMenuSelect);
  EXPECT_TRUE(Vantor::GLX::Core::IsNull(menu.Emit(select))) << "left to the menu";
  for (Group* group : groups) EXPECT_EQ(group->GetMatrix().GetNumConnection(), 1u);
  Frame();
  ASSERT_EQ(Children().size(), 2u);
  EXPECT_EQ(Text(RowAt(0).GetDestPopup()), L"None");
}

// The add row keeps to the end of what the view shows: revealed at the
// rebuild, it would have shown where it stood, not the new row.
TEST_F(MatrixViewTest, ASourceChosenInAVerticalListScrollsItsNewRowIntoViewOnceLaidOut) {
  std::vector<Group*> groups = SelectGroups(1);
  // Six rows of 20 take 120, twice the view's height, so the seventh starts below the visible part
  // and only a scroll can show it.
  for (int i = 0; i < 6; ++i) Add(*groups[0], kSrcVelocity, kDstPan);
  MakeView(true);
  // Rows 20 high in a view of 60, the add row in the list's far padding.
  const Reference<Vantor::GLX::Style> style(new (Vantor::Heap{}) Vantor::GLX::Style(1.0f, Vantor::Key32("Matrix")));
  // The local reference ends with the lambda, so the style returned stays valid only because the
  // parent has stored it.
  const auto addChild = [&style](const char* id) -> Vantor::GLX::Style& {
    Reference<Vantor::Object> child(new (Vantor::Heap{}) Vantor::GLX::Style(1.0f, Vantor::Key32(id)));
    style->OnStoreObject(Vantor::Address::Of<Vantor::GLX::Style>(Vantor::Key32(id)), child);
    return static_cast<Vantor::GLX::Style&>(*child);
  };
  for (const char* id : {"item", "Add"})
    Vantor::Data::Detail::Setter<Vantor::GLX::Size>::Set(addChild(id), Vantor::Key32("size"), {80, 20});
  Vantor::Data::Detail::Setter<Vantor::GLX::Margin>::Set(addChild("content"), Vantor::Key32("padding"), {0, 0, 0, 20});
  view->SetStyle(*style);
  view->GetList().SetAxis(true, false, false, false);
  // Sizes are handed down by hand: first the view, then its body, with a refresh after each. The
  // clock tick comes last, when the rows have their places; a reveal any earlier would work with
  // old positions.
  const auto layOut = [this] {
    view->SetSize({80, 60});
    Frame();
    view->GetBody().SetSize(view->GetSize());
    Frame();
    view->OnClock(0.0f);
  };
  layOut();
  const Reference<Vantor::GLX::Menu> add = OpenMenuOf(view->GetAddPopup());
  Choose(static_cast<MenuImpl&>(*add), L"Velocity");
  Vantor::GLX::Event select(Vantor::GLX::MsgID::kMenuSelect);
  add->Emit(select);
  layOut();
  Vantor::GLX::Animation* scroll = Vantor::Data::Detail::Setter<Vantor::GLX::Animation>::Get(*view, Vantor::Key32("y"));
  ASSERT_NE(scroll, nullptr) << "no scroll";
  // Keeps the animation alive through the loop, even if the view lets go of it when it finishes.
  const Reference<Vantor::GLX::Animation> held(scroll);
  // Process returns false at the end, so the scroll runs through in steps of 0.1 without waiting
  // for real time.
  while (scroll->Process(0.1f)) {
  }
  layOut();
  ASSERT_EQ(Children().size(), 8u);
  // Taking the scroll offset from the row's place in the list gives its place in the view. For a
  // row at 120 and a view of 60, offsets from 80 to 120 pass both checks.
  const float top = RowAt(6).GetPosition().y - view->GetView().GetOffset().y;
  EXPECT_GE(top, 0.0f);
  EXPECT_LE(top + RowAt(6).GetSize().height, view->GetView().GetViewRange().height);
  EXPECT_GE(Children().back()->GetPosition().y, RowAt(6).GetPosition().y + RowAt(6).GetSize().height) << "the add row";
}

TEST_F(MatrixViewTest, ADraggedAmountShowsAsAPercentageForARangeOfOneElseWithTwoDecimals) {
  std::vector<Group*> groups = SelectGroups(1);
  Add(*groups[0], kSrcVelocity, kDstPan);
  Add(*groups[0], kSrcVelocity, kDstPitch);
  MakeView(true);
  Reference<Plexa::Testing::DisplayView> main(new (Vantor::Heap{}) Plexa::Testing::DisplayView());
  // With this parent, the amounts that the view reports during a drag arrive in the parent's value
  // display.
  view->SetParent(*main);
  const Plexa::ValueDisplay& display = *main->display;
  DragKnob(RowAt(0), {0.5f});
  EXPECT_EQ(Text(display.GetNameField()), L"Pan");
  EXPECT_EQ(Text(display.GetValueField()), L"12.5%");
  // The same knob value gives another amount here: 0.125 times the range of 36 is 4.5, where the
  // pan's range of 1 left 0.125, shown as 12.5%.
  DragKnob(RowAt(1), {0.5f});
  EXPECT_EQ(Text(display.GetNameField()), L"Pitch");
  EXPECT_EQ(Text(display.GetValueField()), L"4.50");
  // A change without its begin finds no records: nothing changes and 0 shows.
  Stage(RowAt(1), Vantor::GLX::kTransactionPerform);
  EXPECT_EQ(Text(display.GetValueField()), L"0.00");
  EXPECT_FLOAT_EQ(At(*groups[0], 1).amount, 4.5f);
  // The parent is a local and is released when the test body ends, before TearDown releases the
  // view, so the view leaves it first.
  view->Detach();
}

}  // namespace
}  // namespace Sampler::Testing

/*
 * Sends library messages straight to a control and checks its context menu, reset commands and
 * drop handling without a window. The main fixture wires a test engine, an assignment manager, a
 * recording editor and a main view, then hangs one control below the view, connected to the cutoff
 * parameter. Menu tests follow one path: right press, read the rows, choose an entry by its text,
 * then look at the parameter, the undo history or the editor's recorded calls. Assignments are
 * published by a clock call before the next menu is read. The remaining suites stand apart and
 * cover undo titles, box placement, hover fading and pane layout.
 */
#include "instrument/ui/tests/ControlTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/system/Platform.h"
#include "instrument/ui/AniPane.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/DragManager.h"
#include "instrument/ui/EnterOnHover.h"
#include "instrument/ui/SetValueBox.h"
#include "instrument/ui/tests/ControlMenuTesting.h"

#include <cmath>

// The control's context menu, its assignment rows and commands, the
// parents' entries, and the drags and drops of modulation sources, on a
// main view over a test engine.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Engine::AssignmentManager;
using Vantor::Key32;
using Vantor::Reference;
using Source = AssignmentManager::Source;

// Indices of the engine's parameters, a numbering separate from that of the module parameters in
// ControlTesting.h: kCutoff and kAttack are both 0 but belong to different components.
enum : unsigned int { kCutoff, kGate };

/// The deliverable a test plays, for its lifetime.
class ApplicationType {
 public:
  explicit ApplicationType(unsigned char type) noexcept : mOld(Vantor::System::kApplicationType) {
    // The type is process-wide state and shapes the menu as it is built, so tests declare this
    // object before the right press.
    Vantor::System::kApplicationType = type;
  }
  // Puts back the saved value, also when a failed ASSERT leaves the test body early, so the type
  // does not leak into later tests.
  ~ApplicationType() { Vantor::System::kApplicationType = mOld; }

 private:
  unsigned char mOld;
};

// Keeps a plain object between the view and the control, so that a test can hook the parent and
// catch the messages the control sends upwards.
class ControlMenuTest : public ControlTest {
 protected:
  // Builds from the model outwards: the manager takes the engine, the editor takes the manager,
  // and the view takes both engine and editor.
  void SetUp() override {
    ControlTest::SetUp();
    engine = &Nodal::Testing::Make<TestEngine>(*network);
    engine->Attach(network->GetRoot().GetAccess(engine->Edit()));
    params = &AddEngineParameters(*engine);
    manager = new (Vantor::Heap{}) Engine::AssignmentManagerImpl(*engine, nullptr, state, 128);
    editor = new (Vantor::Heap{}) RecordingEditor(*manager);
    view = new (Vantor::Heap{}) MenuView(*engine, *editor);
    parent = new (Vantor::Heap{}) GLX::Object();
    parent->SetParent(*view);
    control = new (Vantor::Heap{}) Control();
    control->SetParent(*parent);
    control->Connect(*params, kCutoff);
  }
  void TearDown() override {
    // The menu goes first, while the control and the view it was opened for still exist.
    GLX::CloseContextMenu();
    // Releases in the reverse order of SetUp, and before the base fixture takes down the library.
    // The plain pointer params is left alone, since gtest makes a new fixture object for the next
    // test.
    control = nullptr;
    parent = nullptr;
    view = nullptr;
    editor = nullptr;
    manager = nullptr;
    engine = nullptr;
    ControlTest::TearDown();
  }

  /// A right press on control; whether it was taken.
  static bool RightPress(Control& target) {
    GLX::Event press(GLX::MsgID::kMouseDown);
    // The button is told by this flag on an ordinary mouse-down, not by a message ID of its own.
    Vantor::Data::Detail::Setter<bool>::Set(press, GLX::Property::kRmb, true);
    return target.OnMessage(target, press);
  }
  // Uses EXPECT because gtest's fatal assertions need a function returning void. If the press is
  // refused, the rows are still read and the caller's comparison runs as well.
  std::vector<std::wstring> MenuOf(Control& target) {
    EXPECT_TRUE(RightPress(target));
    return MenuRows();
  }
  /// Chooses the entry of the open menu, as a press on it would.
  static void Choose(const std::wstring& text) {
    GLX::Object* entry = MenuEntry(text);
    // A missing entry ends this helper but not the calling test, which goes on to its own checks.
    // The text is narrowed character by character for the report, which suits the ASCII labels
    // used here.
    ASSERT_NE(entry, nullptr) << std::string(text.begin(), text.end());
    GLX::Event::Emit(*entry, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  }
  // Creates a new address object per call, so a test has to compare addresses by value, not by
  // pointer.
  Reference<Engine::ParamAddress> Address() const { return Engine::ParamAddress::Create(*engine, *params, kCutoff); }
  // The cast holds because SetUp creates exactly this implementation. Call it after assigning or
  // unassigning and before opening the next menu.
  void Publish() { static_cast<Engine::AssignmentManagerImpl&>(*manager).OnClock(); }

  Vantor::File::PropertySet state;
  Reference<TestEngine, false> engine;
  // Keeps nothing alive; use it while the engine exists.
  Nodal::Param::Component* params = nullptr;
  Reference<AssignmentManager, false> manager;
  Reference<RecordingEditor, false> editor;
  Reference<MenuView, false> view;
  Reference<GLX::Object, false> parent;
  Reference<Control, false> control;
};

TEST_F(ControlMenuTest, TheStandaloneMenuOffersResetSetValueAndMidiLearnOnly) {
  // Type 0 leaves out the automation row. A separator is reported as "-" in the list of rows.
  const ApplicationType standalone(0);
  EXPECT_EQ(MenuOf(*control), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Start MIDI Learn"}));
}

TEST_F(ControlMenuTest, APlugInAlsoOffersAnAutomationID) {
  // Both plug-in types must give the same rows. The cast to int below prints the type as a number,
  // where an unsigned char would print as a character.
  for (unsigned char type : {1, 2}) {
    const ApplicationType plugin(type);
    EXPECT_EQ(MenuOf(*control), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Start MIDI Learn",
                                                           L"Assign Automation ID"}))
        << int(type);
  }
}

TEST_F(ControlMenuTest, AssignedRowsOfferToUnassignTheirSourceWithItsNumber) {
  const ApplicationType plugin(1);
  // The numbers reach the labels unshifted: 74 reads as "CC74" and slot 3 as "P3".
  manager->Assign(Source(0, 74), Address());
  manager->Assign(Source::Slot(3), Address());
  Publish();
  EXPECT_EQ(MenuOf(*control), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Unassign MIDI CC74",
                                                         L"Unassign Automation ID P3"}));
  // Unassigning one source turns that row back into its learn entry, while the row of the other
  // source stays as it was.
  Choose(L"Unassign MIDI CC74");
  Publish();
  EXPECT_EQ(MenuOf(*control), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Start MIDI Learn",
                                                         L"Unassign Automation ID P3"}));
}

TEST_F(ControlMenuTest, LearningOpensTheEditorOnTheParameterAndArmsIt) {
  const ApplicationType plugin(1);
  const struct {
    const wchar_t* entry;
    std::vector<std::string> calls;
  } cases[] = {{L"Start MIDI Learn", {"SetView 0", "Select", "StartMidiLearn 0"}},
               {L"Assign Automation ID", {"SetView 1", "Select", "AssignAutomationID 0"}}};
  for (const auto& test : cases) {
    // The editor and view are shared by both passes, so their records are emptied first; otherwise
    // the second pass would also see the first one's calls.
    editor->calls.clear();
    view->shown = nullptr;
    ASSERT_TRUE(RightPress(*control));
    Choose(test.entry);
    // The order counts: choose the view, select the parameter, then arm. MIDI uses view 0 and
    // automation IDs use view 1.
    EXPECT_EQ(editor->calls, test.calls);
    EXPECT_EQ(view->shown, editor.Get()) << "shown as the side pane";
    EXPECT_TRUE(*editor->selected == *Address());
  }
}

TEST_F(ControlMenuTest, AControlOfAnotherModuleGetsOnlyResetAndSetValue) {
  Reference<Control> other(new (Vantor::Heap{}) Control());
  other->SetParent(*parent);
  // This parameter lives on a module of its own, not on the view's engine, so the menu ends after
  // Set Value, without even a separator.
  other->Connect(AddModule(), kAttack);
  EXPECT_EQ(MenuOf(*other), (std::vector<std::wstring>{L"Reset", L"Set Value"}));
}

TEST_F(ControlMenuTest, ARightPressOutsideAMainViewIsSwallowedWithoutAMenu) {
  // Cuts the control off from its parent and thereby from the main view; the press must still
  // count as taken.
  control->Detach();
  EXPECT_TRUE(RightPress(*control));
  EXPECT_EQ(GLX::ContextMenu::st_self, nullptr);
}

TEST_F(ControlMenuTest, AParentsEntriesComeAfterASeparator) {
  // The handler appends to the menu it is handed and adds no separator itself, yet one is expected
  // in front of its entry.
  GLX::SetDelegate<ControlMenuMsg>(*parent, [this](GLX::Object&, ControlMenuMsg& msg) {
    EXPECT_EQ(&msg.GetControl(), control.Get());
    msg.GetMenu().AddItem(L"Remove Modulation", GLX::Text::kClipNone);
    return true;
  });
  const ApplicationType standalone(0);
  EXPECT_EQ(MenuOf(*control), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Start MIDI Learn", L"-",
                                                         L"Remove Modulation"}));
}

TEST_F(ControlMenuTest, AParentThatAddsNothingGetsNoSeparator) {
  const ApplicationType standalone(0);
  GLX::SetDelegate<ControlMenuMsg>(*parent, [](GLX::Object&, ControlMenuMsg&) { return false; });
  // The four rows are Reset, Set Value, the separator and Start MIDI Learn; a fifth would be a
  // separator with nothing after it.
  EXPECT_EQ(MenuOf(*control).size(), 4u);
}

TEST_F(ControlMenuTest, ResetReturnsToTheDefaultInOneUndoStep) {
  // Moves the value off its default of 12, so that the reset has something to change.
  params->GetAllocation().SetValueMT(kCutoff, DSP::Integral32(30.0f));
  ASSERT_TRUE(RightPress(*control));
  // Counted once the menu is open, so the difference below belongs to the chosen command alone.
  const unsigned int steps = UndoSteps();
  Choose(L"Reset");
  EXPECT_EQ(Value(*params, kCutoff).GetFloat(), 12.0f);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Cutoff");
}

TEST_F(ControlMenuTest, ResetOfASelectionResetsEveryMatchingModuleInOneStep) {
  Nodal::Param::Component& first = AddModule();
  Nodal::Param::Component& second = AddModule();
  Reference<ModuleSelection> selection(new (Vantor::Heap{}) ModuleSelection());
  selection->Select(first.GetModule());
  selection->Select(second.GetModule());
  // 7 lies within the range of -10 to 10 and differs from the default of 2, so a module the reset
  // missed would show.
  for (Nodal::Param::Component* component : {&first, &second})
    component->GetAllocation().SetValueMT(kSteps, DSP::Integral32(7));
  Reference<Control> edited(new (Vantor::Heap{}) Control());
  edited->SetParent(*parent);
  // The control is connected to the first module; the second is reached through the selection
  // passed here. Both changes must share a single undo step.
  edited->Connect(first, kSteps, *selection);
  ASSERT_TRUE(RightPress(*edited));
  const unsigned int steps = UndoSteps();
  Choose(L"Reset");
  EXPECT_EQ(Value(first, kSteps).GetInt(), 2);
  EXPECT_EQ(Value(second, kSteps).GetInt(), 2);
  EXPECT_EQ(UndoSteps(), steps + 1);
}

/// A dragged object carrying payload as a typed drag does.
template <class T>
Reference<GLX::Object> Dragged(T& payload) {
  Reference<GLX::Object> dragged(new (Vantor::Heap{}) GLX::Object());
  // The key comes from T as deduced at the call, so a drag source and a parameter component are
  // stored under different keys and the receiver can tell them apart.
  GLX::Detail::StoreDragData(*dragged, Key32(Vantor::RunTimeTypeIndex<T>::value), payload);
  return dragged;
}

// Delivers a drag-over or a drop, as id says, and returns whether target took it. A temporary from
// Dragged lives until the end of the caller's full expression, hence through this call.
bool Offer(Control& target, Key32 id, GLX::Object& dragged) {
  GLX::Event msg(id);
  Vantor::Data::Detail::Setter<GLX::Object>::Set(msg, GLX::Property::kDragSource, dragged);
  return target.OnMessage(target, msg);
}

TEST_F(ControlMenuTest, AModulationSourceIsAcceptedOnlyOnItsOwnComponentWithADragDropID) {
  Reference<Control::DragSource> own(new (Vantor::Heap{}) Control::DragSource(*params, Key32("LFO1")));
  // Carries the same key as the control's own source, so the component is the one difference that
  // can cause the refusal.
  Reference<Control::DragSource> foreign(new (Vantor::Heap{}) Control::DragSource(AddModule(), Key32("LFO1")));
  Reference<Nodal::Param::Component> other(AddModule());
  EXPECT_FALSE(Offer(*control, GLX::MsgID::kDragOver, *Dragged(*own))) << "no drag-drop id yet";
  // The same drag is refused before this call and accepted after it, which ties the refusal to the
  // missing ID.
  control->SetDragDropID(Key32("Cutoff"));
  EXPECT_TRUE(Offer(*control, GLX::MsgID::kDragOver, *Dragged(*own)));
  EXPECT_FALSE(Offer(*control, GLX::MsgID::kDragOver, *Dragged(*foreign))) << "a drag from another component";
  EXPECT_FALSE(Offer(*control, GLX::MsgID::kDragOver, *Dragged(*other))) << "no modulation source";
  // An object with no drag data at all must be refused too, not just one with data of another
  // type.
  Reference<GLX::Object> bare(new (Vantor::Heap{}) GLX::Object());
  EXPECT_FALSE(Offer(*control, GLX::MsgID::kDragOver, *bare));
}

TEST_F(ControlMenuTest, ADragOverRegistersTheHighlightOfTheDragOverStyle) {
  Reference<Control::DragSource> own(new (Vantor::Heap{}) Control::DragSource(*params, Key32("LFO1")));
  // No drag-drop ID is set in this test, so the result of the offer is ignored: the highlight
  // depends on the style, not on whether the drag is accepted.
  Offer(*control, GLX::MsgID::kDragOver, *Dragged(*own));
  EXPECT_FALSE(DragManager::GetDragOverVisualisation(*control)) << "the style has no DragOver child";
  Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  Reference<Vantor::Object> child(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32("DragOver")));
  style->OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32("DragOver")), child);
  control->SetStyle(*style);
  // No frame runs here, so the new style is applied by hand before the second offer.
  control->ApplyStyle();
  Offer(*control, GLX::MsgID::kDragOver, *Dragged(*own));
  EXPECT_TRUE(DragManager::GetDragOverVisualisation(*control));
}

TEST_F(ControlMenuTest, ADropEmitsTheSourceAndControlIDs) {
  control->SetDragDropID(Key32("Cutoff"));
  Key32 source, destination;
  // Copies the IDs into locals, since the message is handed over by reference for the duration of
  // the call.
  GLX::SetDelegate<ControlDropMsg>(*parent, [&](GLX::Object&, ControlDropMsg& msg) {
    source = msg.GetSource();
    destination = msg.GetDestination();
    return true;
  });
  Reference<Control::DragSource> own(new (Vantor::Heap{}) Control::DragSource(*params, Key32("LFO1")));
  EXPECT_TRUE(Offer(*control, GLX::MsgID::kDragDrop, *Dragged(*own)));
  EXPECT_EQ(source, Key32("LFO1"));
  EXPECT_EQ(destination, Key32("Cutoff"));
  Reference<Nodal::Param::Component> other(AddModule());
  EXPECT_FALSE(Offer(*control, GLX::MsgID::kDragDrop, *Dragged(*other)));
}

TEST_F(ControlMenuTest, TheMessageIDsAndArgumentKeysAreFixed) {
  // Compared with literals, so a changed ID or a swapped order of the argument keys fails here.
  EXPECT_EQ(ControlMenuMsg::kID.GetValue(), 0x4A035885u);
  EXPECT_EQ(ControlMenuMsg::kKeys[0].GetValue(), 0xD379D0E6u);
  EXPECT_EQ(ControlMenuMsg::kKeys[1].GetValue(), 0x7C9A911Au);
  EXPECT_EQ(ControlDropMsg::kID.GetValue(), 0xB84C5840u);
  EXPECT_EQ(ControlDropMsg::kKeys[0].GetValue(), 177670u);
  EXPECT_EQ(ControlDropMsg::kKeys[1].GetValue(), 177671u);
}

TEST(BoolTransactionStringTest, NamesTheSwitchAfterItsNewState) {
  const struct {
    const wchar_t* name;
    bool enable;
    const wchar_t* title;
  } cases[] = {{L"Loop", true, L"Enable Loop"}, {L"Loop", false, L"Disable Loop"}, {L"", true, L"Enable "},
               {L"", false, L"Disable "}};
  for (const auto& test : cases)
    EXPECT_EQ(Wide(GetBoolTransactionString(Vantor::WStringView(test.name), test.enable)), test.title) << test.name;
}

TEST(SetValueBoxPlacementTest, TheBoxIsCentredInWholePixelsAndKeptInside) {
  // The result is start + span/2 - extent/2, with the halves rounded separately, then held between
  // 0 and bound - extent. Third row: 100 + 22 - 30 = 92. Fourth: 380 + 10 - 30 = 360, cut to 400 -
  // 60 = 340. In the last row bound - extent is -100, and the lower limit of 0 wins.
  const struct {
    float start, span, extent, bound, expected;
  } cases[] = {
      {100, 40, 60, 400, 90},   // centred
      {100, 41, 60, 400, 90},   // 20.5 rounds to even 20
      {100, 43, 61, 400, 92},   // 21.5 to 22, -30.5 to -30
      {380, 20, 60, 400, 340},  // near the right edge: its right edge meets the window's
      {0, 10, 60, 400, 0},      // near the left edge
      {100, 40, 500, 400, 0},   // wider than the window: from the left edge
  };
  for (const auto& test : cases)
    EXPECT_EQ(Detail::CentreInside(test.start, test.span, test.extent, test.bound), test.expected) << test.start;
}

// Mouse messages go to one object while the opacity of its child is watched, with the fade clocked
// by hand instead of in real time.
class HoverTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    hover = new (Vantor::Heap{}) GLX::Object();
    faded = new (Vantor::Heap{}) GLX::Object();
    faded->SetParent(*hover);
    EnableEnterOnHover(*hover, *faded);
  }
  void TearDown() override {
    // The child is released before its parent, and both before the library.
    faded = nullptr;
    hover = nullptr;
    HeldLibraryTest::TearDown();
  }
  void Send(Key32 id) { GLX::Event::Emit(*hover, id, Vantor::Data::Dynamic()); }
  /// Clocks the fade for at most limit seconds; the time it ran.
  float Run(float limit) {
    GLX::Animation* fade = Vantor::Data::Detail::Setter<GLX::Animation>::Get(*faded, Key32());
    // With no fade stored on the object, -1 lies far from the expected durations, so the caller's
    // comparison fails.
    if (!fade) return -1;
    float elapsed = 0;
    while (elapsed < limit && fade->Process(kTick)) elapsed += kTick;
    // The tick on which Process reports the end is not added, so the time can fall a tick short;
    // callers allow two ticks either way. The limit keeps a fade that does not end from looping
    // forever.
    return elapsed;
  }
  float Opacity() const { return GLX::GetOpacity(*faded, Key32()); }

  static constexpr float kTick = 0.0025f;
  Reference<GLX::Object, false> hover;
  Reference<GLX::Object, false> faded;
};

TEST_F(HoverTest, EnteringFadesInToThreeQuartersAndLeavingFadesOut) {
  EXPECT_EQ(Opacity(), 0.0f);
  Send(GLX::MsgID::kMouseEnter);
  EXPECT_NEAR(Run(1), 0.25f, 2 * kTick);
  EXPECT_FLOAT_EQ(Opacity(), 0.75f);
  Send(GLX::MsgID::kMouseLeave);
  // The way in covers 0.75 in 0.25 seconds, but the way out takes 0.25 seconds per full unit of
  // opacity: 0.75 * 0.25 = 0.1875 seconds.
  EXPECT_NEAR(Run(1), 0.75f * 0.25f, 2 * kTick);
  EXPECT_FLOAT_EQ(Opacity(), 0.0f);
}

TEST_F(HoverTest, AQuickLeaveFadesFromWhereTheEntryGotInLessTime) {
  Send(GLX::MsgID::kMouseEnter);
  // Stops the clock at 0.1 of the 0.25 seconds. The checks below ask just for a value strictly
  // between the ends, without assuming the shape of the curve.
  Run(0.1f);
  const float reached = Opacity();
  ASSERT_GT(reached, 0.0f);
  ASSERT_LT(reached, 0.75f);
  Send(GLX::MsgID::kMouseLeave);
  // The time shrinks with the opacity reached: from 0.3, for example, it would be 0.075 seconds.
  EXPECT_NEAR(Run(1), reached * 0.25f, 2 * kTick);
}

using AniPaneTest = Vantor::GLX::Testing::HeldLibraryTest;

TEST_F(AniPaneTest, EveryChildTakesThePanesSizeAndTheSlotsStartEmpty) {
  Reference<Detail::AniPane> pane(new (Vantor::Heap{}) Detail::AniPane());
  for (unsigned int i = 0; i < Detail::AniPane::kSlots; ++i) {
    // Before anything is shown, the slots share the pane's inner object and none is active.
    EXPECT_EQ(pane->GetSlot(i).object.Get(), &pane->GetInner());
    EXPECT_FALSE(pane->GetSlot(i).active);
  }
  EXPECT_EQ(pane->GetEntryCount(), 0u);
  EXPECT_EQ(pane->ClipEnabled(), std::make_pair(true, true));
  Reference<GLX::Object> list(new (Vantor::Heap{}) GLX::Object());
  list->SetParent(*pane);
  pane->SetSize({200, 120});
  // The list is given no size of its own; the refresh, run by hand here, is what passes the pane's
  // size on to it.
  GLX::Core::Object::Internal::Refresh(*pane);
  EXPECT_EQ(list->GetSize(), (GLX::Size{200, 120}));
}

}  // namespace
}  // namespace Plexa::Testing

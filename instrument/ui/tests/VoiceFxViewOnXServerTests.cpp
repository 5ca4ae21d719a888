// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/VoiceFxViewTesting.h"

#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"

#include <gtest/gtest.h>

#include <string>

// The voice-effect view in a window of the X11 layer, played by xdotool:
// three groups of a sampler engine, slots chosen, set from the effect menu
// and dragged, and a send's output chosen from its menu.

namespace Sampler::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
using Vantor::Data::Detail::Setter;
namespace Fx = Plexa::Engine;

// The child's only other holder is the local Reference, which goes at the return, so the result
// stays good because parent took the child in. A size whose width is 0, as the default has, is not
// written.
GLX::Style& AddChild(GLX::Style& parent, const char* id, GLX::Size size = {0, 0}) {
  Reference<Vantor::Object> child(GLX::Testing::MakeStyle());
  auto& made = static_cast<GLX::Style&>(*child);
  if (size.width > 0) GLX::Testing::PutNumbers(made, "size", {size.width, size.height});
  parent.OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32(id)), child);
  return made;
}

// Reads the group's own component, not the view, so a test can tell what was stored from what is
// shown.
Key32 TypeIn(const Group& group, unsigned int slot) { return Nodal::VoiceFX::GetSlot(group.GetVoiceFX(), slot).type; }

/// A popup style whose menus have 100 x 16 entries and 100 x 4 separators.
void AddPopupStyle(GLX::Style& popup) {
  GLX::Style& menu = AddChild(popup, "menu");
  Setter<Key32>::Set(menu, Key32("animate"), Key32("false"));
  // Choose waits until its entry is exactly 100 wide, so a new width here needs the same change
  // there.
  AddChild(menu, "item", {100, 16});
  AddChild(menu, "separator", {100, 4});
}

// Three selected groups and the view on them, shown in a real window. Input goes out through
// xdotool and arrives some frames later, so a test waits with RunUntil for each result before it
// checks or clicks again.
class VoiceFxViewOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or a fatal failure in the base only returns from the base's SetUp. Without this check
    // the code below would run on without the window.
    if (IsSkipped() || HasFatalFailure()) return;
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    engine = &Nodal::Testing::Make<TestEngine>(*network, ViewSamplerClass());
    engine->Attach(network->GetRoot().GetAccess(engine->Edit()));
    selection = new (Vantor::Heap{}) Selection(*engine);
    groups = {engine->GetComponent().GetGroups().GetFirstGroup()};
    while (groups.size() < 3) groups.push_back(&Group::Create(*engine));
    // The groups are selected in order, so groups[0] is the engine's own first group and groups[2]
    // is the last one selected.
    for (Group* group : groups) selection->Select(*group);
    view = new (Vantor::Heap{}) VoiceFxView(*selection, *hints);
    view->SetStyle(*MakeViewStyle());
    Show(*view);
    // The four 50-unit slots centred in the 300-unit row.
    ASSERT_TRUE(RunUntil([&] { return GLX::GetAbsRect(Effects().GetSlotButton(0)).x == 50; })) << "laid out";
  }
  // Takes things down against the order of SetUp: the view before the selection it shows, the
  // selection before its engine, the engine before its network. It also runs after a skipped
  // SetUp, hence the test for the window.
  void TearDown() override {
    GLX::CloseContextMenu();
    // Gives the window the null object as its content, so that it lets go of the view before the
    // view's own reference is cleared below.
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mContent = nullptr;
    view = nullptr;
    selection = nullptr;
    engine = nullptr;
    network = nullptr;
    nodal = nullptr;
    GuiWindowTest::TearDown();
  }

  /// Tabs and buttons 50 x 20, controls 40 x 40, popups 100 x 20.
  static Reference<GLX::Style> MakeViewStyle() {
    Reference<GLX::Style> style = GLX::Testing::MakeStyle();
    GLX::Style& header = AddChild(*style, "header");
    AddChild(header, "tab", {50, 20});
    AddChild(header, "Power", {30, 20});
    AddChild(*style, "body", {300, 180});
    // Four items of 50 take 200 of the 300 units, which leaves 50 on each side: the slots start at
    // 50, 100, 150 and 200. SetUp and the drag test count on these places.
    AddChild(AddChild(*style, "Slots", {300, 20}), "Item", {50, 20});
    AddChild(*style, "Control", {40, 40});
    AddChild(*style, "Send", {150, 120});
    GLX::Style& footer = AddChild(*style, "Footer", {300, 20});
    AddChild(footer, "Enable", {50, 20});
    AddPopupStyle(AddChild(footer, "Pulldown", {100, 20}));
    AddChild(AddChild(*style, "SideBar", {40, 100}), "Property", {40, 20});
    return style;
  }

  VoiceFxView::VoiceFx& Effects() const { return view->GetEffects(); }
  std::string WindowID() const { return std::to_string(GetXWindow(*mPlatform)); }
  /// The centre of object in window coordinates.
  static std::pair<int, int> CentreOf(const GLX::Object& object) {
    // Halves are cut to whole pixels. The third slot covers 150 to 200, so its centre is x = 175.
    const GLX::Rect rect = GLX::GetAbsRect(object);
    return {static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)};
  }
  // Waits until the desktop names this very object as the one under the mouse. If something else
  // covers its centre, the wait fails and no click is sent.
  bool MoveOnto(const GLX::Object& object) {
    const auto [x, y] = CentreOf(object);
    if (!XDoTool({"mousemove", "--window", WindowID(), std::to_string(x), std::to_string(y)})) return false;
    return RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == &object; });
  }
  // Returns once the click is sent, not once it is handled, so the caller must wait for the
  // effect. Button "1" is the left one, "3" the right.
  bool Click(const GLX::Object& object, const char* button = "1") {
    return MoveOnto(object) && XDoTool({"click", button});
  }
  /// The popup's open menu, or null.
  static GLX::Menu* MenuOf(GLX::Popup& popup) {
    return static_cast<GLX::Menu*>(Setter<GLX::Object>::Get(popup, GLX::Property::kMenu));
  }
  /// Opens popup's menu by a click and chooses the entry reading text by another.
  bool Choose(GLX::Popup& popup, const std::wstring& text) {
    // The menu appears some frames after the click, so it is looked up anew on each try until it
    // is there and open.
    if (!Click(popup) || !RunUntil([&] { return MenuOf(popup) && MenuOf(popup)->IsOpen(); })) return false;
    GLX::Menu& menu = *MenuOf(popup);
    GLX::Object* entry = EntryOf(menu, text);
    // Before layout the entry has no usable rectangle, and its centre would send the click
    // elsewhere. The width of 100 from the item style tells that layout is done.
    if (!entry || !RunUntil([&] { return GLX::GetAbsRect(*entry).width == 100; })) return false;
    // Asks the popup again instead of using menu, which may have ended with the choice.
    return Click(*entry) && RunUntil([&] { return !MenuOf(popup); });
  }
  // The count includes what SetUp left behind, so tests compare it with an earlier reading.
  unsigned int UndoSteps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    // The step just done lies one before the current position in the history. At least one step
    // must exist, since the result of GetOlder is used unchecked.
    return Wide(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Reference<TestEngine, false> engine;
  Reference<Selection, false> selection;
  // Plain pointers to groups of the engine, usable only while the engine lives.
  std::vector<Group*> groups;
  Reference<Plexa::HintFile> hints{new (Vantor::Heap{}) Plexa::HintFile()};
  Reference<VoiceFxView, false> view;
};

TEST_F(VoiceFxViewOnXServerTest, LPChosenForTheThirdSlotReachesBothSelectedGroupsInOneStep) {
  selection->Deselect(*groups[0]);
  ASSERT_TRUE(Click(Effects().GetSlotButton(2)));
  // The state holds the tab in its low byte and the slot in the next: tab 0 and slot 2 give
  // 0x0200.
  ASSERT_TRUE(RunUntil([&] { return view->GetState() == 0x0200u; }));
  const unsigned int steps = UndoSteps();
  ASSERT_TRUE(Choose(Effects().GetPopup(), L"LP"));
  ASSERT_TRUE(RunUntil([&] { return TextOf(Effects().GetPopup()) != L"None"; }));
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set FX");
  EXPECT_EQ(TypeIn(*groups[1], 2), Fx::kFxLP12);
  EXPECT_EQ(TypeIn(*groups[2], 2), Fx::kFxLP12);
  EXPECT_NE(TypeIn(*groups[0], 2), Fx::kFxLP12);
  const auto& type = groups[2]->GetVoiceFX().GetMap().GetTypeByID(Fx::kFxLP12);
  EXPECT_EQ(TextOf(Effects().GetSlotButton(2)), std::wstring(type.shortName.GetData(), type.shortName.GetSize()));
}

TEST_F(VoiceFxViewOnXServerTest, DraggingTheFirstSlotOntoTheThirdMovesItAndKeepsItSelected) {
  for (Group* group : groups) {
    Nodal::VoiceFX::SetSlot(group->GetVoiceFX(), 0, {Fx::kFxShape, true, 0});
    Nodal::VoiceFX::SetSlot(group->GetVoiceFX(), 1, {Fx::kFxAM, true, 0});
    // Aims the LFO at the first slot's first parameter, so the test can see whether modulations
    // move along with their slot.
    group->GetMatrix().AddConnection({true, kSrcLfo[0], kDstFX[0], 0.5f});
  }
  // The first slot is the selected one from the start, so a drag of it reorders.
  ASSERT_TRUE(RunUntil([&] { return IsSelected(Effects().GetSlotButton(0)); }));
  ASSERT_TRUE(MoveOnto(Effects().GetSlotButton(0)));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  const auto [x, y] = CentreOf(Effects().GetSlotButton(2));
  // The drag goes in two moves, to x = 135 over the second slot and then to 180, just past the
  // third one's centre. The frames run in between let the window handle the first move on its own.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", WindowID(), std::to_string(x - 40), std::to_string(y)}));
  RunFor(100);
  ASSERT_TRUE(XDoTool({"mousemove", "--window", WindowID(), std::to_string(x + 5), std::to_string(y)}));
  RunFor(300);
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return TypeIn(*groups[0], 2) == Fx::kFxShape; }));
  EXPECT_EQ(NewestStep(), L"Reorder FX");
  for (Group* group : groups) {
    EXPECT_EQ(TypeIn(*group, 0), Fx::kFxAM);
    // Each slot has two parameters, so the first one of slot 2 is destination 2 * 2 + 0 = 4.
    EXPECT_EQ(group->GetMatrix().GetConnection(0).destination, kDstFX[4]);
  }
  ASSERT_TRUE(RunUntil([&] { return IsSelected(Effects().GetSlotButton(2)); }));
  EXPECT_EQ(view->GetState(), 0x0200u);
  EXPECT_FALSE(IsSelected(Effects().GetSlotButton(0)));
}

TEST_F(VoiceFxViewOnXServerTest, ARightClickOnTheSlotPowerDoesNothingAndALeftClickSwitchesTheSlot) {
  for (Group* group : groups) Nodal::VoiceFX::SetSlot(group->GetVoiceFX(), 0, {Fx::kFxHP12, true, 0});
  ASSERT_TRUE(RunUntil([&] { return IsSelected(Effects().GetSlotPower()); }));
  const unsigned int steps = UndoSteps();
  ASSERT_TRUE(Click(Effects().GetSlotPower(), "3"));
  // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives a
  // wrong reaction the chance to show.
  RunFor(200);
  EXPECT_EQ(UndoSteps(), steps);
  ASSERT_TRUE(Click(Effects().GetSlotPower()));
  ASSERT_TRUE(RunUntil([&] { return !IsSelected(Effects().GetSlotPower()); }));
  EXPECT_EQ(NewestStep(), L"Set FX");
  for (Group* group : groups) EXPECT_FALSE(group->GetVoiceFX().GetSlot(0).enabled);
  EXPECT_FALSE(IsActive(Effects().GetPopup()));
}

TEST_F(VoiceFxViewOnXServerTest, ThePowerButtonInTheTabBarSwitchesTheSectionOfEveryGroup) {
  for (Group* group : groups) Nodal::VoiceFX::SetSlot(group->GetVoiceFX(), 0, {Fx::kFxHP12, true, 0});
  GLX::Button& power = Effects().GetPowerButton();
  ASSERT_TRUE(RunUntil([&] { return IsSelected(power) && GLX::GetAbsRect(power).width == 30; }));
  // The bar is 300 wide and the button 30, so it starts at 300 - 30 = 270.
  EXPECT_EQ(GLX::GetAbsRect(power).x, 270) << "at the bar's far end";
  ASSERT_TRUE(Click(power));
  ASSERT_TRUE(RunUntil([&] { return !IsSelected(power); }));
  EXPECT_EQ(NewestStep(), L"Disable FX");
  for (Group* group : groups) EXPECT_FALSE(group->GetVoiceFX().Enabled());
  EXPECT_FALSE(IsActive(Effects().GetPopup()));
  EXPECT_EQ(view->GetState(), VoiceFxView::kEffectsTab) << "the press is no tab's";
  ASSERT_TRUE(Click(power));
  ASSERT_TRUE(RunUntil([&] { return IsSelected(power); }));
  EXPECT_EQ(NewestStep(), L"Enable FX");
  EXPECT_TRUE(IsActive(Effects().GetPopup()));
}

TEST_F(VoiceFxViewOnXServerTest, Bus2ForTheFirstSendIsOneStepNamedAfterItsLabel) {
  // Only this group starts with send 1 on. The aux value keeps the on flag in its low byte and the
  // bus above it, so the choice of bus 2 must turn 0x0601 into 0x0201 here and leave the low byte
  // 0 in groups[1].
  groups[0]->SetAux(0, true, 6);
  ASSERT_TRUE(Click(static_cast<GLX::Object&>(view->GetTab(VoiceFxView::kSendsTab))));
  ASSERT_TRUE(RunUntil([&] { return view->GetState() == VoiceFxView::kSendsTab; }));
  GLX::Popup& output = view->GetSends().GetStrip(0).GetOutputPopup();
  // The sends page is laid out only after the tab switch; a click before that would aim at an
  // empty rectangle.
  ASSERT_TRUE(RunUntil([&] { return GLX::GetAbsRect(output).width > 0; }));
  const std::wstring label = Wide(Vantor::WString(GetOutputLabel(2)));
  ASSERT_TRUE(Choose(output, label));
  ASSERT_TRUE(RunUntil([&] { return TextOf(output) == label; }));
  EXPECT_EQ(NewestStep(), L"Set Send 1 Output " + label);
  for (Group* group : groups) EXPECT_EQ(group->GetAux(0) >> 8, 2u);
  EXPECT_EQ(groups[0]->GetAux(0) & 0xFF, 1u) << "each group keeps its on flag";
  EXPECT_EQ(groups[1]->GetAux(0) & 0xFF, 0u);
}

}  // namespace
}  // namespace Sampler::Testing

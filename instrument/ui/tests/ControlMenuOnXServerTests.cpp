// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/ControlTesting.h"

#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "instrument/ui/FrameworkStyle.h"
#include "instrument/ui/SetValueBox.h"
#include "instrument/ui/tests/ControlMenuTesting.h"

#include <cmath>
#include <string>

// The control menu and its value entry box in a window of the X11 layer,
// played by xdotool: a control on a test engine's parameter inside a main
// view.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

// Drives the control menu and its value box with real X11 input, then checks the result in the
// engine, the undo history and the widgets. The fixture builds a network with one engine, sets a
// main view over it in the window and places a control bound to the first parameter. A right click
// opens the menu, its entry opens a box in the window's foreground, and Return or Escape ends that
// box. Input arrives through the event loop, so helpers poll for a visible effect before the next
// step. The two indices follow the order in which AddEngineParameters adds its parameters.
enum : unsigned int { kCutoff, kGate };

class ControlMenuOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
    // checked again here before anything uses the pool or the window.
    if (IsSkipped() || HasFatalFailure()) return;
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    engine = &Nodal::Testing::Make<TestEngine>(*network);
    engine->Attach(network->GetRoot().GetAccess(engine->Edit()));
    params = &AddEngineParameters(*engine);
    manager = new (Vantor::Heap{}) Engine::AssignmentManagerImpl(*engine, nullptr, state, 128);
    editor = new (Vantor::Heap{}) RecordingEditor(*manager);
    view = new (Vantor::Heap{}) MenuView(*engine, *editor);
    holder = new (Vantor::Heap{}) GLX::Testing::Holder();
    holder->SetParent(*view);
    Show(*view);
    // MenuView lays out nothing, so this rectangle stays as given. With the holder at 0,0, a
    // control's rectangle is also its place in the view.
    holder->SetRect({0, 0, 300, 200});
    sheet = GLX::Testing::MakeStyle().Get();
    AddMenuStyle(*sheet);
    Detail::SetFrameworkSheet(*sheet);
    // Spans x 20 to 80 and y 40 to 70, so the tests' click at 50,55 hits its centre.
    control = Add({20, 40, 60, 30});
  }
  void TearDown() override {
    GLX::CloseContextMenu();
    // The framework sheet is set globally, so the null instance goes back in before this test's
    // sheet is released.
    Detail::SetFrameworkSheet(*Vantor::Detail::NullInstance<GLX::Style>::instance);
    control = nullptr;
    // The window would keep the view, and the view the engine, past the network.
    if (mWindow.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mContent = nullptr;
    // TearDown also runs after a skipped SetUp, when holder is still null.
    if (holder.Get()) holder->Clear();
    holder = nullptr;
    // From here the references go in reverse order of creation, users before what they use: view,
    // editor, manager, engine, network, library.
    view = nullptr;
    editor = nullptr;
    manager = nullptr;
    engine = nullptr;
    network = nullptr;
    nodal = nullptr;
    sheet = nullptr;
    GuiWindowTest::TearDown();
  }

  /// Menu entries 100 x 16, so that a click can choose one.
  static void AddMenuStyle(GLX::Style& into) {
    // The styles nest by key: "item" goes into "menu", and "menu" into the sheet.
    Reference<GLX::Style> menu(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32("menu")));
    Reference<GLX::Style> item(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32("item")));
    GLX::Testing::PutNumbers(*item, "size", {100, 16});
    Reference<Vantor::Object> itemChild(*item);
    menu->OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32("item")), itemChild);
    Reference<Vantor::Object> menuChild(*menu);
    into.OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32("menu")), menuChild);
  }
  // Every control made here is bound to kCutoff, so two controls in one test show and change the
  // same value.
  Reference<Control, false> Add(const GLX::Rect& rect) {
    Reference<Control, false> made(new (Vantor::Heap{}) Control());
    made->SetParent(*holder);
    made->SetRect(rect);
    made->Connect(*params, kCutoff);
    return made;
  }
  // x and y are relative to the window. The click waits until the desktop reports the pointer over
  // target, since the move has to pass through the event loop first. False means that a step
  // failed or timed out.
  bool RightClick(const Control& target, int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    if (!XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)})) return false;
    if (!RunUntil([&] { return HoversOver(target); })) return false;
    return XDoTool({"click", "3"}) && RunUntil([] { return GLX::ContextMenu::st_self && GLX::ContextMenu::st_self->IsOpen(); });
  }
  static bool HoversOver(const Control& target) {
    // Starts at the innermost object under the pointer and climbs, so hovering over a child of
    // target counts too. The parent chain ends at the null instance, not at nullptr.
    for (const GLX::Core::Object* at = &GLX::Core::desktop->GetMouseOver(); at != &Null(); at = &at->GetParent())
      if (at == &target) return true;
    return false;
  }
  static const GLX::Core::Object& Null() { return *Vantor::Detail::NullInstance<GLX::Core::Object>::instance; }
  /// Opens the value box of target from its menu, chosen as a press on the
  /// entry chooses it; the box, or null.
  GLX::Object* OpenBox(const Control& target, int x, int y) {
    if (!RightClick(target, x, y)) return nullptr;
    GLX::Object* entry = MenuEntry(L"Set Value");
    if (!entry) return nullptr;
    // Emits the press directly, without moving the pointer;
    // ClickingSetValueOpensABoxThatKeepsTheFocus covers the real click.
    GLX::Event::Emit(*entry, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
    GLX::Object* box = nullptr;
    // Each poll stores its search result in box, which stays null if no box ever appears.
    RunUntil([&] { return (box = FindBox()) != nullptr && !GLX::ContextMenu::st_self->IsOpen(); });
    return box;
  }
  /// The foreground's child holding a text field.
  GLX::Object* FindBox() {
    for (GLX::Core::Object* child = mWindow->GetForeground().GetFirst(); child; child = child->GetNext())
      if (child->IsA<GLX::Object>() && FieldOf(static_cast<GLX::Object&>(*child))) return static_cast<GLX::Object*>(child);
    return nullptr;
  }
  static GLX::TextEdit* FieldOf(GLX::Object& box) {
    for (GLX::Core::Object* child = box.GetFirst(); child; child = child->GetNext())
      if (child->IsA<GLX::TextEdit>()) return static_cast<GLX::TextEdit*>(child);
    return nullptr;
  }
  static std::wstring TitleOf(GLX::Object& box) {
    for (GLX::Core::Object* child = box.GetFirst(); child; child = child->GetNext())
      if (child->IsA<GLX::Label>()) return Wide(GLX::GetText(static_cast<GLX::Label&>(*child), Key32()));
    return L"";
  }
  float Cutoff() const { return params->GetAllocation().GetValue(kCutoff).GetFloat(); }
  unsigned int UndoSteps() const { return network->GetNumItem(); }
  // Reads the entry just older than the current one, so call it only after a step has been
  // committed.
  std::wstring NewestStep() const {
    return Wide(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  // Declared first and so destroyed last, after the manager that was given it.
  Vantor::File::PropertySet state;
  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Reference<TestEngine, false> engine;
  // A plain pointer, unlike its neighbours: it holds no reference and is set only once SetUp gets
  // past its skip check.
  Nodal::Param::Component* params = nullptr;
  Reference<Engine::AssignmentManager, false> manager;
  Reference<RecordingEditor, false> editor;
  Reference<MenuView, false> view;
  Reference<GLX::Object, false> holder;
  Reference<GLX::Style, false> sheet;
  Reference<Control, false> control;
};

TEST_F(ControlMenuOnXServerTest, ARightClickShowsTheControlsMenu) {
  ASSERT_TRUE(RightClick(*control, 50, 55));
  EXPECT_EQ(MenuRows(), (std::vector<std::wstring>{L"Reset", L"Set Value", L"-", L"Start MIDI Learn"}));
}

TEST_F(ControlMenuOnXServerTest, SetValueCommitsTheTypedValueInOneStepAndShowsIt) {
  GLX::Object* box = OpenBox(*control, 50, 55);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TitleOf(*box), L"Cutoff");
  GLX::TextEdit* field = FieldOf(*box);
  ASSERT_NE(field, nullptr);
  const std::wstring shown = Wide(GLX::GetText(field->GetContent(), Key32()));
  // The expected text comes from the parameter's own formatting of its default, 12, so the test
  // doesn't fix the number format.
  EXPECT_EQ(shown, Wide(params->GetAllocation().GetDescription(kCutoff).GetValueLabel(DSP::Integral32(12.0f))));
  const unsigned int steps = UndoSteps();
  // Selecting has no effect to poll for, hence the predicate that is true at once. It makes the
  // typed 30 replace the shown text.
  ASSERT_TRUE(Key("ctrl+a", [] { return true; }));
  ASSERT_TRUE(XDoTool({"type", "30"}));
  // 30 lies within 0 to 48 and on the 0.5 step, so exact comparison works.
  ASSERT_TRUE(Key("Return", [&] { return Cutoff() == 30.0f; }));
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Cutoff");
  EXPECT_EQ(Wide(GLX::GetText(view->display->GetNameField(), Key32())), L"Cutoff");
  EXPECT_TRUE(RunUntil([&] { return FindBox() == nullptr; })) << "the box closed";
}

TEST_F(ControlMenuOnXServerTest, ClickingSetValueOpensABoxThatKeepsTheFocus) {
  // The press on the entry and the menu's closing must leave the field its focus.
  ASSERT_TRUE(RightClick(*control, 50, 55));
  GLX::Object* entry = MenuEntry(L"Set Value");
  ASSERT_NE(entry, nullptr);
  // The entry's rectangle gives a usable centre only once it has a size and a window.
  ASSERT_TRUE(RunUntil([&] { return entry->GetSize().width > 0 && entry->HasWindow(); }));
  const GLX::Rect rect = GLX::GetAbsRect(*entry);
  ASSERT_TRUE(ClickOn(*entry, static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)));
  ASSERT_TRUE(RunUntil([&] { return FindBox() != nullptr && !GLX::ContextMenu::st_self->IsOpen(); }));
  // The predicate never holds, so the loop runs for its whole timeout and a late focus change can
  // still close the box before the next check.
  RunUntil([] { return false; }, 200);
  EXPECT_NE(FindBox(), nullptr) << "still open";
  // Nothing is selected by hand here, so reaching exactly 40 also needs the typed digits to
  // replace the shown text.
  ASSERT_TRUE(XDoTool({"type", "40"}));
  ASSERT_TRUE(Key("Return", [&] { return Cutoff() == 40.0f; }));
}

TEST_F(ControlMenuOnXServerTest, CancellingTheValueBoxChangesNothing) {
  GLX::Object* box = OpenBox(*control, 50, 55);
  ASSERT_NE(box, nullptr);
  const unsigned int steps = UndoSteps();
  ASSERT_TRUE(XDoTool({"type", "40"}));
  ASSERT_TRUE(Key("Escape", [&] { return FindBox() == nullptr; }));
  // 12 is the parameter's default, untouched by the typed 40.
  EXPECT_EQ(Cutoff(), 12.0f);
  EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(ControlMenuOnXServerTest, TheBoxStaysInsideTheWindow) {
  const struct {
    float width;
    float expected;
  } cases[] = {{80, 220}, {400, 0}};  // near the right edge it ends at 300; wider, it starts at 0
  // Ends at the window's right edge, x 300, and the click at 285 is its centre. An 80 wide box
  // must therefore move left to 300 - 80 = 220, while for 400 that sum would be -100, so 0 is
  // expected.
  Reference<Control, false> edge = Add({270, 40, 30, 30});
  for (const auto& test : cases) {
    Reference<GLX::Style> edit(*new (Vantor::Heap{}) GLX::Style(1.0f, Key32("ValueEdit")));
    GLX::Testing::PutNumbers(*edit, "size", {test.width, 20});
    Reference<Vantor::Object> child(*edit);
    // Each pass starts from a new sheet, so the menu sizes have to be added again for the entries
    // to keep their size.
    sheet = GLX::Testing::MakeStyle().Get();
    AddMenuStyle(*sheet);
    sheet->OnStoreObject(Vantor::Address::Of<GLX::Style>(Key32("ValueEdit")), child);
    Detail::SetFrameworkSheet(*sheet);
    GLX::Object* box = OpenBox(*edge, 285, 55);
    ASSERT_NE(box, nullptr) << test.width;
    // Shows that the style's width took effect; without that the position below would prove
    // nothing.
    EXPECT_EQ(box->GetLayoutData().measured_size.width, test.width);
    EXPECT_EQ(box->GetPosition().x, test.expected) << test.width;
    // The box must be gone before the next pass, or FindBox could return the old one.
    ASSERT_TRUE(Key("Escape", [&] { return FindBox() == nullptr; }));
  }
}

}  // namespace
}  // namespace Plexa::Testing

/*
 * Drives the editor through real window events, where the tests without a window call its methods
 * directly. The fixture joins the window handling of EditorTest with the engine, manager and
 * editor of AssignmentEditorParts. The engine and manager exist from SetUp on, while the editor
 * comes into being inside OpenEditorWindow, so a test may assign sources before opening and has to
 * open before it touches the editor. Clicks reach the editor by way of the X server, so their
 * effects are awaited with TickUntil and not checked at once.
 */
#include "instrument/ui/tests/AssignmentEditorTesting.h"

#include "framework/gui/library/tests/SizedObject.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// The assignment editor in an editor window on a virtual X server of the
// test's own, clicked by xdotool; the main timer publishes the manager's
// edits and drives the editor's clock.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Manager = Engine::AssignmentManager;
using Source = Manager::Source;
using Address = Vantor::Reference<Engine::ParamAddress>;

class AssignmentEditorOnXServerTest : public ORV::Testing::EditorTest, protected AssignmentEditorParts {
 protected:
  void SetUp() override {
    // The server is created before the base SetUp and released after the base TearDown, so it is
    // there for as long as the base may have a window open.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // Skipping leaves SetUp before the engine and manager are made, and TearDown still runs; it
    // therefore has to cope with null references and a window that was not opened.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    MakeEngine();
    manager = new (Vantor::Heap{}) Engine::AssignmentManagerImpl(*engine, nullptr, mState, 128);
  }
  void TearDown() override {
    // The window lets the editor go while the GUI library lives, and with it
    // the manager and the engine before the network.
    editor = nullptr;
    mStyles = nullptr;
    // A skipped test has no window 0 to close.
    if (mOpened) CloseEditor(0);
    ReleaseEngine();
    EditorTest::TearDown();
    mServer.reset();
  }

  /// Opens the editor window with the assignment editor filling it, and
  /// waits for its first rebuild.
  void OpenEditorWindow() {
    // The host calls this when the window is opened, so editor is set as a side effect of
    // OpenEditor. The styles are acquired before the editor is created and kept if they are
    // already held.
    StartHost().makeView = [this] {
      if (!mStyles.Get()) mStyles = &Styles::Aquire(mClass);
      Vantor::Reference<GLX::Object> root(new (Vantor::Heap{}) GLX::Testing::SizedObject({300, 600}));
      editor = static_cast<AssignmentEditorImpl*>(AssignmentEditor::Create(*manager, *mHints).Get());
      editor->SetParent(*root);
      editor->SetRect({0, 0, 300, 600});
      return root;
    };
    OpenEditor(0);
    mOpened = true;
    // The tree is empty until the editor's clock has run and an update has followed, so the first
    // node marks the first rebuild.
    ASSERT_TRUE(TickUntil([&] { return editor->GetTree().GetRoot().GetFirstNode() != nullptr; }));
    Tick(5);
  }

  /// The parameter at index of the first set.
  Address At(unsigned int index) const { return AssignmentEditorParts::At(0, index); }
  // Gives null when the address has no row, so callers check before they click.
  GLX::Object* RowOf(const Address& address) const {
    GLX::Tree::Node* node = NodeOf(address);
    return node ? &node->GetHeader() : nullptr;
  }

  // The X window's number in decimal, as xdotool takes it on its command line.
  static std::string WindowId() {
    auto& shell = static_cast<ORV::Window&>(GLX::Core::Desktop::GetWindow(0));
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// Presses the left button over the centre of object, holding keys ("shift") meanwhile.
  void Click(const GLX::Object& object, const std::string& keys = "") {
    const GLX::Rect rect = GLX::GetAbsRect(object);
    const int x = static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = static_cast<int>(std::lround(rect.y + rect.height / 2));
    // The coordinates are relative to the window. For an object at x 0 and 300 wide the pointer
    // goes to x 150; the pause lets the move arrive before the button is pressed.
    std::string command = "xdotool mousemove --window " + WindowId() + " " + std::to_string(x) + " " +
                          std::to_string(y) + " sleep 0.1";
    // Key down, click and key up go into one command, as in "keydown shift click 1 keyup shift",
    // so the key is held around the click and is up again when the tool ends.
    if (!keys.empty()) command += " keydown " + keys;
    command += " click 1";
    if (!keys.empty()) command += " keyup " + keys;
    ORV::Testing::RunTool(command);
  }

  Engine::Class mClass{0x4006u, L"AssignedX", Vantor::Key32("AssignedX"), 1u, 1u, L"asx"};
  // Tells TearDown whether there is a window to close.
  bool mOpened = false;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

// The rows were laid out across the flow: the header took the height left and the footer stood as a narrow
// column whose buttons read "LearnClear".
TEST_F(AssignmentEditorOnXServerTest, TheHeaderAndTheFooterSpanTheEditorAndTheListTakesTheHeightBetween) {
  OpenEditorWindow();
  const GLX::Rect header = GLX::GetAbsRect(editor->GetHeader());
  const GLX::Rect tree = GLX::GetAbsRect(editor->GetTree());
  const GLX::Rect footer = GLX::GetAbsRect(editor->GetFooter());
  // The expected height comes from the header's own style, so the test holds when the style's
  // minimum changes.
  const float headerHeight = editor->GetHeader().GetLayoutData().cstyle->GetBlock().minimum.height;
  ASSERT_GT(headerHeight, 0.0f);
  EXPECT_EQ(header.x, 0.0f);
  EXPECT_EQ(header.y, 0.0f);
  EXPECT_EQ(header.width, 300.0f);
  EXPECT_EQ(header.height, headerHeight);
  EXPECT_EQ(footer.width, 300.0f);
  EXPECT_EQ(footer.y + footer.height, 600.0f);
  EXPECT_LT(footer.height, 60.0f);
  // Header, list and footer meet without gap or overlap: with the footer ending at 600, their
  // heights add up to the window's.
  EXPECT_EQ(tree.y, header.y + header.height);
  EXPECT_EQ(tree.y + tree.height, footer.y);
  const GLX::Rect learn = GLX::GetAbsRect(editor->GetButton(AssignmentEditorImpl::kLearnButton));
  const GLX::Rect clear = GLX::GetAbsRect(editor->GetButton(AssignmentEditorImpl::kClearButton));
  // 150 is the middle of the 300 wide editor, so the two buttons lie in different halves.
  EXPECT_LT(learn.x + learn.width, 150.0f) << "Learn at the left";
  EXPECT_GT(clear.x, 150.0f) << "Clear at the right";
  for (const GLX::Rect& button : {learn, clear}) {
    EXPECT_GE(button.y, footer.y);
    EXPECT_LE(button.y + button.height, footer.y + footer.height);
  }
}

TEST_F(AssignmentEditorOnXServerTest, AClickedRowIsSelectedAndLearnTogglesLearning) {
  OpenEditorWindow();
  GLX::Object* row = RowOf(At(1));
  ASSERT_NE(row, nullptr);
  Click(*row);
  EXPECT_TRUE(TickUntil([&] { return *editor->GetSelected() == *At(1); }));
  Click(editor->GetButton(AssignmentEditorImpl::kLearnButton));
  EXPECT_TRUE(TickUntil([&] { return editor->IsLearning(); }));
  // The low byte B0 is a control change on channel 0, followed by controller 07 and value 40 hex.
  // The message is handed over directly; the assignment appears once a timer tick has published
  // it.
  editor->OnMidiMsg(0x4007B0u);
  EXPECT_TRUE(TickUntil([&] {
    const Source* source = manager->GetSource(Manager::kMidiController, *At(1));
    return source && source->GetNumber() == 7;
  }));
  EXPECT_TRUE(*editor->GetSelected() == *At(2));
  EXPECT_TRUE(editor->IsLearning()) << "the button keeps learning";
  Click(editor->GetButton(AssignmentEditorImpl::kLearnButton));
  EXPECT_TRUE(TickUntil([&] { return !editor->IsLearning(); }));
}

TEST_F(AssignmentEditorOnXServerTest, ShiftClearEmptiesTheViewAndClearOnlyTheSelectedRow) {
  // Assigned before the window opens; the main timer publishes these once ticks run.
  manager->Assign(Source(0, 1), At(1));
  manager->Assign(Source(0, 2), At(3));
  manager->Assign(Source(0, 3), At(5));
  OpenEditorWindow();
  editor->Select(At(1));
  Click(editor->GetButton(AssignmentEditorImpl::kClearButton));
  EXPECT_TRUE(TickUntil([&] { return manager->GetSource(Manager::kMidiController, *At(1)) == nullptr; }));
  // The search goes forward from parameter 1 and passes over the unassigned parameter 2.
  EXPECT_TRUE(*editor->GetSelected() == *At(3)) << "the next assigned row";
  EXPECT_EQ(manager->GetAssignments(Manager::kMidiController).GetSize(), 2u);
  Click(editor->GetButton(AssignmentEditorImpl::kClearButton), "shift");
  EXPECT_TRUE(TickUntil([&] { return manager->GetAssignments(Manager::kMidiController).Empty(); }));
}

}  // namespace
}  // namespace Plexa::Testing

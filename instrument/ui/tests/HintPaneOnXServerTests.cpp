/*
 * Runs editor windows on a private X server and checks what their hint panes show as the pointer
 * moves. SetUp starts the server before the editor fixture connects, OpenEditorAt opens and places
 * a window whose content MakeView builds, and PointAtButton moves the pointer with xdotool.
 * Effects arrive over later ticks, so the tests mostly wait with TickUntil for a state.
 * HintPane::Enable is static and takes no window: one call acts on the panes of all of them.
 */
#include "framework/core/Decoder.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/HintPane.h"
#include "instrument/ui/Styles.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Hint panes in editor windows on a virtual X server of the test's own,
// with the pointer moved by xdotool.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Rect;

constexpr char kSheet[] = "Pane:\n{\n\ttitle: Pane;\n\tbody: [ \"Holds the button\" ];\n};\n";

/// What one editor window shows: a hinted pane holding an unhinted button,
/// and the hint pane.
struct EditorView {
  Reference<HintPane, false> hints;
  Reference<Vantor::GLX::Object, false> pane;
  Reference<Vantor::GLX::Object, false> button;
};

class HintPaneOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // Before the application connects, so that every window of the test is on it.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // A skip leaves SetUp early but TearDown still runs, so TearDown has to cope with no views and
    // no styles.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    // sizeof counts the literal's terminating zero, which must not reach the parser.
    mHints = HintFile::Parse({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"test");
  }
  void TearDown() override {
    // The views and styles go while the application still stands, and the server goes last because
    // the windows are connected to it.
    mViews.clear();
    mStyles = nullptr;
    EditorTest::TearDown();
    mServer.reset();
  }

  /// Opens one more editor whose window's top left corner goes to (x, y).
  EditorView& OpenEditorAt(int x, int y) {
    // The number of views so far doubles as the desktop's window index, so editors have to be
    // opened through this method alone.
    const unsigned int index = static_cast<unsigned int>(mViews.size());
    // Each view has its own allocation because the callback below and the tests keep references to
    // it; they stay valid when the vector grows for the next editor.
    mViews.push_back(std::make_unique<EditorView>());
    EditorView& view = *mViews.back();
    StartHost().makeView = [this, &view] { return MakeView(view); };
    OpenEditor(index);
    Vantor::GLX::Core::Window& window = Vantor::GLX::Core::Desktop::GetWindow(index);
    ORV::Testing::RunTool("xdotool windowmove " + Id(window) + " " + std::to_string(x) + " " + std::to_string(y));
    // The move is carried out by another process and the server, so the new position shows up only
    // after some ticks.
    EXPECT_TRUE(TickUntil([&] { return window.GetRect().x == x && window.GetRect().y == y; })) << "moved";
    return view;
  }

  /// As the first main view does, the first view takes the framework styles.
  Reference<Vantor::GLX::Object> MakeView(EditorView& view) {
    if (!mStyles.Get()) mStyles = &Styles::Aquire(mClass);
    Reference<Vantor::GLX::Object> root(new (Vantor::Heap{}) Vantor::GLX::Testing::SizedObject({300, 200}));
    view.pane = Place(*root, {20, 20, 180, 160});
    SetHint(*view.pane, *mHints, Vantor::Key32("Pane"));
    // Gets no SetHint call, so a hint shown while the pointer is on it has to come from the pane
    // around it.
    view.button = Place(*view.pane, {20, 20, 60, 30});
    view.hints = new (Vantor::Heap{}) HintPane();
    view.hints->SetParent(*root);
    view.hints->SetRect({210, 20, 80, 160});
    return root;
  }
  static Reference<Vantor::GLX::Object, false> Place(Vantor::GLX::Object& parent, const Rect& rect) {
    Reference<Vantor::GLX::Object, false> child(new (Vantor::Heap{}) Vantor::GLX::Testing::Holder());
    child->SetParent(parent);
    child->SetRect(rect);
    return child;
  }

  // xdotool wants the X window number in decimal. The casts rely on the desktop's windows being
  // the shell's own and on the Linux view behind them.
  static std::string Id(Vantor::GLX::Core::Window& window) {
    auto& shell = static_cast<ORV::Window&>(window);
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }

  /// Moves the pointer onto the button of editor index and waits until the desktop has it under the mouse.
  bool PointAtButton(unsigned int index) {
    Vantor::GLX::Core::Window& window = Vantor::GLX::Core::Desktop::GetWindow(index);
    // The button starts at 20 + 20 = 40 in both directions, counting from its parent, and is 60 by
    // 30 in size, so the point (60, 50) lies inside it.
    ORV::Testing::RunTool("xdotool mousemove --window " + Id(window) + " 60 50");
    return TickUntil([&] { return &Vantor::GLX::Core::desktop->GetMouseOver() == mViews[index]->button.Get(); });
  }

  static float Opacity(const HintPane& pane) { return Vantor::GLX::GetOpacity(pane, Vantor::Key32()); }
  // Needs both the right entry, compared by address within mHints, and a finished fade; a pane
  // still on its way to full opacity does not count.
  bool ShowsPaneHint(const EditorView& view) const {
    return view.hints->GetCurrentHint() == mHints->Find(Vantor::Key32("Pane")) &&
           std::fabs(Opacity(*view.hints) - HintPane::kOpacity) < 1e-6f;
  }
  // Exactly zero, so a pane that is still fading out is not hidden yet.
  static bool Hidden(const EditorView& view) { return Opacity(*view.hints) == 0.0f; }

  Reference<HintFile> mHints;
  std::vector<std::unique_ptr<EditorView>> mViews;
  Engine::Class mClass{0x3003u, L"Hinted", Vantor::Key32("Hinted"), 1u, 1u, L"hnt"};
  Reference<Styles, false> mStyles;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

TEST_F(HintPaneOnXServerTest, AnUnhintedButtonInAHintedPaneShowsThePanesHint) {
  EditorView& view = OpenEditorAt(100, 100);
  EXPECT_TRUE(view.hints->Enabled());
  EXPECT_TRUE(Hidden(view)) << "nothing to show yet";
  EXPECT_EQ(&view.hints->GetBaseStyle(), &styles->Get(StyleID::kHints));
  // If the style were missing, both sides of the check above could be the null instance and still
  // be equal; this rules that out.
  EXPECT_NE(&view.hints->GetBaseStyle(), Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
  ASSERT_TRUE(PointAtButton(0));
  EXPECT_TRUE(TickUntil([&] { return ShowsPaneHint(view); })) << Opacity(*view.hints);
  // The oldest child, first in the flow.
  const Vantor::GLX::Core::Object* title = view.hints->GetLast();
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(title->IsA<Vantor::GLX::Label>());
  const Vantor::WString& text = static_cast<const Vantor::GLX::Label*>(title)->GetText().GetValue();
  EXPECT_EQ(std::wstring(text.GetData(), text.GetSize()), L"Pane");
}

TEST_F(HintPaneOnXServerTest, SwitchedOffInOneWindowTheHintsOfAllWindowsHideAndStayOffInLaterOnes) {
  EditorView& first = OpenEditorAt(20, 20);
  EditorView& second = OpenEditorAt(600, 300);
  ASSERT_TRUE(PointAtButton(0));
  ASSERT_TRUE(TickUntil([&] { return ShowsPaneHint(first); }));
  HintPane::Enable(false);
  EXPECT_FALSE(first.hints->Enabled());
  EXPECT_FALSE(second.hints->Enabled());
  EXPECT_TRUE(TickUntil([&] { return Hidden(first) && Hidden(second); }));
  // The setting is written some ticks after the switch, hence the wait for its stored byte to read
  // 00.
  EXPECT_TRUE(TickUntil([&] { return StoredSettingHex(kShowHints) == "00"; })) << StoredSettingHex(kShowHints);

  // Opened after the switch, so it received no call of its own and must start out disabled.
  EditorView& later = OpenEditorAt(300, 500);
  EXPECT_FALSE(later.hints->Enabled());

  ASSERT_TRUE(PointAtButton(1));
  // There is no event to wait for when nothing should happen, so a fixed number of ticks gives a
  // wrong hint time to appear.
  Tick(10);
  EXPECT_EQ(second.hints->GetCurrentHint(), nullptr) << "a disabled pane does not follow the mouse";
  EXPECT_TRUE(Hidden(second));
  // Switched on again, the pane under the mouse shows its hint without the mouse moving.
  HintPane::Enable(true);
  EXPECT_TRUE(TickUntil([&] { return ShowsPaneHint(second); }));
  // The pointer is over the second window, so switching on must not bring back the hint the first
  // one showed earlier.
  EXPECT_TRUE(Hidden(first));
}

TEST_F(HintPaneOnXServerTest, MovingIntoAnotherWindowClearsTheHintOfTheFirst) {
  EditorView& first = OpenEditorAt(20, 20);
  EditorView& second = OpenEditorAt(600, 300);
  ASSERT_TRUE(PointAtButton(0));
  ASSERT_TRUE(TickUntil([&] { return ShowsPaneHint(first); }));
  ASSERT_TRUE(PointAtButton(1));
  // Waits for the entry to be dropped and the fade to end, as either could come true before the
  // other.
  EXPECT_TRUE(TickUntil([&] { return first.hints->GetCurrentHint() == nullptr && Hidden(first); }));
  EXPECT_TRUE(TickUntil([&] { return ShowsPaneHint(second); }));
}

}  // namespace
}  // namespace Plexa::Testing

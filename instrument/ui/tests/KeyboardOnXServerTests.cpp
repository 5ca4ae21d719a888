/*
 * Sends pointer events through the X server to a keyboard and reads the outcome from two strings:
 * notes, filled by the owner's PlayNote handler, and transactions, filled by the transaction log.
 * Events arrive some time after xdotool returns, so a test acts, runs the loop until the string
 * looks as expected, and only then acts again. The left button feeds notes and the right one
 * transactions, and both drag tests also check that the other string got nothing.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "instrument/ui/Keyboard.h"

#include <string>

// The keyboard in a window of the X11 layer, played by xdotool: each key is
// two pixels wide, so window x 20 + 2k to 22 + 2k is key k.

namespace Plexa {
namespace {

using Vantor::Reference;
namespace GLX = Vantor::GLX;

class KeyboardOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    GLX::Core::Window::EnableIncrementalMouse(false);
    owner = new (Vantor::Heap{}) GLX::Testing::Holder();
    Show(*owner);
    keyboard = new (Vantor::Heap{}) Keyboard();
    keyboard->SetParent(*owner);
    // Wider than the 128 keys, as a parent that stretches it would make it.
    keyboard->SetRect({20, 50, 150, 1});
    // One key unit becomes 2 pixels and the depth of 1 becomes 100. The rect thus covers window x
    // 20 to 320 and y 50 to 150, while the keys end at 20 + 2 * 128 = 276.
    keyboard->SetScale({2, 100});
    GLX::Testing::LogTransactions(*owner, transactions);
    owner->SetHandler(Vantor::Key32("PlayNote"), [this](GLX::Object&, GLX::Msg& msg) {
      using Vantor::Data::Detail::Setter;
      // Each message adds a word such as "on10 ". A message without a note would show as 255,
      // which is no key.
      notes += Setter<bool>::Get(msg, Vantor::Key32("play"), false) ? "on" : "off";
      notes += std::to_string(Setter<std::uint8_t>::Get(msg, Vantor::Key32("note"), 255)) + " ";
      return true;
    });
  }
  void TearDown() override {
    // The switch is static and would otherwise stay off for the tests that follow.
    GLX::Core::Window::EnableIncrementalMouse(true);
    keyboard = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  bool MoveTo(int x) {
    const std::string window = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", window, std::to_string(x), "100"});
  }
  bool Hover(int x) {
    return MoveTo(x) && RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == keyboard.Get(); });
  }
  /// Moves there with the button held and waits until what has to be heard is.
  bool DragTo(int x, const std::string& heard, const std::string& log) {
    // Only the tail is compared, so heard must differ from what the log ends with already, or the
    // wait is over before the move arrives.
    return MoveTo(x) && RunUntil([&] { return log.ends_with(heard); });
  }

  Reference<GLX::Object, false> owner;
  Reference<Keyboard, false> keyboard;
  std::string transactions;
  std::string notes;
};

TEST_F(KeyboardOnXServerTest, ALeftDragPlaysANewNoteOnlyWhenTheKeyChanges) {
  ASSERT_TRUE(Hover(41));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return notes == "on10 "; })) << notes;
  // Key 10 spans x 40 to 42, so this move from 41 stays inside it. 45 is key 12, and 5 lies left
  // of the keyboard, where the drag goes on and clamps to key 0.
  ASSERT_TRUE(MoveTo(40));
  ASSERT_TRUE(DragTo(45, "on12 ", notes)) << notes;
  ASSERT_TRUE(DragTo(5, "on0 ", notes)) << notes << " beyond the first key";
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  ASSERT_TRUE(RunUntil([&] { return notes.ends_with("off0 "); })) << notes;
  EXPECT_EQ(notes, "on10 off10 on12 off12 on0 off0 ") << "no pair for the move inside key 10";
  EXPECT_EQ(transactions, "");
}

TEST_F(KeyboardOnXServerTest, APressPastTheLastKeyPlaysTheLastKey) {
  // Used to play the coordinate's note unclamped: 145 here.
  ASSERT_TRUE(Hover(291));
  // (291 - 20) / 2 is past key 127, yet still inside the stretched rect, so the keyboard gets the
  // press and has to clamp it.
  ASSERT_TRUE(XDoTool({"click", "1"}));
  ASSERT_TRUE(RunUntil([&] { return notes.ends_with("off127 "); })) << notes;
  EXPECT_EQ(notes, "on127 off127 ");
}

TEST_F(KeyboardOnXServerTest, ARightDragMovesTheOneMarkWithAPerformOnEveryMove) {
  keyboard->Select(20, 1);
  ASSERT_TRUE(Hover(61));
  ASSERT_TRUE(XDoTool({"mousedown", "3"}));
  // An entry is a phase and a key: 0 on the press, 1 on a move, 2 on the release.
  ASSERT_TRUE(RunUntil([&] { return transactions.starts_with("0:20 "); })) << transactions;
  EXPECT_EQ(keyboard->GetSelection()[0].value, 0) << "the owner marks it again";
  // The condition never holds, so the loop runs its full time and late events are logged before
  // the size is taken. Growth after that comes from the next move.
  RunUntil([] { return false; }, 200);
  const std::size_t performs = transactions.size();
  ASSERT_TRUE(MoveTo(60) && RunUntil([&] { return transactions.size() > performs; })) << " a move inside the key";
  EXPECT_TRUE(transactions.ends_with("1:20 ")) << transactions;
  ASSERT_TRUE(DragTo(71, "1:25 ", transactions)) << transactions;
  ASSERT_TRUE(DragTo(299, "1:127 ", transactions)) << transactions;
  ASSERT_TRUE(DragTo(71, "1:25 ", transactions)) << transactions;
  ASSERT_TRUE(XDoTool({"mouseup", "3"}));
  ASSERT_TRUE(RunUntil([&] { return transactions.ends_with("2:25 "); })) << transactions;
  ASSERT_EQ(keyboard->GetSelection().GetSize(), 1u);
  EXPECT_EQ(keyboard->GetSelection()[0].key, 25);
  EXPECT_EQ(notes.find("on"), std::string::npos) << "a right drag plays nothing";
}

TEST_F(KeyboardOnXServerTest, ARightPressWithoutExactlyOneMarkIsNotTaken) {
  keyboard->Select(20, 1);
  keyboard->Select(30, 1);
  ASSERT_TRUE(Hover(61));
  ASSERT_TRUE(XDoTool({"click", "3"}));
  // There is no event to wait for when nothing should happen, so the loop gets time in which an
  // unwanted transaction would show up.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(transactions, "");
  EXPECT_EQ(keyboard->GetSelection().GetSize(), 2u);
  // A press that is taken sets the mark's value to 0, as in the drag test; 1 shows that this one
  // left key 20 alone, although x 61 lies on it.
  EXPECT_EQ(keyboard->GetSelection()[0].value, 1);
}

}  // namespace
}  // namespace Plexa

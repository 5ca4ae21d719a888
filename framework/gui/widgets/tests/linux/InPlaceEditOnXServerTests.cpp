/*
 * Opens an in-place text field on a target object and ends it by Return, Escape or a click on a
 * neighbour. Begin hands over three callbacks that append to one log, so a test can assert the
 * exact order of changes, commit and cancel as a single string. The field belongs to the edit and
 * leaves the target when it ends, so the raw pointer to it is good only while the edit runs.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <string>

// In-place editing in a window of the X11 layer: xdotool types into the field
// and clicks beside it.

namespace Vantor::GLX {
namespace {

/// Takes the focus when it is clicked.
class Clickable final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Object& source, Msg& msg) override {
    // A press moves the focus here, away from an open field, and counts as taken; other messages
    // go on to the base class.
    if (msg.GetID() != MsgID::kMouseDown) return Object::OnMessage(source, msg);
    Core::desktop->SetFocus(*this);
    return true;
  }
};

/// The content holds the target (0, 0, 150, 100) and, beside it, another
/// object (160, 0, 100, 100).
class InPlaceEditOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* content = new (Vantor::Heap{}) Clickable();
    target = new (Vantor::Heap{}) Clickable();
    target->SetRect({0, 0, 150, 100});
    target->SetParent(*content);
    beside = new (Vantor::Heap{}) Clickable();
    beside->SetRect({160, 0, 100, 100});
    beside->SetParent(*content);
    Show(*content);
  }

  // Keeps the low byte of each character, which is enough for the ASCII texts used here.
  static std::string Narrow(const Array<wchar_t>& text) {
    std::string narrow;
    for (const wchar_t character : text) narrow += static_cast<char>(character);
    return narrow;
  }
  void Begin(const wchar_t* text) {
    // Entries end in a space and quote their text, so spaces in the value stay visible: " ab "
    // gives "commit ' ab ' ".
    field = &Detail::BeginTextEdit(
        *target, *Vantor::Detail::NullInstance<Style>::instance, WStringView(text),
        [this](const Array<wchar_t>& value) { log += "commit '" + Narrow(value) + "' "; },
        [this](const Array<wchar_t>& value) { log += "change '" + Narrow(value) + "' "; },
        [this] { log += "cancel "; });
  }
  bool Ended() const { return log.find("commit") != std::string::npos || log.find("cancel") != std::string::npos; }
  // The target has no children of its own, so a first child can only be the field.
  bool FieldGone() const { return target->GetFirst() == nullptr; }

  Clickable* target = nullptr;
  Clickable* beside = nullptr;
  TextEdit* field = nullptr;
  std::string log;
};

TEST_F(InPlaceEditOnXServerTest, ReturnCommitsTheStartTextWithItsSpaces) {
  Begin(L" ab ");
  ASSERT_TRUE(Key("Return", [&] { return Ended(); }));
  EXPECT_EQ(log, "commit ' ab ' ");
  EXPECT_TRUE(FieldGone());
}

TEST_F(InPlaceEditOnXServerTest, TypedCharactersFromAnEmptyStartAreCommitted) {
  Begin(L"");
  // The state follows the text: off while the field is empty, on once something has been typed.
  EXPECT_FALSE(field->GetContent().CheckState(kUsed.key));
  ASSERT_TRUE(XDoTool({"key", "x", "y"}));
  ASSERT_TRUE(RunUntil([&] { return log == "change 'x' change 'xy' "; })) << log;
  EXPECT_TRUE(field->GetContent().CheckState(kUsed.key));
  ASSERT_TRUE(Key("Return", [&] { return Ended(); }));
  EXPECT_EQ(log, "change 'x' change 'xy' commit 'xy' ");
}

TEST_F(InPlaceEditOnXServerTest, EscapeAfterTwoCharactersCancelsOnly) {
  Begin(L"q");
  ASSERT_TRUE(XDoTool({"key", "r", "s"}));
  // The first character replaces the start text, giving 'r' and not 'qr'.
  ASSERT_TRUE(RunUntil([&] { return log == "change 'r' change 'rs' "; })) << log;
  // Ended looks for "cancel", which is logged last, so the changes taken back are already in the
  // log.
  ASSERT_TRUE(Key("Escape", [&] { return Ended(); }));
  // Each change is taken back, and heard, before the cancel.
  EXPECT_EQ(log, "change 'r' change 'rs' change 'r' change 'q' cancel ");
  EXPECT_TRUE(FieldGone());
}

TEST_F(InPlaceEditOnXServerTest, AClickElsewhereCommits) {
  Begin(L"keep");
  // (200, 50) is inside the neighbour, which spans x 160 to 260.
  ASSERT_TRUE(ClickOn(*beside, 200, 50));
  ASSERT_TRUE(RunUntil([&] { return Ended(); }));
  EXPECT_EQ(log, "commit 'keep' ");
  EXPECT_TRUE(FieldGone());
}

}  // namespace
}  // namespace Vantor::GLX

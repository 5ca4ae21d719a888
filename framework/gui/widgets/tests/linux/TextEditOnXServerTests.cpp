#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/system/linux/Clipboard.h"
#include "framework/system/tests/DesktopPrograms.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Text fields filling a window of the X11 layer on a virtual X server of the
// test's own: xdotool turns the wheel over them and types into them, the
// frames lay them out and a font records the texts they show.

namespace Vantor::GLX {
namespace {

/// Each character 6 wide, each line 14 high; keeps every text it was asked
/// to show, newest last.
class RecordingFont final : public Detail::Font {
 public:
  HeightAndTail GetHeightAndTail() const override { return {11, 3}; }
  float GetTextWidth(WStringView text) const override { return Testing::kAdvance * static_cast<float>(text.GetSize()); }
  Text& CreateText(WStringView text, Point origin, Size) const override {
    shown.emplace_back(text.begin(), text.end());
    return *new (Vantor::Heap{}) Testing::GridText(text, origin, false);
  }

  mutable std::vector<std::wstring> shown;
};

class TextEditOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mStyle = new (Vantor::Heap{}) Style(1.0f, Key32("Field"));
    // The field measures the window's size.
    Data::Detail::Setter<Size>::Set(*mStyle, Key32("size"), Size{300, 200});
    Reference<Vantor::Object> child(*new (Vantor::Heap{}) Style(1.0f, Key32("content")));
    mStyle->OnStoreObject(Address::Of<Style>(Key32("content")), child);
    Style& content = static_cast<Style&>(*child);
    mContentStyle = &content;
    mFont = new (Vantor::Heap{}) RecordingFont();
    Testing::PutFont(content, "Grid", *mFont);
    Testing::PutLayers(content, "fg", {"TextEdit(font: Grid; text-align: top-left)"});
  }
  void TearDown() override {
    if (mPeer && System::Linux::Clipboard::IsAwake()) {
      // Another program taking the clipboard is what lets ours go.
      XSetSelectionOwner(mPeer, XInternAtom(mPeer, "CLIPBOARD", False), None, CurrentTime);
      XSync(mPeer, False);
      RunUntil([] { return !System::Linux::Clipboard::IsAwake(); });
    }
    if (mField.Get()) mField->Detach();
    mField = nullptr;
    mFont = nullptr;
    mStyle = nullptr;
    GuiWindowTest::TearDown();
  }

  /// A field over the window showing text, once the frames measured it.
  bool ShowField(bool multiLine, const wchar_t* text) {
    mField = new (Vantor::Heap{}) TextEdit(multiLine);
    mField->SetStyle(*mStyle);
    SetText(Content(), WString(text), Key32());
    Show(*mField);
    return RunUntil([&] { return MaxRange().height > 1; });
  }
  /// Points into the window: twice, the pointer may rest where the first move puts it.
  bool PointAt(int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    return XDoTool({"mousemove", "--window", id, std::to_string(x + 10), std::to_string(y + 10)}) &&
           XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}) && RunUntil([&] {
             return &Core::desktop->GetMouseOver() != Vantor::Detail::NullInstance<Core::Object>::instance;
           });
  }
  bool Focus() {
    Core::desktop->SetFocus(*mField);
    return &Core::desktop->GetFocus() == &static_cast<Core::Object&>(Content());
  }

  /// Logs the field's transactions and its Complete into mLog.
  void Probe() {
    Testing::LogTransactions(*mField, mLog);
    mField->SetHandler(Key32("Complete"), [this](Object&, Msg&) {
      mLog += "complete ";
      return true;
    });
  }
  /// What xclip reads from the clipboard while the main loop serves it.
  std::string ReadClipboard() {
    System::Linux::DesktopProgram xclip;
    if (!xclip.Start({"xclip", "-selection", "clipboard", "-o"})) return "(xclip did not start)";
    EXPECT_TRUE(RunUntil([&] { return xclip.HasExited(); })) << "xclip never got its answer";
    return xclip.ReadOutput();
  }
  /// xclip owning the clipboard with text, serving it once per loop.
  bool Offer(System::Linux::DesktopProgram& xclip, const std::string& text) {
    const Atom clipboard = XInternAtom(mPeer, "CLIPBOARD", False);
    const ::Window before = XGetSelectionOwner(mPeer, clipboard);
    if (!xclip.Start({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", "3"}, text)) return false;
    for (int attempt = 0; attempt < 300; ++attempt) {
      const ::Window owner = XGetSelectionOwner(mPeer, clipboard);
      if (owner != None && owner != before) return true;
      usleep(10000);
    }
    return false;
  }
  const EditableTextState& State() const { return *Data::Detail::Setter<EditableTextState>::Get(Content(), Key32()); }

  Object& Content() const { return mField->GetContent(); }
  const Size& MaxRange() const { return mField->GetView().GetMaxRange(); }
  const Point& Offset() const { return mField->GetView().GetOffset(); }
  std::wstring Value() const {
    const WString& text = GetText(Content(), Key32());
    return std::wstring(text.begin(), text.end());
  }
  bool Showed(const std::wstring& text) const {
    return std::find(mFont->shown.begin(), mFont->shown.end(), text) != mFont->shown.end();
  }

  // Made once the library runs, let go before it ends.
  Reference<Style, false> mStyle;
  Reference<RecordingFont, false> mFont;
  /// The field style's "content" child, which mStyle holds.
  Style* mContentStyle = nullptr;
  Reference<TextEdit, false> mField;
  std::string mLog;
};

// Button 5 turns the wheel one unit down, a delta of (0, -1).
TEST_F(TextEditOnXServerTest, TheWheelScrollsAMultiLineFieldDownItsLines) {
  std::wstring lines;
  for (int line = 0; line < 40; ++line) lines += L"line\n";
  ASSERT_TRUE(ShowField(true, lines.c_str()));
  EXPECT_EQ(MaxRange(), (Size{24, 41 * 14})) << "40 lines and the empty one after the last line feed";
  ASSERT_TRUE(PointAt(150, 100));
  ASSERT_TRUE(XDoTool({"click", "5"}));
  ASSERT_TRUE(RunUntil([&] { return Content().GetPosition().y == -20; })) << Offset().y;
  EXPECT_EQ(Offset(), (Point{0, 20}));
  ASSERT_TRUE(XDoTool({"click", "4", "click", "4"}));
  EXPECT_TRUE(RunUntil([&] { return Content().GetPosition().y == 0; })) << "never above the first line";
}

TEST_F(TextEditOnXServerTest, CRLFIsStoredAsLFAndReturnTypesALineFeed) {
  ASSERT_TRUE(ShowField(true, L"one\r\ntwo"));
  EXPECT_EQ(Value(), L"one\ntwo");
  EXPECT_EQ(MaxRange(), (Size{18, 28}));
  EXPECT_TRUE(RunUntil([&] { return Showed(L"one") && Showed(L"two"); })) << "two lines, no carriage return shown";
  ASSERT_TRUE(Focus());
  ASSERT_TRUE(Key("Return", [&] { return Value() != L"one\ntwo"; }));
  EXPECT_EQ(Value(), L"\none\ntwo") << "a line feed at the caret";
  EXPECT_TRUE(RunUntil([&] { return MaxRange().height == 42; }));
  ASSERT_TRUE(XDoTool({"type", "x"}));
  ASSERT_TRUE(RunUntil([&] { return Value() != L"\none\ntwo"; }));
  EXPECT_EQ(Value(), L"\nxone\ntwo") << "Return typed nothing more";
}

TEST_F(TextEditOnXServerTest, TheMaskShowsACircleACharacterUntilItIsOff) {
  ASSERT_TRUE(ShowField(false, L"abc"));
  ASSERT_TRUE(RunUntil([&] { return Showed(L"abc"); }));
  EnableMask(*mField, true);
  ASSERT_TRUE(RunUntil([&] { return Showed(L"\u25CF\u25CF\u25CF"); }));
  EXPECT_EQ(Value(), L"abc") << "the text itself is kept";
  ASSERT_TRUE(Focus());
  // The focus selected all: the typed characters replace it.
  ASSERT_TRUE(XDoTool({"type", "de"}));
  ASSERT_TRUE(RunUntil([&] { return Showed(L"\u25CF\u25CF"); }));
  EXPECT_EQ(Value(), L"de");
  mFont->shown.clear();
  EnableMask(*mField, false);
  EXPECT_TRUE(RunUntil([&] { return Showed(L"de"); }));
  EXPECT_FALSE(Showed(L"\u25CF\u25CF"));
}

TEST_F(TextEditOnXServerTest, ASingleLineReportsItsStagesAndCompleteAndEscapePutsTheTextBack) {
  ASSERT_TRUE(ShowField(false, L"hello"));
  Probe();
  ASSERT_TRUE(Focus());
  EXPECT_EQ(State().selectionLength, 5u) << "the focus selects it all";
  ASSERT_TRUE(XDoTool({"type", "x"}));
  ASSERT_TRUE(RunUntil([&] { return Value() == L"x"; }));
  ASSERT_TRUE(Key("ctrl+z", [&] { return Value() == L"hello"; }));
  ASSERT_TRUE(Key("Return", [&] { return mLog.find("2:0") != std::string::npos; }));
  EXPECT_EQ(mLog, "0:0 1:0 1:0 complete 2:0 ");
  mLog.clear();
  ASSERT_TRUE(XDoTool({"type", "ab"}));
  ASSERT_TRUE(RunUntil([&] { return Value() == L"ab"; }));
  ASSERT_TRUE(Key("Escape", [&] { return mLog.find("3:0") != std::string::npos; }));
  EXPECT_EQ(Value(), L"hello");
  EXPECT_EQ(mLog, "0:0 1:0 1:0 1:0 1:0 3:0 ") << "one perform per change taken back";
  EXPECT_NE(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(Content())) << "the focus went up";
}

TEST_F(TextEditOnXServerTest, APasteAndATypedCharacterUndoAndRedoWithTheirCarets) {
  ASSERT_TRUE(ShowField(true, L""));
  System::Linux::DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, "ab"));
  ASSERT_TRUE(Focus());
  ASSERT_TRUE(Key("ctrl+v", [&] { return Value() == L"ab"; }));
  ASSERT_TRUE(XDoTool({"type", "c"}));
  ASSERT_TRUE(RunUntil([&] { return Value() == L"abc"; }));
  ASSERT_TRUE(Key("ctrl+z", [&] { return Value() == L"ab"; }));
  EXPECT_EQ(State().caret, 2u);
  ASSERT_TRUE(Key("ctrl+shift+z", [&] { return Value() == L"abc"; }));
  EXPECT_EQ(State().caret, 3u);
  ASSERT_TRUE(Key("ctrl+y", [] { return true; }));
  RunFor(100);
  EXPECT_EQ(Value(), L"abc") << "Ctrl+Y does nothing";
}

TEST_F(TextEditOnXServerTest, CommandACCopiesTheTextButNotFromAMaskedField) {
  ASSERT_TRUE(ShowField(false, L"secret"));
  ASSERT_TRUE(Focus());
  ASSERT_TRUE(Key("ctrl+a", [&] { return State().selectionLength == 6; }));
  ASSERT_TRUE(Key("ctrl+c", [] { return System::Linux::Clipboard::IsAwake(); }));
  EXPECT_EQ(ReadClipboard(), "secret");
  EXPECT_EQ(Value(), L"secret") << "the c of Ctrl+C typed nothing";
  System::Linux::DesktopProgram theirs;
  ASSERT_TRUE(Offer(theirs, "theirs"));
  EnableMask(*mField, true);
  ASSERT_TRUE(Key("ctrl+a", [&] { return State().selectionLength == 6; }));
  ASSERT_TRUE(Key("ctrl+c", [] { return true; }));
  ASSERT_TRUE(Key("ctrl+x", [] { return true; }));
  RunFor(200);
  EXPECT_EQ(Value(), L"secret") << "nothing cut from a masked field";
  EXPECT_EQ(ReadClipboard(), "theirs") << "a password never reaches the clipboard";
}

TEST_F(TextEditOnXServerTest, APressPlacesTheCaretUnderThePointerAndADragSelects) {
  ASSERT_TRUE(ShowField(true, L"abcdef\nghij"));
  ASSERT_TRUE(Focus());
  // Each character is 6 wide and each line 14 high, from the field's top left.
  ASSERT_TRUE(PointAt(2 * 6 + 3, 14 + 5));
  ASSERT_TRUE(XDoTool({"click", "1"}));
  ASSERT_TRUE(RunUntil([&] { return State().caret == 9; })) << State().caret;
  RunFor(700);  // not a double click
  ASSERT_TRUE(PointAt(4 * 6 + 1, 3));
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return State().caret == 4; })) << State().caret;
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "-18", "0"}));
  ASSERT_TRUE(RunUntil([&] { return State().selectionLength == 3; }))
      << State().selectionLength << " " << State().caret;
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  EXPECT_EQ(State().selectionStart, 1u);
  EXPECT_EQ(State().caret, 4u) << "the caret at the starting point, the right end";
}

TEST_F(TextEditOnXServerTest, ADoubleClickSelectsTheWordUnderThePointer) {
  ASSERT_TRUE(ShowField(false, L"ab cd"));
  ASSERT_TRUE(Focus());
  RunFor(100);  // the press after the focusing tick places the caret
  ASSERT_TRUE(PointAt(4 * 6 + 3, 5));
  ASSERT_TRUE(XDoTool({"click", "--repeat", "2", "--delay", "50", "1"}));
  ASSERT_TRUE(RunUntil([&] { return State().selectionLength == 2; })) << State().selectionLength;
  EXPECT_EQ(State().selectionStart, 3u);
  EXPECT_EQ(State().caret, 3u) << "the caret at the left end";
}

TEST_F(TextEditOnXServerTest, TheHitTestFollowsACentredText) {
  Testing::PutLayers(*mContentStyle, "fg", {"TextEdit(font: Grid; text-align: center)"});
  ASSERT_TRUE(ShowField(true, L"abcdef\nghij"));
  ASSERT_TRUE(Focus());
  // The content fills the field, 300 by 200, and the hit test finds the
  // lines where the layer draws them: the two lines, 11 + 14 high, centred
  // as one block (the first line's top 98 - 11, 98.5 rounding to even),
  // each line across on its own width, the second's 4 characters from 138.
  const Size& size = Content().GetSize();
  ASSERT_TRUE(RunUntil([&] { return size == Size{300, 200}; })) << size.width << " " << size.height;
  ASSERT_EQ(GetAbsRect(Content()).x, 0);
  const float top = -11 + std::nearbyint((size.height - (11 + 14)) * 0.5f + 11);
  const float left = std::nearbyint((size.width - 4 * 6) * 0.5f);
  ASSERT_EQ(top, 87);
  ASSERT_EQ(left, 138);
  // The middle of the second line, over its third character (top-left would give its first).
  ASSERT_TRUE(PointAt(static_cast<int>(left + 2 * 6 + 4), static_cast<int>(top + 14 + 2)));
  ASSERT_TRUE(XDoTool({"click", "1"}));
  EXPECT_TRUE(RunUntil([&] { return State().caret == 9; })) << State().caret;
}

}  // namespace
}  // namespace Vantor::GLX

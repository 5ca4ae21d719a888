#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <algorithm>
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
  float GetTextWidth(WStringView text) const override {
    return Testing::kAdvance * static_cast<float>(text.GetSize());
  }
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
    mFont = new (Vantor::Heap{}) RecordingFont();
    Testing::PutFont(content, "Grid", *mFont);
    Testing::PutLayers(content, "fg", {"TextEdit(font: Grid; text-align: top-left)"});
  }
  void TearDown() override {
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
    return XDoTool({"mousemove", "--window", id, std::to_string(x - 10), std::to_string(y - 10)}) &&
           XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)}) &&
           RunUntil([&] { return &Core::desktop->GetMouseOver() != Vantor::Detail::NullInstance<Core::Object>::instance; });
  }
  bool Focus() {
    Core::desktop->SetFocus(*mField);
    return &Core::desktop->GetFocus() == &static_cast<Core::Object&>(Content());
  }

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
  Reference<TextEdit, false> mField;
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

}  // namespace
}  // namespace Vantor::GLX

/*
 * Checks how text objects take over characters, how the multi-line kind filters them, and that the
 * shared null text and null view ignore their setters. Setting by move is an exchange: the
 * caller's string comes back with the characters the text held before. The line-break table runs
 * through both the copying and the moving setter, so the two paths have to filter alike. Tests of
 * the null instances hold the library first.
 */
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Testing {
namespace {

// Both conversions go by length and not by a terminating zero, so the multi-line tests check the
// terminator on its own.
WString W(const std::wstring& text) { return WString(WStringView(text.data(), static_cast<unsigned int>(text.size()))); }
std::wstring S(const WString& text) { return std::wstring(text.begin(), text.end()); }

Text& NullText() { return *Vantor::Detail::NullInstance<Text>::instance; }

TEST(TextTest, NewTextIsEmptyWithRoomForSixteenAndNotCut) {
  const Text text;
  EXPECT_TRUE(text.GetValue().Empty());
  EXPECT_EQ(text.GetValue().GetCapacity(), 16u);
  EXPECT_EQ(text.GetClip(), Text::kClipNone);
}

TEST(TextTest, PlainTextKeepsCarriageReturnsAndHandsBackTheOldCharacters) {
  Text text;
  text.SetValue(W(L"a\r\nb"));
  EXPECT_EQ(S(text.GetValue()), L"a\r\nb");
  WString next = W(L"c");
  text.SetValue(std::move(next));
  EXPECT_EQ(S(text.GetValue()), L"c");
  // A string moved into a text has defined contents afterwards: here next gave c and holds what
  // the text had.
  EXPECT_EQ(S(next), L"a\r\nb");
}

struct LineBreakCase {
  const char* name;
  const wchar_t* given;
  const wchar_t* kept;
};

// The filter removes carriage returns and puts nothing in their place: a pair shrinks to its line
// feed, while a lone return between "one" and "two" joins them to "onetwo".
const LineBreakCase kLineBreakCases[] = {
    {"PairKeepsItsLineFeed", L"one\r\ntwo\r\n", L"one\ntwo\n"},
    {"LoneCarriageReturnGoesWithoutReplacement", L"one\rtwo", L"onetwo"},
    {"OnlyCarriageReturnsLeaveNothing", L"\r\r\r", L""},
    {"LineFeedsAndTabsStay", L"a\n\tb\n", L"a\n\tb\n"},
    {"Empty", L"", L""},
};

class MultiLineTextTest : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(MultiLineTextTest, CopyDropsCarriageReturns) {
  MultiLineText text;
  const WString given = W(GetParam().given);
  text.SetValue(given);
  EXPECT_EQ(S(text.GetValue()), GetParam().kept);
  // Filtering shortens the text, so the terminator has to stand at the new length; for three lone
  // returns that is index 0.
  EXPECT_EQ(text.GetValue().GetData()[text.GetValue().GetSize()], L'\0');
  EXPECT_EQ(S(given), GetParam().given) << "the copied text is left as it was";
}

TEST_P(MultiLineTextTest, MoveDropsCarriageReturnsAndHandsBackTheOldCharacters) {
  MultiLineText text;
  text.SetValue(W(L"old"));
  WString given = W(GetParam().given);
  text.SetValue(std::move(given));
  EXPECT_EQ(S(text.GetValue()), GetParam().kept);
  EXPECT_EQ(text.GetValue().GetData()[text.GetValue().GetSize()], L'\0');
  // The caller gets the text's former characters, not its own in filtered form.
  EXPECT_EQ(S(given), L"old");
}

// The case name becomes part of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(LineBreaks, MultiLineTextTest, ::testing::ValuesIn(kLineBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultiLineTextTest, ItsOwnClassRecordDerivesFromTheText) {
  const MultiLineText lines;
  const Text plain;
  EXPECT_TRUE(lines.IsA<MultiLineText>());
  EXPECT_TRUE(lines.IsA<Text>());
  EXPECT_FALSE(plain.IsA<MultiLineText>());
}

TEST_F(LibraryTest, NullTextIsAnEmptyMultiLineTextNothingChanges) {
  Reference<Library> held(Aquire());
  // Both null slots lead to one object, whose class is the multi-line one.
  EXPECT_EQ(static_cast<Text*>(Vantor::Detail::NullInstance<MultiLineText>::instance), &NullText());
  EXPECT_TRUE(NullText().IsA<MultiLineText>());
  // The object is shared, so a change kept here would show wherever the null text is used.
  NullText().SetValue(W(L"shared"));
  NullText().SetValue(WString(W(L"shared")));
  EXPECT_TRUE(NullText().GetValue().Empty());
}

TEST_F(LibraryTest, NullEditingStateEditsTheNullTextAsMultiLineWithNothingShown) {
  Reference<Library> held(Aquire());
  const EditableTextState& state = *Vantor::Detail::NullInstance<EditableTextState>::instance;
  EXPECT_EQ(state.text.Get(), &NullText());
  EXPECT_EQ(state.multiLine, 1);
  EXPECT_EQ(state.caretShown, 0);
  EXPECT_EQ(state.selectionLength, 0);
}

TEST(EditableTextStateTest, MultiLineFollowsTheTextsClassAndTheStateHoldsTheText) {
  Reference<Text> plain(new (Heap{}) Text());
  Reference<Text> lines(new (Heap{}) MultiLineText());
  {
    // The states live in an inner block, so the text's retain count can be read while a state
    // holds it, 2, and after that state is gone, 1.
    const Reference<EditableTextState> overPlain(new (Heap{}) EditableTextState(*plain));
    const Reference<EditableTextState> overLines(new (Heap{}) EditableTextState(*lines));
    EXPECT_EQ(overPlain->multiLine, 0);
    EXPECT_EQ(overLines->multiLine, 1);
    EXPECT_EQ(plain->GetRetainCount(), 2u);
  }
  EXPECT_EQ(plain->GetRetainCount(), 1u) << "the state let its text go";
}

TEST_F(LibraryTest, NullViewIsUnboundedAtTheOriginAndIgnoresChanges) {
  Reference<Library> held(Aquire());
  ViewPortView& view = *Vantor::Detail::NullInstance<ViewPortView>::instance;
  // The setters get small numbers of their own, so one that took effect would show in the getters
  // below.
  view.SetOffset({5, 6});
  view.SetView({5, 6}, {7, 8});
  view.SetViewRange({7, 8});
  view.SetViewSize({9, 9});
  view.SetMinRange({3, 3});
  view.SetOrigin({1, 2});
  EXPECT_EQ(view.GetOffset(), kOrigin);
  EXPECT_EQ(view.GetOrigin(), kOrigin);
  EXPECT_EQ(view.GetViewRange(), kLarge);
  EXPECT_EQ(view.GetViewSize(), kLarge);
  EXPECT_EQ(view.GetMaxRange(), kLarge);
  EXPECT_EQ(view.GetMinRange(), kNormal);
  EXPECT_EQ(view.GetPixelScale(), kNormal);
  EXPECT_EQ(view.GetPixelSize(), kNormal);
  EXPECT_FALSE(view.GetInversion().x);
  EXPECT_FALSE(view.GetInversion().y);
  EXPECT_TRUE(view.IsEmpty()) << "nobody listens to the null view";
}

}  // namespace
}  // namespace Vantor::GLX::Testing

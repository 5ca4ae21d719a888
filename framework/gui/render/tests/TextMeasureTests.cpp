/*
 * Checks where aligned text is placed, how text too wide for its room is shortened, and where it
 * is wrapped, using a font that adds up fixed character widths. WidthFont is handed to the
 * functions under test, so the expected results follow from plain sums. Three tables of cases
 * drive parameterised tests, one test per row, and small helpers convert between the library's
 * strings and the standard ones.
 */
#include "framework/gui/render/AlignText.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/Truncate.h"
#include "framework/gui/render/WrapText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Placing, shortening and wrapping text, measured by a font whose widths
// the cases choose: every character 1 wide unless the case says otherwise,
// so each boundary (a text exactly as wide as the room stays whole) is
// exact.

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;

class WidthFont final : public Font {
 public:
  explicit WidthFont(std::map<wchar_t, float> widths = {}, float height = 10) : mWidths(std::move(widths)), mHeight(height) {}

  // The tail of 3 enters none of the expected origins: text at the top has its baseline at 10, the
  // full height, and text at the bottom has it on the box's lower edge.
  HeightAndTail GetHeightAndTail() const override { return {mHeight, 3}; }
  // A text's width is the sum of its characters' widths with no kerning, so cutting a text into
  // parts never changes their total; an empty text is 0 wide.
  float GetTextWidth(WStringView text) const override {
    float width = 0;
    for (const wchar_t c : text) width += mWidths.count(c) ? mWidths.at(c) : 1.0f;
    return width;
  }
  // Aligning, shortening and wrapping are tested through measurements alone, so no real text
  // object is built here.
  Text& CreateText(WStringView, Point, Size) const override { return *Vantor::Detail::NullInstance<Text>::instance; }

 private:
  std::map<wchar_t, float> mWidths;
  float mHeight;
};

WString W(const std::wstring& text) { return WString(WStringView(text.data(), static_cast<unsigned int>(text.size()))); }
// Standard strings let the tests compare results directly with wide literals.
std::wstring S(const WString& text) { return std::wstring(text.begin(), text.end()); }

// ---- Align and AlignText ----

TEST(AlignTest, OffsetIsTheFreeRoomTimesTheOrientationsShare) {
  // The free room is 50 - 20 = 30, of which near takes none, centre half and far the whole; fit
  // starts at the near edge.
  const struct {
    Orientation orientation;
    float offset;
  } cases[] = {{kOrientationNear, 0}, {kOrientationCenter, 15}, {kOrientationFar, 30}, {kOrientationFit, 0}};
  for (const auto& c : cases) EXPECT_EQ(Detail::Align(50, 20, c.orientation), c.offset) << int(c.orientation);
  // Content wider than its room gives a negative offset, (20 - 50) / 2, and is not clamped to 0,
  // so it sticks out evenly on both sides.
  EXPECT_EQ(Detail::Align(20, 50, kOrientationCenter), -15);
}

struct AlignTextCase {
  const char* name;
  Alignment alignment;
  Size box;
  // The pen's start on the baseline, not the text's top left corner. Centred text is rounded to
  // whole units, with halves going to the even neighbour: in a box of 8 by 15 the offsets are both
  // 2.5 and become 2, giving (2, 12), while 10 by 17 gives 3.5 twice, which becomes 4, and so (4,
  // 14).
  Point origin;
};

// "abc" is 3 wide and 10 high.
const AlignTextCase kAlignTextCases[] = {
    {"TopLeftHasTheBaselineOneHeightDown", kAlignTopLeft, {20, 30}, {0, 10}},
    {"TopCentres", kAlignTop, {21, 30}, {9, 10}},
    {"TopRight", kAlignTopRight, {20, 30}, {17, 10}},
    {"LeftCentresTheHeightAboveTheBaseline", kAlignLeft, {20, 30}, {0, 20}},
    {"CentreHalvesToEven", kAlignCentre, {8, 15}, {2, 12}},
    {"CentreHalvesToEvenUpward", kAlignCentre, {10, 17}, {4, 14}},
    {"RightIsTheRoomLeftOver", kAlignRight, {20, 30}, {17, 20}},
    {"BottomLeftSitsOnTheBottomEdge", kAlignBottomLeft, {20, 30}, {0, 30}},
    {"Bottom", kAlignBottom, {20, 30}, {8, 30}},
    {"BottomRightOfItsOwnSize", kAlignBottomRight, {3, 10}, {0, 10}},
};

class AlignTextTest : public ::testing::TestWithParam<AlignTextCase> {};

TEST_P(AlignTextTest, PenOriginPlacesTheTextInTheBox) {
  const WidthFont font;
  const Point origin = Detail::AlignText(font, L"abc", GetParam().box, GetParam().alignment);
  EXPECT_EQ(origin.x, GetParam().origin.x);
  EXPECT_EQ(origin.y, GetParam().origin.y);
}

// GoogleTest takes each row's name as part of the test's name, so names must be unique in their
// table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Alignments, AlignTextTest, ::testing::ValuesIn(kAlignTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Truncation ----

enum class Cut { kRight, kLeft, kPath };

struct TruncateCase {
  const char* name;
  Cut cut;
  const wchar_t* text;
  // The room, in the font's units. A text that fits exactly is kept whole, so "abcdef" survives at
  // 6 but not at 5, where "abc..." is 4.5 and one more letter would make 5.5.
  float width;
  // The ellipsis is kept even when the room is narrower than it. A path first loses leading
  // folders, so at 14 "folder/sub/name.txt" becomes ".../sub/name.txt", 2.5 + 11.5 wide. Once
  // ".../name.txt", 10 wide, no longer fits, the path is cut from the left like other text, and at
  // 9 gives "...name.txt".
  const wchar_t* result;
};

// Full stops are 0.5 wide, so "..." is 1.5 and ".../" 2.5.
const TruncateCase kTruncateCases[] = {
    {"RightKeepsAFittingTextEvenWithItsStops", Cut::kRight, L"ab...", 3.5f, L"ab..."},
    {"RightKeepsATextExactlyAsWide", Cut::kRight, L"abcdef", 6, L"abcdef"},
    {"RightCutsUntilTheEllipsisFits", Cut::kRight, L"abcdef", 5, L"abc..."},
    {"RightWithRoomForLessThanTheEllipsis", Cut::kRight, L"abcdef", 1, L"..."},
    {"RightWithRoomForExactlyTheEllipsis", Cut::kRight, L"abcdef", 1.5f, L"..."},
    {"LeftLosesTheFirstLetters", Cut::kLeft, L"abcdef", 4.5f, L"...def"},
    {"LeftOfSixThatMustLoseTwo", Cut::kLeft, L"abcdef", 5.5f, L"...cdef"},
    {"LeftKeepsATextExactlyAsWide", Cut::kLeft, L"abcdef", 6, L"abcdef"},
    {"PathDropsTheFirstFolder", Cut::kPath, L"folder/sub/name.txt", 14, L".../sub/name.txt"},
    {"PathKeepsTheNameAlone", Cut::kPath, L"folder/sub/name.txt", 10, L".../name.txt"},
    {"PathWithoutRoomForTheNameCutsTheWhole", Cut::kPath, L"folder/sub/name.txt", 9, L"...name.txt"},
    {"PathWithoutRoomForTheNameKeepsTheLongestEnd", Cut::kPath, L"folder/sub/name.txt", 6, L"...e.txt"},
    {"PathWithoutSeparatorIsCutFromTheLeft", Cut::kPath, L"abcdef", 5.5f, L"...cdef"},
    {"PathFromTheRootDropsItsFoldersToo", Cut::kPath, L"/folder/name", 10, L".../name"},
    {"PathExactlyAsWideStaysWhole", Cut::kPath, L"folder/sub/name.txt", 18.5f, L"folder/sub/name.txt"},
};

class TruncateTest : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTest, TextIsShortenedToTheWidth) {
  const WidthFont font({{L'.', 0.5f}});
  WString text = W(GetParam().text);
  // Each function shortens the text in place, so the result is read from the same variable.
  switch (GetParam().cut) {
    case Cut::kRight: Detail::TruncateRight(font, GetParam().width, text); break;
    case Cut::kLeft: Detail::TruncateLeft(font, GetParam().width, text); break;
    case Cut::kPath: Detail::TruncatePath(font, GetParam().width, text); break;
  }
  EXPECT_EQ(S(text), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cuts, TruncateTest, ::testing::ValuesIn(kTruncateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TruncateTest, MeasuredWidthsDecideNotTheCharacterCount) {
  // "W" is 5 wide: "aW..." is 7.5, so a room of 7 keeps only "a".
  const WidthFont font({{L'W', 5}, {L'.', 0.5f}});
  WString text = W(L"aWbc");
  Detail::TruncateRight(font, 7, text);
  EXPECT_EQ(S(text), L"a...");
}

// ---- Wrapping ----

struct WrapCase {
  const char* name;
  const wchar_t* text;
  // With a width of 0 or less there are no lines at all, whereas an empty text in a positive width
  // still gives one empty line.
  float width;
  std::vector<std::wstring> lines;
  // The width as WrapText leaves it: the one given, or the widest line closed by a break if that
  // is more. Such a line counts the space lost at its break, so "ab c" at 2.5 ends with 3. The
  // last line does not count, which is why "a W " stays at 3 although its "W " is 9 wide.
  float widthAfter;
};

// Every character 1 wide, the space too; "W" is 8.
const WrapCase kWrapCases[] = {
    {"NoWidthGivesNoLines", L"a b", 0, {}, 0},
    {"NegativeWidthGivesNoLines", L"a b", -3, {}, -3},
    {"EmptyTextIsOneEmptyLine", L"", 5, {L""}, 5},
    {"TwoWordsThatFitShareALine", L"a b", 3, {L"a b"}, 3},
    {"TwoWordsThatDoNotLoseTheSpaceAtTheBreak", L"a b", 2, {L"a", L"b"}, 2},
    {"ClosedLineCountsItsLostSpace", L"ab c", 2.5f, {L"ab", L"c"}, 3},
    {"TrailingSpaceStaysOnTheLastLine", L"a b ", 4, {L"a b "}, 4},
    {"RepeatedSpacesStayInsideALine", L"a  b", 4, {L"a  b"}, 4},
    {"LeadingSpacesStayOnTheFirstLine", L"  ab", 4, {L"  ab"}, 4},
    {"WideWordStandsAloneAndWidens", L"a W b", 3, {L"a", L"W", L"b"}, 9},
    {"WideLastWordBeforeATrailingSpaceDoesNotWiden", L"a W ", 3, {L"a", L"W "}, 3},
    {"WideFirstWordStaysOnTheFirstLine", L"W a", 3, {L"W", L"a"}, 9},
    {"LineFeedsAreCharactersOfAWord", L"a\nb c", 3, {L"a\nb", L"c"}, 4},
    {"ExactFitStaysOnTheLine", L"ab cd", 5, {L"ab cd"}, 5},
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, LinesFitTheWidthAndTheWidthGrowsToWhatTheyNeed) {
  const WidthFont font({{L'W', 8}});
  // WrapText changes the width it is given, so it gets a copy and the case's own value stays as it
  // is.
  float width = GetParam().width;
  const Array<WString> lines = Detail::WrapText(font, width, GetParam().text);
  std::vector<std::wstring> texts;
  for (const WString& line : lines) texts.push_back(S(line));
  EXPECT_EQ(texts, GetParam().lines);
  EXPECT_EQ(width, GetParam().widthAfter);
}

INSTANTIATE_TEST_SUITE_P(Wraps, WrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX::Testing

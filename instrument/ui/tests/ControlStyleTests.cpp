/*
 * Builds small GUI styles by hand, parses them with ControlStyle and compares the row that a kind
 * of widget gets: two orientations and the child style behind them. Row 0 comes from the child
 * "poti", row 2 from "popup" and row 3 from "button". The tests complete a style before parsing it
 * and parse again after changing it. The last one goes through the shared lookup instead of
 * constructing the result.
 */
#include "instrument/ui/ControlStyle.h"

#include "framework/core/Array.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace Plexa::Detail {
namespace {

using Vantor::Reference;
using Vantor::GLX::kOrientationCenter;
using Vantor::GLX::kOrientationFar;
using Vantor::GLX::kOrientationFit;
using Vantor::GLX::kOrientationNear;
using Vantor::GLX::Orientation;
using Vantor::GLX::Style;

class ControlStyleTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  /// A child style id of style, with "align" as one word.
  static Style& Child(Style& style, const char* id) {
    // Sets no "align" itself; AlignWord or AlignList adds it. The returned child is held by style,
    // so use it while style lives.
    Reference<Vantor::Object> made(*new (Vantor::Heap{}) Style(1.0f, Vantor::Key32(id)));
    Style& child = static_cast<Style&>(*made);
    style.OnStoreObject(Vantor::Address::Of<Style>(Vantor::Key32(id)), made);
    return child;
  }
  // Stores a bare key, whereas AlignList stores an array of keys; the parser has to accept both
  // forms.
  static void AlignWord(Style& style, const char* word) {
    Vantor::GLX::Testing::Put(style, "align", Vantor::Key32(word));
  }
  static void AlignList(Style& style, std::initializer_list<const char*> words) {
    Vantor::Array<Vantor::Key32> keys;
    for (const char* word : words) keys.Append(Vantor::Key32(word));
    Vantor::GLX::Testing::Put(style, "align", std::move(keys));
  }
  // Pairs the two orientations, horizontal first, so that one comparison covers both.
  static std::pair<Orientation, Orientation> Row(const ControlStyle& parsed, unsigned int kind) {
    return {parsed.GetRow(kind).horizontal, parsed.GetRow(kind).vertical};
  }
};

TEST_F(ControlStyleTest, WithoutAlignTheKnobIsCentredAtTheTopAndTheOthersFollowTheSwitch) {
  Reference<Style> style = Vantor::GLX::Testing::MakeStyle();
  Style& button = Child(*style, "button");
  const Reference<ControlStyle> plain(new (Vantor::Heap{}) ControlStyle(*style));
  for (unsigned int kind = 0; kind < ControlStyle::kRows; ++kind)
    EXPECT_EQ(Row(*plain, kind), std::make_pair(kOrientationCenter, kOrientationNear)) << kind;
  EXPECT_EQ(plain->GetRow(3).style, &button);

  AlignList(button, {"far", "fit"});
  // Parsed afresh, as the alignment was added after the first parse. Rows 1 and 2 have no child of
  // their own here and take the switch's orientations, while the knob in row 0 keeps its default.
  const Reference<ControlStyle> followed(new (Vantor::Heap{}) ControlStyle(*style));
  EXPECT_EQ(Row(*followed, 0), std::make_pair(kOrientationCenter, kOrientationNear));
  for (unsigned int kind : {1u, 2u, 3u})
    EXPECT_EQ(Row(*followed, kind), std::make_pair(kOrientationFar, kOrientationFit));
}

TEST_F(ControlStyleTest, AlignIsOneAlignmentWordOrAListOfOrientations) {
  // One word sets both axes, so "left" is near and, vertically, centre. In a list the first word
  // is horizontal and the last vertical, and an unknown word turns just its own axis to fit. An
  // unknown single word falls back as a whole.
  const struct {
    std::initializer_list<const char*> words;
    Orientation horizontal;
    Orientation vertical;
  } cases[] = {
      {{"bottom-right"}, kOrientationFar, kOrientationFar},  // one word: an alignment
      {{"left"}, kOrientationNear, kOrientationCenter},
      {{"nowhere"}, kOrientationCenter, kOrientationNear},  // not an alignment: "top"
      {{"far", "fit"}, kOrientationFar, kOrientationFit},
      {{"near", "center", "far"}, kOrientationNear, kOrientationFar},  // first and last
      {{"sideways", "near"}, kOrientationFit, kOrientationNear},       // not an orientation: fit
      {{}, kOrientationCenter, kOrientationNear},                      // empty: the default
  };
  for (const auto& test : cases) {
    Reference<Style> style = Vantor::GLX::Testing::MakeStyle();
    Style& poti = Child(*style, "poti");
    // The number of words picks the stored form; an empty list is stored as an empty array, which
    // differs from having no "align".
    if (test.words.size() == 1)
      AlignWord(poti, *test.words.begin());
    else
      AlignList(poti, test.words);
    const Reference<ControlStyle> parsed(new (Vantor::Heap{}) ControlStyle(*style));
    EXPECT_EQ(Row(*parsed, 0), std::make_pair(test.horizontal, test.vertical)) << test.words.size();
  }
  // The table cannot express this case, since one word there is stored as a bare key.
  Reference<Style> listed = Vantor::GLX::Testing::MakeStyle();
  AlignList(Child(*listed, "poti"), {"right"});
  EXPECT_EQ(Row(*Reference<ControlStyle>(new (Vantor::Heap{}) ControlStyle(*listed)), 0),
            std::make_pair(kOrientationFar, kOrientationCenter))
      << "a list of one word reads as one word";
}

TEST_F(ControlStyleTest, OneParsedStyleIsSharedThroughTheStylesCache) {
  Reference<Style> style = Vantor::GLX::Testing::MakeStyle();
  Child(*style, "popup");
  ControlStyle& first = ControlStyle::Of(*style);
  // Compares addresses, not contents: the second lookup must return the very object the first one
  // made.
  EXPECT_EQ(&ControlStyle::Of(*style), &first);
  EXPECT_EQ(first.GetRow(2).style, &style->QueryChildByID(Vantor::Key32("popup"), *style));
  // A row without a child points to the shared null style instead of holding a null pointer.
  EXPECT_EQ(first.GetRow(0).style, Vantor::Detail::NullInstance<Style>::instance) << "no child: the null style";
}

}  // namespace
}  // namespace Plexa::Detail

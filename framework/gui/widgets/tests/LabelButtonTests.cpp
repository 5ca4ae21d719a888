/*
 * Checks where Label, Button and DragEdit keep their text and how a text layer measures it.
 * PlainText reads the entry under the default key, and comparing its address with GetText shows
 * whether a label's own text and the one that the general text helpers reach are one object. The
 * layer tests put a GridFont into a style, so the measured size can be worked out by hand.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/gui/widgets/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Data::Detail::Setter;

std::wstring Shown(const GLX::Text& text) { return std::wstring(text.GetValue().begin(), text.GetValue().end()); }

/// The plain text an object keeps, or null.
GLX::Text* PlainText(GLX::Object& object) { return Setter<GLX::Text>::Get(object, Key32()); }

class LabelButtonTest : public HeldLibraryTest {};

TEST_F(LabelButtonTest, ALabelsPlainTextIsItsOwnTextWithItsClip) {
  const wchar_t characters[] = L"Volume";
  // The count of 6 leaves out the array's terminator. The two labels cover construction from a
  // view and from the value that Wide returns, each with a different clip so that a mixed-up
  // argument would show.
  Reference<Label> viewed(*new (Heap{}) Label(WStringView(characters, 6), GLX::Text::kClipRight));
  Reference<Label> moved(*new (Heap{}) Label(Wide(L"Pan"), GLX::Text::kClipWrap));
  for (Label* label : {viewed.Get(), moved.Get()}) {
    ASSERT_EQ(PlainText(*label), &label->GetText());
    EXPECT_FALSE(label->GetText().IsA<MultiLineText>());
  }
  EXPECT_EQ(Shown(viewed->GetText()), L"Volume");
  EXPECT_EQ(viewed->GetText().GetClip(), GLX::Text::kClipRight);
  EXPECT_EQ(Shown(moved->GetText()), L"Pan");
  EXPECT_EQ(moved->GetText().GetClip(), GLX::Text::kClipWrap);
}

TEST_F(LabelButtonTest, SetTextOnALabelChangesTheTextItOwns) {
  Reference<Label> label(*new (Heap{}) Label(Wide(L"old"), GLX::Text::kClipNone));
  // The helper is given the same default key that PlainText reads, so it has to find the label's
  // own text and change it in place.
  SetText(*label, Wide(L"new"), Key32());
  EXPECT_EQ(PlainText(*label), &label->GetText()) << "no second text is made";
  EXPECT_EQ(Shown(label->GetText()), L"new");
  SetTextClip(*label, GLX::Text::kClipLeft, Key32());
  EXPECT_EQ(label->GetText().GetClip(), GLX::Text::kClipLeft);
}

TEST_F(LabelButtonTest, ALabelsHooksDoNothing) {
  Reference<Label> label(*new (Heap{}) Label(Wide(L"kept"), GLX::Text::kClipNone));
  // The value differs from the label's text, so a hook that did store or clear something would
  // change the result below.
  label->OnSetValue(Wide(L"other"));
  label->OnClearValue();
  EXPECT_EQ(Shown(label->GetText()), L"kept");
}

TEST_F(LabelButtonTest, ATextLayerMeasuresTheLabelsOwnText) {
  Reference<Style> style = MakeStyle();
  Reference<GridFont> font(*new (Heap{}) GridFont(11, 3));
  PutFont(*style, "Grid", *font);
  const Reference<const Detail::Layer> layer = MakeLayer("Text(font: Grid)", *style);
  Reference<Label> label(*new (Heap{}) Label(Wide(L"abcd"), GLX::Text::kClipNone));
  Reference<Vantor::Object> state(layer->CreateState(*label));
  // Four characters of kAdvance each give the width, and the font's 11 + 3 give the height of 14.
  // Both fit into the 100 by 20 offered.
  EXPECT_EQ(MeasureAndAlign(*layer, *label, state, {100, 20}).measured, (Size{4 * kAdvance, 14}));
}

// The text layer's state holds the widget's own text; it used to be let go
// only after that text had died, when the base emptied the bag.
TEST_F(LabelButtonTest, WidgetsOwningTheirTextDieSafelyAfterATextLayerLaidThemOut) {
  Reference<Style> style = MakeStyle();
  Reference<GridFont> font(*new (Heap{}) GridFont(11, 3));
  PutFont(*style, "Grid", *font);
  PutLayers(*style, "fg", {"Text(font: Grid)"});
  Reference<GLX::Object> label(*new (Heap{}) Label(Wide(L"abcd"), GLX::Text::kClipNone));
  Reference<GLX::Object> edit(*new (Heap{}) DragEdit());
  // Each widget is styled and laid out first, so that the text layer has met its text, and then
  // released while the style is still alive. Without the width check the test could pass with a
  // layer that had never run.
  for (Reference<GLX::Object>* widget : {&label, &edit}) {
    (*widget)->SetStyle(*style);
    Core::Object::Internal::Refresh(**widget);
    EXPECT_GT((*widget)->GetLayoutData().measured_size.width, 0) << "the text layer measured the text";
    *widget = nullptr;
  }
}

TEST_F(LabelButtonTest, AButtonShowsThePointerAndHasTextOnlyWhenMadeWithOne) {
  Reference<Button> plain(*new (Heap{}) Button());
  Reference<Button> titled(*new (Heap{}) Button(Wide(L"OK")));
  EXPECT_EQ(plain->GetMouseCursor(), System::kMouseCursorPointer);
  EXPECT_EQ(titled->GetMouseCursor(), System::kMouseCursorPointer);
  // A button made without a title has no text entry at all, unlike a label, which owns one from
  // the start. SetText further down has to create the entry under the default key.
  EXPECT_EQ(PlainText(*plain), nullptr);
  ASSERT_NE(PlainText(*titled), nullptr);
  EXPECT_EQ(Shown(*PlainText(*titled)), L"OK");
  SetText(*plain, Wide(L"Later"), Key32());
  ASSERT_NE(PlainText(*plain), nullptr);
  EXPECT_EQ(Shown(*PlainText(*plain)), L"Later");
}

}  // namespace
}  // namespace Vantor::GLX::Testing

/*
 * Checks the text field, a view port whose content object carries the edited text, its state and
 * the text edit behaviour, and how those parts are created, shared, styled, measured, scrolled and
 * released. Simple cases are table rows whose function returns a line of text to compare. The
 * others use a fixture that can lay a field out in a font of fixed character size, so that
 * expected sizes and offsets are plain arithmetic. Focus, styles and named calls are given to the
 * field, and the tests then look at the content and the view to see where they arrived.
 */
#include "framework/gui/widgets/TextEdit.h"

#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/TextEditCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Data::Detail::Setter;

/// The text as one line: line feeds and carriage returns written out.
std::string Shown(const WString& text) {
  std::string shown;
  for (const wchar_t character : text) {
    if (character == L'\n')
      shown += "\\n";
    else if (character == L'\r')
      shown += "\\r";
    else
      shown += static_cast<char>(character);
  }
  return shown;
}

// The state is there once a behaviour has been created on the object; before that there is nothing
// to dereference.
EditableTextState& StateOf(GLX::Object& object) { return *Setter<EditableTextState>::Get(object, Key32()); }
// Brings the layout up to date by hand. Offsets change at once, but the content's position and the
// dirty bits follow with this call.
void Refresh(Core::Object& node) { Core::Object::Internal::Refresh(node); }
bool Remeasures(const Core::Object& node) { return (node.GetDirtyBits() & Core::Object::kDirtyAccommodate) != 0; }
/// The mask flag of object: "absent" unless both fallbacks give the same value.
std::string MaskOf(GLX::Object& object) {
  // A property that isn't there answers with the fallback, so asking with true and then false
  // gives two different values just when it is missing.
  const bool value = Setter<bool>::Get(object, kTextMask, true);
  if (value != Setter<bool>::Get(object, kTextMask, false)) return "absent";
  return value ? "true" : "false";
}

Reference<TextEdit> MakeField(bool multiLine) { return Reference<TextEdit>(new (Heap{}) TextEdit(multiLine)); }
Reference<GLX::Object> MakeObject() { return Reference<GLX::Object>(new (Heap{}) GLX::Object()); }
/// A new "content" child of parent, which holds it.
Style& AddContentStyle(Style& parent) {
  Reference<Vantor::Object> child(*new (Heap{}) Style(1.0f, Key32("content")));
  // Stored under the same key the style was made with, which is the child the field looks for when
  // it hands a style to its content.
  parent.OnStoreObject(Address::Of<Style>(Key32("content")), child);
  return static_cast<Style&>(*child);
}

/// One edge case: what it does, told as the line the table expects.
struct EdgeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything: a case creates
  // its own objects and has no access to the fixture.
  std::string (*run)();
  const char* shown;
};

const EdgeCase kEdgeCases[] = {
    {"APlainTextAlreadyThereIsTheEditedText",
     [] {
       Reference<GLX::Object> object = MakeObject();
       SetText(*object, WString(L"kept"), Key32());
       // The address is taken before the behaviour exists. Both the object and the state must
       // still point to it afterwards, so a copy with equal characters would fail.
       const GLX::Text* before = Setter<GLX::Text>::Get(*object, Key32());
       CreateTextEditBehaviour(*object);
       const EditableTextState& state = StateOf(*object);
       const bool same = Setter<GLX::Text>::Get(*object, Key32()) == before && state.text.Get() == before;
       return "'" + Shown(GetText(*object, Key32())) + "' " + (same ? "same text" : "new text") + " multi-line " +
              std::to_string(state.multiLine);
     },
     "'kept' same text multi-line 0"},
    {"AnObjectWithoutTextGetsAnEmptyUnclippedOne",
     [] {
       Reference<GLX::Object> object = MakeObject();
       CreateTextEditBehaviour(*object);
       // No text was set on the object, so the one found here was made by the behaviour.
       const GLX::Text* text = Setter<GLX::Text>::Get(*object, Key32());
       return "'" + Shown(text->GetValue()) + "' clip " + std::to_string(text->GetClip()) + " caret " +
              std::to_string(StateOf(*object).caret);
     },
     "'' clip 0 caret 0"},
    {"OnTheFocusedObjectTheBehaviourStartsActiveElsewhereInactive",
     [] {
       Reference<GLX::Object> focused = MakeObject();
       Reference<GLX::Object> other = MakeObject();
       // The focus is set before either behaviour exists, so no focus change follows the creation.
       // The behaviour has to look at the current focus itself to start active.
       Core::desktop->SetFocus(*focused);
       const bool onFocused = CreateTextEditBehaviour(*focused).IsActive();
       const bool onOther = CreateTextEditBehaviour(*other).IsActive();
       // The fixture of these cases has no teardown of its own, so the focus is given up here,
       // while both objects are still held.
       Core::desktop->ResetFocus();
       return "focused " + std::to_string(onFocused) + " other " + std::to_string(onOther);
     },
     "focused 1 other 0"},
    {"ASecondBehaviourSharesTheFirstOnesTextAndState",
     [] {
       Reference<GLX::Object> object = MakeObject();
       CreateTextEditBehaviour(*object);
       EditableTextState* first = &StateOf(*object);
       // Serves as a mark: a fresh state would show caret 0. The text is empty, so 3 also shows
       // that creating the second behaviour leaves the caret as it is.
       first->caret = 3;
       CreateTextEditBehaviour(*object);
       return std::string(&StateOf(*object) == first ? "one state" : "two states") + " caret " +
              std::to_string(StateOf(*object).caret);
     },
     "one state caret 3"},
    {"AMultiLineFieldHoldsAMultiLineTextThatStoresCRLFAsLF",
     [] {
       Reference<TextEdit> field = MakeField(true);
       SetText(field->GetContent(), WString(L"one\r\ntwo\r\n"), Key32());
       const GLX::Text& text = *Setter<GLX::Text>::Get(field->GetContent(), Key32());
       // The flag is printed as 1 or 0 and is read from the state, so the row checks the text's
       // type and what the behaviour made of it.
       return std::string(text.IsA<MultiLineText>() ? "lines" : "plain") + " '" + Shown(text.GetValue()) + "'" +
              " multi-line " + std::to_string(StateOf(field->GetContent()).multiLine);
     },
     "lines 'one\\ntwo\\n' multi-line 1"},
    {"ASingleLineFieldHoldsAPlainText",
     [] {
       Reference<TextEdit> field = MakeField(false);
       // The same kind of input as in the multi-line case, but a plain text stores the carriage
       // return too, and Shown makes it visible.
       SetText(field->GetContent(), WString(L"a\r\n"), Key32());
       const GLX::Text& text = *Setter<GLX::Text>::Get(field->GetContent(), Key32());
       return std::string(text.IsA<MultiLineText>() ? "lines" : "plain") + " '" + Shown(text.GetValue()) + "'" +
              " multi-line " + std::to_string(StateOf(field->GetContent()).multiLine);
     },
     "plain 'a\\r\\n' multi-line 0"},
    {"TheMaskOnThenOffStaysPresentAndFalseAndMeasuresAgainEachTime",
     [] {
       Reference<TextEdit> field = MakeField(false);
       GLX::Object& content = field->GetContent();
       const std::string before = MaskOf(content);
       std::string measured;
       for (const bool on : {true, false}) {
         // Clears the request to measure left by the creation or by the previous round, so a
         // request seen after EnableMask comes from that call.
         Refresh(*field);
         const bool settled = !Remeasures(content);
         EnableMask(*field, on);
         // Adds a 1 when the content was settled before the call and has to be measured after it.
         // The expected "11" is one digit for switching on and one for switching off.
         measured += std::to_string(settled && Remeasures(content));
       }
       return before + " then " + MaskOf(content) + " measured " + measured;
     },
     "absent then false measured 11"},
    {"AStyleWithoutAContentChildGivesTheContentTheNullStyle",
     [] {
       Reference<TextEdit> field = MakeField(false);
       Reference<Style> with = MakeStyle();
       const Style& child = AddContentStyle(*with);
       Reference<Style> without = MakeStyle();
       // The first style proves that the child does reach the content. Without that step, the null
       // style found after the second one could simply be the one the content started with.
       field->SetStyle(*with);
       const bool styled = &field->GetContent().GetBaseStyle() == &child;
       field->SetStyle(*without);
       const bool null = &field->GetContent().GetBaseStyle() == Vantor::Detail::NullInstance<Style>::instance;
       return std::string("child ") + (styled ? "given" : "missed") + ", then " + (null ? "null" : "kept");
     },
     "child given, then null"},
};

class TextFieldEdgeCaseTest : public HeldLibraryTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TextFieldEdgeCaseTest, Shows) { EXPECT_EQ(GetParam().run(), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(EdgeCases, TextFieldEdgeCaseTest, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

class TextFieldTest : public HeldLibraryTest {
 protected:
  void TearDown() override {
    // Several tests end with the focus still set, so it is given up before the base fixture tears
    // the library down.
    Core::desktop->ResetFocus();
    HeldLibraryTest::TearDown();
  }

  /// A style whose content child shows the edited text in the grid font:
  /// each character 6 wide, each line 14 high.
  Reference<Style> GridStyle() {
    Reference<Style> style = MakeStyle();
    Style& content = AddContentStyle(*style);
    // The layer description below refers to the font by this name, so the two have to agree.
    PutFont(content, "Grid", *new (Heap{}) GridFont(11, 3));
    PutLayers(content, "fg", {"TextEdit(font: Grid; text-align: top-left)"});
    return style;
  }
  /// A field in the grid style, sized size and laid out over text.
  Reference<TextEdit> Laid(bool multiLine, const wchar_t* text, const Size& size) {
    Reference<TextEdit> field = MakeField(multiLine);
    field->SetStyle(*GridStyle());
    SetText(field->GetContent(), WString(text), Key32());
    // Measures the content with the layer from its style, so both the style and the text must be
    // set by now. The field's own size comes after it, and Refresh then lays out the two together.
    field->GetContent().Accommodate();
    field->SetSize(size);
    Refresh(*field);
    return field;
  }
  static void Wheel(GLX::Object& from, const Point& delta) {
    Reference<Event> msg(new (Heap{}) Event(MsgID::kMouseWheel));
    Setter<Point>::Set(*msg, Property::kDelta, delta);
    // Emitted at the content, not the field, so a scroll also shows that the message finds its way
    // up to the view port.
    from.Emit(*msg);
  }
};

TEST_F(TextFieldTest, TheFieldIsAPlainViewPortWhoseContentCarriesTheBehaviour) {
  for (const bool multiLine : {false, true}) {
    SCOPED_TRACE(multiLine ? "multi-line" : "single-line");
    Reference<TextEdit> field = MakeField(multiLine);
    GLX::Object& content = field->GetContent();
    EXPECT_TRUE(field->IsA<ViewPort>());
    EXPECT_FALSE(field->IsZoomable());
    // The content sits in the view port's body and not directly under the field, which is why the
    // containing view port is asked for separately.
    EXPECT_EQ(&content.GetParent(), &field->GetBody());
    EXPECT_EQ(&GetContainingViewPort(content), field.Get());
    EXPECT_EQ(Setter<ViewPort::View>::Get(content, Key32()), &field->GetView());
    // The mask keeps the low four bits, so other layout flags can change without failing this
    // check.
    EXPECT_EQ(content.GetLayoutData().layout_flags & 0x0Fu, multiLine ? 1u : 0u) << "the flow bits";
    // The behaviour is found under its key on the content, and the field answers with that same
    // object.
    EXPECT_EQ(Setter<Detail::AbstractBehaviour>::Get(content, kTextEditKey), &field->GetBehaviour());
    EXPECT_EQ(&field->GetBehaviour().GetTarget(), &content);
    EXPECT_FALSE(field->GetBehaviour().IsActive());
  }
}

TEST_F(TextFieldTest, FocusingTheFieldFocusesAndActivatesItsContent) {
  Reference<TextEdit> field = MakeField(false);
  SetText(field->GetContent(), WString(L"abc"), Key32());
  Core::desktop->SetFocus(*field);
  // The focus was given to the field and has moved on to the content, where the behaviour listens.
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(field->GetContent()));
  EXPECT_TRUE(field->GetBehaviour().IsActive());
  EXPECT_EQ(StateOf(field->GetContent()).selectionLength, 3u) << "a single line starts all selected";
}

TEST_F(TextFieldTest, TheFieldsStyleStylesItsContentAlone) {
  Reference<TextEdit> field = MakeField(false);
  Reference<Style> style = MakeStyle();
  const Style& content = AddContentStyle(*style);
  // A style for the body under the very name the field could look up. The checks below show that
  // it isn't applied: the body keeps the null style and goes on clipping in both directions.
  Reference<Vantor::Object> body(*new (Heap{}) Style(1.0f, Key32("body")));
  style->OnStoreObject(Address::Of<Style>(Key32("body")), body);
  field->SetStyle(*style);
  EXPECT_EQ(&field->GetContent().GetBaseStyle(), &content);
  EXPECT_EQ(&field->GetBody().GetBaseStyle(), Vantor::Detail::NullInstance<Style>::instance)
      << "the body is left as it was";
  EXPECT_EQ(field->GetBody().ClipEnabled(), std::make_pair(true, true));
}

// The field used to keep a pointer to its first behaviour, which the second
// one, taking its key, freed.
TEST_F(TextFieldTest, ASecondBehaviourOnTheContentIsTheOneTheFieldAnswers) {
  Reference<TextEdit> field = MakeField(true);
  GLX::Object& content = field->GetContent();
  // Takes the place of the behaviour the field was created with, so from here on the field has to
  // look it up by key to find the right one.
  TextEditBehaviour& second = CreateTextEditBehaviour(content);
  EXPECT_EQ(&field->GetBehaviour(), &second);
  Core::desktop->SetFocus(content);
  EXPECT_TRUE(field->GetBehaviour().IsActive());
  // The focus goes first, so the behaviour is no longer active when it is discarded.
  Core::desktop->ResetFocus();
  second.Discard();
  // With nothing left under the key, the field creates a behaviour on demand. The reference second
  // must not be used any more.
  TextEditBehaviour& again = field->GetBehaviour();
  EXPECT_EQ(Setter<Detail::AbstractBehaviour>::Get(content, kTextEditKey), &again) << "made again when gone";
  EXPECT_TRUE(Setter<GLX::Text>::Get(content, Key32())->IsA<MultiLineText>()) << "over the same text";
}

TEST_F(TextFieldTest, TheFieldTakesItsContentTextStateAndBehaviourWithIt) {
  Reference<TextEdit> field = MakeField(true);
  Vantor::Detail::WeakReference<Core::Object> content(field->GetContent());
  // An extra hold on the text, so that its count can still be read after the field is gone.
  Reference<GLX::Text> text(*Setter<GLX::Text>::Get(field->GetContent(), Key32()));
  field = nullptr;
  // A weak reference whose object is gone answers with the shared null instance, not with a null
  // pointer.
  EXPECT_EQ(content.Get(), Vantor::Detail::NullInstance<Core::Object>::instance);
  // The state and the field's content used to refer to this text too; a count of 1 means that they
  // have let go.
  EXPECT_EQ(text->GetRetainCount(), 1u) << "only the test holds the text";
}

TEST_F(TextFieldTest, NamedCallsTheFieldLeavesReachTheContentsBehaviour) {
  Reference<TextEdit> field = MakeField(false);
  GLX::Object& content = field->GetContent();
  // Far outside the empty text on purpose, so the update has something to correct.
  StateOf(content).caret = 9;
  CallState update(kUpdateCall);
  // The call is made on the field and returns the object that answered, here the behaviour on the
  // content.
  EXPECT_EQ(&(*field)(kUpdateCall, update), &field->GetBehaviour());
  EXPECT_EQ(StateOf(content).caret, 0u) << "the update put the caret back inside the empty text";
}

TEST_F(TextFieldTest, TheContentMeasuresItsLinesAndTheWheelScrollsThemInY) {
  Reference<TextEdit> field = Laid(true, L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", {60, 30});
  ViewPort::View& view = field->GetView();
  // Ten lines of 14 give 140, and the widest line, "10", is 2 characters of 6.
  EXPECT_EQ(field->GetContent().GetLayoutData().measured_size, (Size{12, 140}));
  EXPECT_EQ(view.GetMaxRange(), (Size{12, 140}));
  // The view is 60 wide but counts 12, since the content is no wider than that; the height is
  // limited by the field.
  EXPECT_EQ(view.GetViewRange(), (Size{12, 30}));
  Wheel(field->GetContent(), {0, -1});
  EXPECT_EQ(view.GetOffset(), (Point{0, 20}));
  Refresh(*field);
  // The offset moved with the wheel message, but the content itself moves up by those 20 when the
  // layout is refreshed.
  EXPECT_EQ(field->GetContent().GetPosition(), (Point{0, -20}));
  Wheel(field->GetContent(), {0, -10});
  // The last offset is 140 - 30 = 110. Ten more steps like the first would lead to 220.
  EXPECT_EQ(view.GetOffset(), (Point{0, 110})) << "kept inside the lines";
}

TEST_F(TextFieldTest, TheWheelScrollsASingleLineAlongIt) {
  Reference<TextEdit> field = Laid(false, L"abcdefghijklmnop", {60, 14});
  ViewPort::View& view = field->GetView();
  // 16 characters of 6 make 96, which leaves 96 - 60 = 36 to scroll.
  EXPECT_EQ(view.GetMaxRange(), (Size{96, 14}));
  // The wheel turns in y, but the line is just as high as the field and has nothing to scroll that
  // way, so the movement goes along x.
  Wheel(field->GetContent(), {0, -1});
  EXPECT_EQ(view.GetOffset(), (Point{36, 0})) << "40 pixels, kept to the 36 past the field";
}

TEST_F(TextFieldTest, CRLFLinesMeasureAsManyLinesAsLineFeeds) {
  Reference<TextEdit> field = Laid(true, L"ab\r\ncd\r\n", {60, 60});
  EXPECT_EQ(Shown(GetText(field->GetContent(), Key32())), "ab\\ncd\\n");
  EXPECT_EQ(field->GetContent().GetLayoutData().measured_size, (Size{12, 42})) << "three lines, the last empty";
}

/// Where the field's x scroll is headed; -1 when none plays.
float ScrollTarget(TextEdit& field) {
  auto* scroll = Setter<Animation>::Get(field, Key32("x"));
  // Offsets are clamped at 0, so -1 can't be mistaken for a real target.
  if (!scroll) return -1;
  // The cast isn't checked: it relies on the animation under this key being the view port's x
  // scroll. Reading its target lets a test see the end of the movement without letting time pass.
  return static_cast<ViewPort::Private::ScrollTo<Detail::XAxis>&>(*scroll).GetTarget();
}

TEST_F(TextFieldTest, RevealScrollsTheCaretThirtyTwoUnitsInsideTheEdgeItCameIn) {
  // 40 characters 6 wide: 240 units of text in a field 60 wide.
  struct Case {
    // The caret's x is this times 6. 15 is at 90, left of 100, so the target is 90 - 32 = 58; 5 is
    // at 30 and would give -2, so 0. 30 is at 180, past 100 + 60, so 180 - 60 + 32 = 152; 39 is at
    // 234 and would give 206, but 240 - 60 = 180 is the last offset.
    unsigned int caret;
    float offset;
    // 20 is at 120, closer than 32 to the left edge at 100, and still nothing moves: the margin
    // counts once the caret is outside the view. The target then equals the offset, and isn't -1.
    float target;
  } const cases[] = {
      {15, 100, 58},   // 10 left of the view: 32 inside its left edge
      {5, 40, 0},      // the same, clamped at 0
      {30, 100, 152},  // past the right edge: 32 inside it
      {39, 100, 180},  // the end, clamped at the last offset
      {20, 100, 100},  // inside: no movement
  };
  Reference<TextEdit> field = Laid(false, L"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", {60, 14});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.caret);
    // The cases share one field, so each sets both the offset and the caret before it asks for the
    // reveal.
    field->GetView().SetOffset({test.offset, 0});
    StateOf(field->GetContent()).caret = test.caret;
    CallState reveal(kRevealCall);
    (*field)(kRevealCall, reveal);
    EXPECT_EQ(ScrollTarget(*field), test.target);
  }
}

TEST_F(TextFieldTest, TheLineAndHighlightCallsMeasureWithTheLayer) {
  Reference<TextEdit> field = Laid(true, L"ab\ncd\nef", {60, 60});
  // Lines count from 0, so this is the third one, and its top is 2 * 14 = 28.
  LineCallState line(2);
  (*field)(kLineCall, line);
  EXPECT_TRUE(line.answered);
  EXPECT_EQ(line.top, 28);
  EXPECT_EQ(line.height, 14);
  HighlightCallState highlight(4, 0);
  (*field)(kHighlightCall, highlight);
  EXPECT_TRUE(highlight.answered);
  EXPECT_EQ(highlight.rect, (Rect{0, 14, 1, 14}));
  // Has no style and therefore no text layer to measure with. The call returns with answered still
  // false, so a caller has to look at that flag before it uses top or height.
  Reference<TextEdit> bare = MakeField(true);
  LineCallState unanswered(0);
  (*bare)(kLineCall, unanswered);
  EXPECT_FALSE(unanswered.answered) << "no layer, no answer";
}

TEST_F(TextFieldTest, UpdateAfterTheOwnerShortenedTheTextPullsTheCaretBack) {
  Reference<TextEdit> field = MakeField(false);
  GLX::Object& content = field->GetContent();
  SetText(content, WString(L"abcdef"), Key32());
  StateOf(content).caret = 6;
  StateOf(content).selectionStart = 2;
  StateOf(content).selectionLength = 3;
  // Replacing the text leaves the state alone: caret 6 and the selection from 2 to 5 now lie past
  // the two characters, until the update call clamps them.
  SetText(content, WString(L"ab"), Key32());
  CallState update(kUpdateCall);
  (*field)(kUpdateCall, update);
  EXPECT_EQ(StateOf(content).caret, 2u);
  EXPECT_EQ(StateOf(content).selectionLength, 0u);
}

TEST_F(TextFieldTest, ActiveAndUsedAreSetOnTheContentAndTheField) {
  Reference<TextEdit> field = MakeField(false);
  // The focus is given to the field, and the active state has to appear on both objects because
  // the field's own style may depend on it as well as the content's.
  Core::desktop->SetFocus(*field);
  EXPECT_TRUE(field->CheckState(kActiveState.key));
  EXPECT_TRUE(field->GetContent().CheckState(kActiveState.key));
  // A direct insert counts as use, just as typing would, and the flag shows on the field although
  // the change was made in the content.
  field->GetBehaviour().Insert(WStringView(L"a"));
  EXPECT_TRUE(field->CheckState(kUsed.key));
  Reference<GLX::Object> elsewhere = MakeObject();
  // Moving the focus to an unrelated object, rather than clearing it, ends the edit and takes the
  // active state off both.
  Core::desktop->SetFocus(*elsewhere);
  EXPECT_FALSE(field->CheckState(kActiveState.key));
  EXPECT_FALSE(field->GetContent().CheckState(kActiveState.key));
}

}  // namespace
}  // namespace Vantor::GLX::Testing

#include "shell/Property.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "shell/CSS.h"
#include "shell/CStyle.h"
#include "shell/Popup.h"
#include "shell/StyledType.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Label;
using GLX::Object;

using InfoRow = Property<Object, Label>;
using FieldRow = Property<Object, GLX::TextEdit>;
using ChooserRow = Property<Popup, Label>;
using ButtonRow = Property<GLX::Button, Label>;
using ActionRow = Property<Object, GLX::Button>;
using NumberRow = Property<Object, GLX::DragEdit>;

GLX::Style& AddChild(GLX::Style& parent, const char* id) {
  Reference<Vantor::Object> child(GLX::Testing::MakeStyle());
  parent.OnStoreObject(Address::Of<GLX::Style>(Key32(id)), child);
  return static_cast<GLX::Style&>(*child);
}

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

std::wstring Shown(const GLX::Text& text) { return std::wstring(text.GetValue().begin(), text.GetValue().end()); }
std::wstring Shown(const Object& object) {
  const WString& text = GLX::GetText(object, Key32());
  return std::wstring(text.begin(), text.end());
}

/// A row style with key and value sub-styles.
class PropertyTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    style = GLX::Testing::MakeStyle().Get();
    keyStyle = &AddChild(*style, "key");
    valueStyle = &AddChild(*style, "value");
  }
  void TearDown() override {
    style = nullptr;
    HeldLibraryTest::TearDown();
  }
  const CStyle* Record(GLX::Style& of) const {
    return Setter<CStyle>::Get(of, GLX::Style::kCompiledStyleKey);
  }

  Reference<GLX::Style, false> style;
  GLX::Style* keyStyle = nullptr;
  GLX::Style* valueStyle = nullptr;
};

TEST_F(PropertyTest, TwoRowsOfOneStyleShareOneReadingOfItAndRestylingDoesNotRebuildIt) {
  const Reference<InfoRow> renderer(*new (Heap{}) InfoRow(L"Renderer", L"OpenGL"));
  const Reference<FieldRow> name(*new (Heap{}) FieldRow(L"Name", L""));
  renderer->SetStyle(*style);
  const CStyle* shared = Record(*style);
  ASSERT_NE(shared, nullptr);
  name->SetStyle(*style);
  EXPECT_EQ(Record(*style), shared);
  for (Object* key : {static_cast<Object*>(&renderer->key), static_cast<Object*>(&name->key)})
    EXPECT_EQ(&key->GetBaseStyle(), keyStyle);
  EXPECT_EQ(&renderer->value.GetBaseStyle(), valueStyle);
  EXPECT_EQ(&name->value.GetBaseStyle(), valueStyle);

  const Reference<GLX::Style> other = GLX::Testing::MakeStyle();
  renderer->SetStyle(*other);
  renderer->SetStyle(*style);
  EXPECT_EQ(Record(*style), shared);
}

TEST_F(PropertyTest, ARowStyleWithoutSubStylesLeavesThePartsUnstyledAndTheTextsShown) {
  const Reference<InfoRow> row(*new (Heap{}) InfoRow(L"Size", L"Medium"));
  row->SetStyle(*GLX::Testing::MakeStyle());
  EXPECT_EQ(&row->key.GetBaseStyle(), &NullStyle());
  EXPECT_EQ(&row->value.GetBaseStyle(), &NullStyle());
  EXPECT_EQ(Shown(row->key.GetText()), L"Size");
  EXPECT_EQ(Shown(row->value.GetText()), L"Medium");
}

TEST_F(PropertyTest, TheNameComesFirstAndNeitherLabelTakesTheMouse) {
  const Reference<ChooserRow> row(*new (Heap{}) ChooserRow(L"Size", L"Medium"));
  EXPECT_EQ(row->GetLast(), &row->key) << "the first child";
  EXPECT_EQ(row->key.GetPrevious(), &row->value);
  EXPECT_EQ(row->key.MouseEnabled(), 0);
  EXPECT_EQ(row->value.MouseEnabled(), 0);
  EXPECT_EQ(row->MouseEnabled(), 1) << "the chooser takes the clicks";
  EXPECT_EQ(row->GetMouseCursor(), System::kMouseCursorPointer) << "the popup behaviour is on";
  EXPECT_EQ(row->key.GetText().GetClip(), GLX::Text::kClipRight);
  EXPECT_EQ(row->value.GetText().GetClip(), GLX::Text::kClipRight);
  const GLX::Detail::LayoutData& key = row->key.GetLayoutData();
  const GLX::Detail::LayoutData& value = row->value.GetLayoutData();
  EXPECT_EQ(key.align_flags & 0x3F, GLX::kPositioningInline | GLX::kOrientationNear << 2 | GLX::kOrientationFit << 4);
  EXPECT_EQ(value.align_flags & 0x3F, GLX::kPositioningInline | GLX::kOrientationFit << 2 | GLX::kOrientationFit << 4);
}

TEST_F(PropertyTest, EachKindOfValueShowsTheValueTextCutAtTheRight) {
  const Reference<ButtonRow> button(*new (Heap{}) ButtonRow(L"Sync", L"On"));
  const Reference<ActionRow> action(*new (Heap{}) ActionRow(L"Folder", L"Choose..."));
  const Reference<NumberRow> number(*new (Heap{}) NumberRow(L"Tempo", L"120"));
  const Reference<FieldRow> field(*new (Heap{}) FieldRow(L"E-mail", L"me@example.org"));
  struct Case {
    const char* kind;
    Object& shows;
    const wchar_t* text;
    bool focusable;
  } cases[] = {{"button row", button->value, L"On", false},
               {"action", action->value, L"Choose...", false},
               {"drag edit", number->value, L"120", true},
               {"text field", field->value.GetContent(), L"me@example.org", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Shown(c.shows), c.text);
    const GLX::Text* text = Setter<GLX::Text>::Get(c.shows, Key32());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetClip(), GLX::Text::kClipRight);
  }
  EXPECT_TRUE(GLX::GetFlag(number->value, GLX::kWantsFocus, false));
  EXPECT_TRUE(GLX::GetFlag(field->value, GLX::kWantsFocus, false));
  EXPECT_FALSE(GLX::GetFlag(action->value, GLX::kWantsFocus, false));
  EXPECT_EQ(action->value.MouseEnabled(), 1) << "an action button takes its own clicks";
  EXPECT_TRUE(button->AutoFitEnabled());
  EXPECT_TRUE(button->value.AutoFitEnabled());
}

TEST_F(PropertyTest, AnEmptyFieldIsUnusedAndAFieldMadeWithAValueIsUsedFromTheStart) {
  const Reference<FieldRow> empty(*new (Heap{}) FieldRow(L"Name", L""));
  const Reference<FieldRow> filled(*new (Heap{}) FieldRow(L"Name", L"Kerf"));
  EXPECT_FALSE(empty->value.GetContent().CheckState(GLX::kUsed.key));
  EXPECT_TRUE(filled->value.GetContent().CheckState(GLX::kUsed.key));
}

TEST_F(PropertyTest, ChoosersMadeAsShellStyledTypesTakeTheirRoleStyleAndShareItsReading) {
  using Chooser = StyledType<ChooserRow, 4>;
  CSS registry;
  registry.Register<Chooser>(*style);
  const Reference<Chooser> size(*new (Heap{}) Chooser(registry, L"Size", L"Medium"));
  const Reference<Chooser> rate(*new (Heap{}) Chooser(registry, L"Rate", L"44100"));
  EXPECT_EQ(&size->GetBaseStyle(), style.Get());
  EXPECT_EQ(&rate->key.GetBaseStyle(), keyStyle);
  EXPECT_EQ(&rate->value.GetBaseStyle(), valueStyle);
  EXPECT_EQ(Shown(rate->value.GetText()), L"44100");
  ASSERT_NE(Record(*style), nullptr);
  EXPECT_EQ(Record(*style)->GetRetainCount(), 1u) << "one reading, held by the style alone";
}

}  // namespace
}  // namespace ORV

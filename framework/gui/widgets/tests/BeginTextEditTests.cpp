#include "framework/gui/widgets/BeginTextEdit.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/TextEditBehaviour.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

std::string Narrow(const Array<wchar_t>& text) {
  std::string narrow;
  for (const wchar_t character : text) narrow += static_cast<char>(character);
  return narrow;
}

/// A target with one child of its own; the log of the three callbacks.
class TextEditTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    target = new (Vantor::Heap{}) Object();
    label = new (Vantor::Heap{}) Object();
    label->SetParent(*target);
    elsewhere = new (Vantor::Heap{}) Object();
  }
  void TearDown() override {
    Core::desktop->ResetFocus();
    field = nullptr;
    target = nullptr;
    elsewhere = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Begin(const wchar_t* text) {
    field = &Detail::BeginTextEdit(
        *target, *Vantor::Detail::NullInstance<Style>::instance, WStringView(text),
        [this](const Array<wchar_t>& value) { log += "commit '" + Narrow(value) + "' "; },
        [this](const Array<wchar_t>& value) { log += "change '" + Narrow(value) + "' "; },
        [this] { log += "cancel "; });
  }
  Object& Content() const { return field->GetContent(); }
  void Type(const wchar_t* characters) {
    for (const wchar_t* at = characters; *at; ++at) {
      Data::Dynamic properties;
      Setter<wchar_t>::Set(properties, Property::kCharacter, *at);
      Event::Emit(Content(), MsgID::kKeyCharacter, std::move(properties));
    }
  }
  void Press(System::KeyCode key) {
    Event msg(MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
    Content().Emit(msg);
  }
  /// The target's children, oldest first, by what they are.
  std::string Children() const {
    std::string names;
    for (Core::Object* child = target->GetLast(); child; child = child->GetPrevious())
      names += child == label ? "label " : child->IsA<TextEdit>() ? "field " : "other ";
    return names;
  }

  Reference<Object, false> target;
  Object* label = nullptr;
  Reference<Object, false> elsewhere;
  Reference<TextEdit, false> field;
  std::string log;
};

TEST_F(TextEditTest, TheFieldCoversTheTargetOnTopAndHasTheFocus) {
  Begin(L"abc");
  EXPECT_EQ(Children(), "label field ");
  EXPECT_EQ(target->GetFirst(), field.Get());
  EXPECT_EQ(field->GetLayoutData().align_flags & 0x3Fu, 0x3Du);
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(Content()));
  EXPECT_TRUE(field->GetBehaviour().IsActive());
  EXPECT_FALSE(GetText(Content(), Key32()).GetSize() == 0);
}

TEST_F(TextEditTest, ReturnCommitsTheTextShownWithItsSpaces) {
  Begin(L" ab ");
  Press(System::kKeyReturn);
  EXPECT_EQ(log, "commit ' ab ' ");
  EXPECT_EQ(Children(), "label ") << "the field is gone";
  EXPECT_NE(target->GetDirtyBits() & 0x08u, 0u) << "the target measures again";
}

TEST_F(TextEditTest, TypingIntoAnEmptyStartChangesOncePerCharacterAndCommitsTheResult) {
  Begin(L"");
  EXPECT_FALSE(Content().CheckState(kUsed.key)) << "an empty start leaves used clear";
  Type(L"xy");
  EXPECT_TRUE(Content().CheckState(kUsed.key));
  Press(System::kKeyReturn);
  EXPECT_EQ(log, "change 'x' change 'xy' commit 'xy' ");
}

TEST_F(TextEditTest, EscapeAfterChangesCancelsOnly) {
  Begin(L"q");
  Type(L"rs");
  Press(System::kKeyEscape);
  // Each change is taken back, and the owner hears each, before the cancel.
  EXPECT_EQ(log, "change 'r' change 'rs' change 'r' change 'q' cancel ") << "the start text was selected";
  EXPECT_EQ(Children(), "label ");
}

TEST_F(TextEditTest, BackspaceTakesTheSelectionThenTheCharacterBeforeTheCaret) {
  Begin(L"ab");
  Press(System::kKeyBackspace);
  Type(L"xy");
  Press(System::kKeyBackspace);
  Press(System::kKeyReturn);
  EXPECT_EQ(log, "change '' change 'x' change 'xy' change 'x' commit 'x' ");
}

TEST_F(TextEditTest, LosingTheFocusCommitsOnce) {
  Begin(L"go");
  Core::desktop->SetFocus(*elsewhere);
  Core::desktop->SetFocus(*label);
  EXPECT_EQ(log, "commit 'go' ");
  EXPECT_EQ(Children(), "label ");
}

TEST_F(TextEditTest, TheEditEndsOnceAfterTheFieldWentAway) {
  Begin(L"x");
  Press(System::kKeyReturn);
  Press(System::kKeyEscape);
  Core::desktop->SetFocus(*elsewhere);
  EXPECT_EQ(log, "commit 'x' ");
}

TEST_F(TextEditTest, AMultiLineEditKeepsLineFeedsAndLeavesEscape) {
  Reference<TextEdit, false> edit(new (Vantor::Heap{}) TextEdit(true));
  Object& content = edit->GetContent();
  EXPECT_TRUE(Setter<Text>::Get(content, Key32())->IsA<MultiLineText>());
  Core::desktop->SetFocus(content);
  Event msg(MsgID::kKeyDown);
  Setter<System::KeyCode>::Set(msg, Property::kKeycode, System::kKeyReturn);
  content.Emit(msg);
  EXPECT_EQ(Narrow(GetText(content, Key32())), "\n");
  Event escape(MsgID::kKeyDown);
  Setter<System::KeyCode>::Set(escape, Property::kKeycode, System::kKeyEscape);
  EXPECT_EQ(&content.Emit(escape), &Null());
  EXPECT_TRUE(edit->GetBehaviour().IsActive());
  Core::desktop->ResetFocus();
}

TEST_F(TextEditTest, TheMaskIsAFlagOfTheContent) {
  Reference<TextEdit, false> edit(new (Vantor::Heap{}) TextEdit(false));
  EnableMask(*edit, true);
  EnableMask(*edit, false);
  EXPECT_FALSE(Setter<bool>::Get(edit->GetContent(), kTextMask, true)) << "present and false";
}

}  // namespace
}  // namespace Vantor::GLX

/*
 * Checks a numeric field whose value can be dragged or typed, with converters between the value
 * and its text. Dragging goes through the mouse methods directly; typing goes through focus, a
 * double click, character events and a closing key. The owner's log shows which transactions and
 * focus messages leave the field, so an empty log is a result in itself. The text follows the
 * value only in the update pass, so tests read it through Shown.
 */
#include "framework/gui/widgets/DragEdit.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/tests/TransactionLog.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

// Each character is cut down to one char, which is enough for the ASCII digits, signs and letters
// these tests show.
std::string Narrow(const Array<wchar_t>& text) {
  std::string narrow;
  for (const wchar_t character : text) narrow += static_cast<char>(character);
  return narrow;
}

/// A drag edit in [1, 999] at 5, precision 1, in a window of its own, under
/// an owner that logs the transactions and "focus " when the focus reaches it.
class DragEditTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    owner = new (Heap{}) Object();
    window->SetContent(*owner);
    edit = new (Heap{}) DragEdit();
    edit->SetParent(*owner);
    edit->SetRect({0, 0, 60, 20});
    edit->SetRange(1, 999, 0);
    edit->SetValue(5);
    edit->SetPrecision(1);
    // Logging starts after the field is set up, so nothing from the calls above can stand in the
    // log when a test begins.
    Testing::LogTransactions(*owner, log);
    owner->SetHandler(MsgID::kFocus, [this](Object&, Msg&) {
      log += "focus ";
      return true;
    });
  }
  void TearDown() override {
    Core::desktop->ResetFocus();
    edit = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The text after the update pass, which runs only where marked.
  std::string Shown() {
    Core::Object::Internal::Visit(*edit);
    return Narrow(edit->GetText().GetValue());
  }
  /// Focus, a double click, then the characters.
  void Type(const wchar_t* characters) {
    Core::desktop->SetFocus(*edit);
    EXPECT_EQ(edit->OnMouseClick(2), Core::kMouseCaptureClick);
    // With an empty string the loop sends nothing, so Type(L"") just gives the focus and opens the
    // editor.
    for (const wchar_t* at = characters; *at; ++at) {
      // Each event needs properties of its own, since they are moved into it.
      Data::Dynamic properties;
      Setter<wchar_t>::Set(properties, Property::kCharacter, *at);
      Event::Emit(*edit, MsgID::kKeyCharacter, std::move(properties));
    }
  }
  void Press(System::KeyCode key) {
    Event msg(MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
    edit->Emit(msg);
  }
  // The editor is filed on the field under kTextEditKey while typing goes on; a null pointer means
  // that no editing is open.
  bool Typing() const { return Setter<Detail::AbstractBehaviour>::Get(*edit, kTextEditKey) != nullptr; }

  System::NullWindow platform;
  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<DragEdit, false> edit;
  std::string log;
};

TEST_F(DragEditTest, ANewFieldFilesItsValueAndTextUnderTheEmptyKey) {
  Reference<DragEdit, false> fresh(new (Heap{}) DragEdit());
  EXPECT_STREQ(DragEdit::kObjectType.GetName(), "GLX::DragEdit");
  EXPECT_TRUE(fresh->IsA<Poti>());
  // Comparing addresses shows that the field's own value and text are filed, not copies of them.
  EXPECT_EQ(Setter<Value>::Get(*fresh, Key32()), &fresh->GetBoundValue());
  EXPECT_EQ(Setter<Text>::Get(*fresh, Key32()), &fresh->GetText());
  EXPECT_EQ(fresh->GetText().GetClip(), Text::kClipNone);
  EXPECT_EQ(fresh->GetSensitivity(), 128) << "until a range or a factor is given";
  EXPECT_EQ(fresh->GetSensitivityFactor(), 2);
  // The field has no parent here, so its update is called directly.
  fresh->OnUpdate();
  EXPECT_EQ(Narrow(fresh->GetText().GetValue()), "0") << "no decimals by default";
}

TEST_F(DragEditTest, TheSensitivityIsTheRangeTimesTheFactor) {
  // The range's size is 999 - 1 = 998, times the default factor 2.
  EXPECT_EQ(edit->GetSensitivity(), 998 * 2);
  edit->SetRange(10, -20, 0.5f);
  // From 10 down to -20 is a size of 30, times 2; with the factor 6 below it becomes 180.
  EXPECT_EQ(edit->GetSensitivity(), 60) << "the range's size, whatever its direction";
  edit->SetSensitivity(6);
  EXPECT_EQ(edit->GetSensitivity(), 180);
  EXPECT_EQ(edit->GetStep(), 0.5f) << "a new factor keeps the step";
}

TEST_F(DragEditTest, ThePrecisionConvertersRoundTiesToEven) {
  struct Case {
    unsigned int precision;
    float value;
    const char* text;
  } const cases[] = {
      {1, 2.25f, "2.2"},      // 22.5 rounds to the even 22
      {1, 2.35f, "2.4"},      // the float 2.35 times 10 is 23.5, to 24
      {3, 0.0015f, "0.001"},  // just under 1000 makes it 1.4999999, to 1
      {7, 0.0015f, "0.001"}, {0, 2.5f, "2"}, {0, 3.5f, "4"}, {2, -1.234f, "-1.23"}, {2, 7, "7.00"},
  };
  // The range has to hold every value in the table: in [1, 999], SetValue would turn -1.234 into 1
  // before it is shown.
  edit->SetRange(-10, 10, 0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    // Precision 7 shows the same three decimals as precision 3. At precision 0 the ties 2.5 and
    // 3.5 go to the even 2 and 4.
    edit->SetPrecision(test.precision);
    edit->SetValue(test.value);
    EXPECT_EQ(Shown(), test.text);
  }
  EXPECT_EQ(Narrow(DragEdit::Private::kValue2Text[3](0.0015f)), "0.001");
  EXPECT_EQ(DragEdit::Private::Text2Value(WString(L"12.5")), 12.5f);
}

TEST_F(DragEditTest, SetValueClampsAndReportsNothing) {
  edit->SetValue(2000);
  EXPECT_EQ(edit->GetValue(), 999);
  EXPECT_EQ(Shown(), "999.0");
  EXPECT_EQ(log, "");
}

TEST_F(DragEditTest, ADragBubblesItsTransactionAndTheTextFollows) {
  // The sensitivity is now 998 * 6 = 5988 units for a range of 998, so six units change the value
  // by one.
  edit->SetSensitivity(6);
  edit->OnMouseClick(0);
  edit->OnMouseDrag({0, -6});
  EXPECT_NEAR(edit->GetValue(), 6, 1e-4f) << "six units up raise the value by one";
  EXPECT_EQ(Shown(), "6.0");
  // The offset counts from the press, not from the drag before: -12 gives 5 + 2 = 7, where adding
  // up the two drags would give 8.
  edit->OnMouseDrag({0, -12});
  edit->OnMouseRelease();
  EXPECT_NEAR(edit->GetValue(), 7, 1e-4f);
  // One "1" for each drag, between the "0" of the press and the "2" of the release.
  EXPECT_EQ(log, "0:0 1:0 1:0 2:0 ");
}

TEST_F(DragEditTest, TypedTextIsCommittedAsOneTransaction) {
  struct Case {
    const char* name;
    const wchar_t* typed;
    System::KeyCode key;
    const char* log;
    float value;
    const char* shown;
  } const cases[] = {
      {"a number and Return", L"12.5", System::kKeyReturn, "0:0 1:0 2:0 ", 12.5f, "12.5"},
      // Escape hands the focus back to the owner.
      {"Escape gives no transaction", L"12.5", System::kKeyEscape, "focus ", 5, "5.0"},
      {"letters only give 0, clamped to the range", L"abc", System::kKeyReturn, "0:0 1:0 2:0 ", 1, "1.0"},
      {"past the end is clamped", L"5000", System::kKeyReturn, "0:0 1:0 2:0 ", 999, "999.0"},
      // The field kept showing the typed text when the value did not change.
      {"the same value gives nothing", L"5", System::kKeyReturn, "", 5, "5.0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The row before may have left 12.5, 1 or 999. The value is reset and its text updated before
    // the log is cleared, so each row starts from "5.0".
    edit->SetValue(5);
    Shown();
    log.clear();
    Type(test.typed);
    ASSERT_TRUE(Typing());
    EXPECT_EQ(log, "") << "the editor's own transaction stops at the field";
    Press(test.key);
    EXPECT_FALSE(Typing());
    EXPECT_EQ(log, test.log);
    // Typing 12.5 over the shown "5.0" gives 12.5, so the typed characters replace the old text
    // instead of joining it.
    EXPECT_EQ(edit->GetValue(), test.value);
    EXPECT_EQ(Shown(), test.shown);
    EXPECT_EQ(Setter<Detail::TransactionState>::Get(*edit, Key32()), nullptr) << "nothing left open";
  }
}

TEST_F(DragEditTest, APointCanBeTyped) {
  // Keys without a code of their own, like ".", were left untaken, so the platform never sent their character.
  Type(L"");
  Event msg(MsgID::kKeyDown);
  Setter<System::KeyCode>::Set(msg, Property::kKeycode, System::kKeyNone);
  // Emit returns the object that took the event; it has to be the field even though the key has no
  // code.
  EXPECT_EQ(&edit->Emit(msg), edit.Get());
}

TEST_F(DragEditTest, AFieldDestroyedWhileTypingReleasesTheEditorBeforeItsText) {
  // The editor and its state hold the field's own text, which used to die before them.
  Type(L"12");
  ASSERT_TRUE(Typing());
  // The focus and the parent are taken away first, so that dropping the reference destroys the
  // field while typing was never ended by a key.
  Core::desktop->ResetFocus();
  edit->Detach();
  edit = nullptr;
  EXPECT_EQ(log, "");
}

TEST_F(DragEditTest, LettersOnlyGiveZeroWhenTheRangeHoldsIt) {
  // The value 5 is still valid as the upper end. Zero now lies inside the range, so it is not
  // raised to the lower end as in [1, 999].
  edit->SetRange(-5, 5, 0);
  Type(L"x");
  Press(System::kKeyReturn);
  EXPECT_EQ(edit->GetValue(), 0);
  EXPECT_EQ(log, "0:0 1:0 2:0 ");
}

TEST_F(DragEditTest, ADoubleClickStartsTypingInsteadOfTheReset) {
  // The default differs from the current 5, so a reset by the double click would show in the
  // value.
  edit->SetDefault(3);
  Type(L"");
  EXPECT_TRUE(Typing());
  EXPECT_EQ(edit->GetValue(), 5);
  EXPECT_EQ(log, "") << "the focus stops at the field";
}

TEST_F(DragEditTest, OwnConvertersShowAndReadTheText) {
  // The parser ignores its text and gives 440 for anything, which proves that the field calls this
  // one and not its own.
  edit->SetTextConverter(
      [](float value) {
        WString text = ToWString(static_cast<int>(value));
        text.Append(WStringView(L" Hz"));
        return text;
      },
      [](const Array<wchar_t>&) { return 440.0f; });
  EXPECT_EQ(Shown(), "5 Hz");
  Type(L"anything");
  Press(System::kKeyReturn);
  EXPECT_EQ(edit->GetValue(), 440);
  EXPECT_EQ(Shown(), "440 Hz");
  edit->SetPrecision(2);
  // SetPrecision puts a decimal converter in place of the one with " Hz", so the unit disappears.
  EXPECT_EQ(Shown(), "440.00") << "the parser stays";
}

TEST_F(DragEditTest, DisabledItIgnoresThePointerAndShowsTheState) {
  edit->Enable(false);
  EXPECT_TRUE(edit->CheckState(kDisabledState.key));
  // Disabled, the field does not take the press; the same press is taken again once it is enabled.
  EXPECT_EQ(edit->OnMouseOver(Core::kMouseOverPress, 1), Core::kReturnChildren);
  edit->Enable(true);
  EXPECT_FALSE(edit->CheckState(kDisabledState.key));
  EXPECT_EQ(edit->OnMouseOver(Core::kMouseOverPress, 1), Core::kReturnTake);
}

}  // namespace
}  // namespace Vantor::GLX

/*
 * Checks how a text edit behaviour answers keys, characters, presses and direct calls by comparing
 * the text, caret, selection, transaction log and undo records it leaves behind. The fixture's
 * Make builds an object under an owner and activates the behaviour, Place writes the caret and
 * selection straight into the object's state, and Send emits a message at the object and reports
 * whether the object itself took it. A table runs short message sequences through these steps in
 * that order. The separate tests cover what a table row can't show, such as the order of log
 * entries, focus, ticks, long texts and the bytes of a history record.
 */
#include "framework/gui/widgets/TextEditBehaviour.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEditCalls.h"
#include "framework/gui/widgets/TextEditTransactionScope.h"
#include "framework/gui/widgets/tests/TransactionLog.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace Vantor::GLX::Testing {
namespace {

using Data::Detail::Setter;

// Cases join these with |, as in kCommand | kShift for redo, and Send passes the result on as one
// set of flags.
constexpr unsigned char kShift = System::kModifierShift;
constexpr unsigned char kAlt = System::kModifierAlternate;
constexpr unsigned char kCommand = System::kModifierCommand;
// Make puts a handler for this message on the owner, so the log shows where it falls among the
// transaction entries.
constexpr Key32 kCompleteID{"Complete"};

/// The text as one line: line feeds and tabs written out.
std::string Shown(const WString& text) {
  // Characters other than line feed and tab are narrowed to char, so a text outside that range
  // can't be compared this way; the emoji test reads the text directly instead. A carriage return
  // passes through unchanged, which is why one table row expects a raw \r.
  std::string shown;
  for (const wchar_t character : text) {
    if (character == L'\n')
      shown += "\\n";
    else if (character == L'\t')
      shown += "\\t";
    else
      shown += static_cast<char>(character);
  }
  return shown;
}

/// One message for the behaviour: a key with modifiers, a character, or a
/// double click.
struct Step {
  enum Kind { kKey, kCharacter, kDoubleClick } kind;
  // The key code for kKey and the character's value for kCharacter. A double click leaves it 0,
  // and Send doesn't read it there.
  unsigned int code;
  // Reaches the behaviour with kKey alone; Send puts no modifiers on a character or a double
  // click.
  unsigned char modifiers;
};

Step Key(unsigned int code, unsigned char modifiers = 0) { return {Step::kKey, code, modifiers}; }
// A letter pressed on a keyboard is modelled as two steps, Key and then Character, which matters
// for shortcuts because their character must be swallowed. Cases about the insertion itself send
// the Character alone.
Step Character(wchar_t character) { return {Step::kCharacter, static_cast<unsigned int>(character), 0}; }
Step DoubleClick() { return {Step::kDoubleClick, 0, 0}; }

/// An edited object under an owner that logs transactions and Complete.
class TextEditBehaviourTest : public HeldLibraryTest {
 protected:
  void TearDown() override {
    // The focus is given up while object and owner are still held, and the library's own teardown
    // runs last, once both references are gone.
    Core::desktop->ResetFocus();
    object = nullptr;
    owner = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// An active edit over text (a MultiLineText with multiLine), the log
  /// cleared after the activation.
  TextEditBehaviour& Make(const wchar_t* text, bool multiLine) {
    // A test may call Make more than once: the assignments here and below replace the previous
    // pair, and the log is emptied again at the end.
    owner = new (Heap{}) GLX::Object();
    object = new (Heap{}) GLX::Object();
    object->SetParent(*owner);
    // The multi-line text has to be in place before SetText and before the behaviour is created,
    // because the behaviour adopts the text it finds on the object. Installed later, the edit
    // would be a single-line one.
    if (multiLine) Setter<GLX::Text>::Set(*object, Key32(), *new (Heap{}) MultiLineText());
    SetText(*object, WString(text), Key32());
    LogTransactions(*owner, log);
    // Returning true marks the message as handled. The word it appends shares the log with the
    // transactions, so a test can tell whether completion came before or after the commit.
    owner->SetHandler(kCompleteID, [this](GLX::Object&, Msg&) {
      log += "complete ";
      return true;
    });
    TextEditBehaviour& behaviour = CreateTextEditBehaviour(*object);
    behaviour.Activate();
    // Shared by every edit: a shortcut of an earlier case must not swallow this one's characters.
    TextEditBehaviour::st_charflags = false;
    log.clear();
    return behaviour;
  }
  // Dereferences without a check, so a behaviour must have been created on object first; that is
  // what puts the state there.
  EditableTextState& State() { return *Setter<EditableTextState>::Get(*object, Key32()); }
  // Writes the fields directly, with no clamping and no transaction, so a case must give positions
  // that lie inside its text. The three values are independent: the caret may stand at either end
  // of the selection or away from it.
  void Place(unsigned int caret, unsigned int start, unsigned int length) {
    State().caret = caret;
    State().selectionStart = start;
    State().selectionLength = length;
  }
  std::string Value() { return Shown(GetText(*object, Key32())); }
  /// Whether the behaviour took the step.
  bool Send(const Step& step) {
    // Characters go out through the static Emit with a bag of properties, which answers with a
    // bool. Keys and presses build an Event and look at who took it.
    if (step.kind == Step::kCharacter) {
      Data::Dynamic properties;
      Setter<wchar_t>::Set(properties, Property::kCharacter, static_cast<wchar_t>(step.code));
      return Event::Emit(*object, MsgID::kKeyCharacter, std::move(properties));
    }
    Event msg(step.kind == Step::kKey ? MsgID::kKeyDown : MsgID::kMouseDown);
    if (step.kind == Step::kKey) {
      Setter<System::KeyCode>::Set(msg, Property::kKeycode, static_cast<System::KeyCode>(step.code));
      // Set even when no modifier is held, so a key message carries the property in either case.
      Setter<Flags<std::uint8_t>>::Set(msg, Property::kModifiers, Flags<std::uint8_t>(step.modifiers));
    } else {
      // The press carries no position. In the double click cases the word selected is the one
      // around the caret that Place set: caret 4 in "ab cd" selects from 3 for 2 characters.
      Setter<bool>::Set(msg, Property::kDbl, true);
    }
    // Emit returns the object that took the message. Comparing with object means a key handled by
    // the owner counts as not taken, which is how the cases named GoesOn and the Escape test see a
    // key travel on.
    return &object->Emit(msg) == object.Get();
  }

  Reference<GLX::Object, false> owner;
  Reference<GLX::Object, false> object;
  // Holds entries separated by spaces. The tests expect "0:0 " on activation, "1:0 " for a change,
  // an undo or a redo, "2:0 " when Return ends the edit and "3:0 " after Escape, with "complete "
  // from the owner's handler.
  std::string log;
};

/// One edge case: the edit before, the messages, and the edit after (the
/// handled flag is the last message's).
struct EdgeCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  const wchar_t* text;
  bool multiLine;
  // Counted in characters from the start of the text, line feeds included. In "abcd\nxy\nz" the
  // second line starts at 5, so caret 6 is column 1 there, and Up takes it to 1; in "abcd\nxy"
  // Down from caret 3 wants column 3 but stops at the line's end, 5 + 2 = 7.
  unsigned int caret, start, length;
  // Sent in order to the same edit, so a later step sees the text, history and shortcut flag an
  // earlier one left. UndoThenRedo relies on this: "ab" becomes "abc", then "ab", then "abc"
  // again.
  std::vector<Step> steps;
  // Written in the form Shown gives, so a line feed is a backslash and an n here although text
  // holds the real character.
  const char* after;
  // For Command+K on "ab\ncd\nef" with 4 characters selected from 1, the two lines touched gain
  // "//" each and the length becomes 4 + 2 * 2 = 8, while the start stays 1. startAfter is
  // compared even when lengthAfter is 0, and it need not be 0 then: the case that removes blocks
  // expects 3.
  unsigned int caretAfter, startAfter, lengthAfter;
  bool handled;
};

// One case a line, as the table reads.
// clang-format off
const EdgeCase kEdgeCases[] = {
    // Typing and deleting.
    {"TypingReplacesTheSelection", L"abc", false, 3, 0, 3, {Character(L'x')}, "x", 1, 0, 0, true},
    {"BackspaceAtTheStartChangesNothing", L"abc", false, 0, 0, 0, {Key(System::kKeyBackspace)}, "abc", 0, 0, 0, true},
    {"BackspaceInAnEmptyText", L"", false, 0, 0, 0, {Key(System::kKeyBackspace)}, "", 0, 0, 0, true},
    {"BackspaceTakesTheCharacterBefore", L"abc", false, 2, 0, 0, {Key(System::kKeyBackspace)}, "ac", 1, 0, 0, true},
    {"AltBackspaceGoesOn", L"abc", false, 2, 0, 0, {Key(System::kKeyBackspace, kAlt)}, "abc", 2, 0, 0, false},
    {"DeleteTakesTheCharacterAt", L"abc", false, 1, 0, 0, {Key(System::kKeyDelete)}, "ac", 1, 0, 0, true},
    {"DeleteAtTheEnd", L"abc", false, 3, 0, 0, {Key(System::kKeyDelete)}, "abc", 3, 0, 0, true},
    {"CommandDeleteTakesToWordRight", L"ab cd", false, 0, 0, 0, {Key(System::kKeyDelete, kCommand)}, "cd", 0, 0, 0,
     true},
    {"ShiftDeleteTakesTheLineAndItsLineFeed", L"ab\ncd", true, 1, 0, 0, {Key(System::kKeyDelete, kShift)}, "cd", 0,
     0, 0, true},
    {"ShiftDeleteOnTheLastLineKeepsTheLineFeedBefore", L"ab\ncd", true, 4, 0, 0, {Key(System::kKeyDelete, kShift)},
     "ab\\n", 3, 0, 0, true},
    {"ACharacterBelow32TypesNothing", L"ab", false, 1, 0, 0, {Character(L'\t')}, "ab", 1, 0, 0, true},
    {"CharacterZeroGoesOn", L"ab", false, 1, 0, 0, {Character(L'\0')}, "ab", 1, 0, 0, false},
    // Return.
    {"ReturnKeepsTwoLeadingTabs", L"\t\tx", true, 2, 0, 0, {Key(System::kKeyReturn)}, "\\t\\t\\n\\t\\tx", 5, 0, 0,
     true},
    {"ReturnBetweenTwoTabsKeepsOne", L"\t\tx", true, 1, 0, 0, {Key(System::kKeyReturn)}, "\\t\\n\\t\\tx", 3, 0, 0,
     true},
    {"AltReturnGoesOn", L"ab", true, 1, 0, 0, {Key(System::kKeyReturn, kAlt)}, "ab", 1, 0, 0, false},
    {"EscapeInAMultiLineTextGoesOn", L"ab", true, 1, 0, 0, {Key(System::kKeyEscape)}, "ab", 1, 0, 0, false},
    // Motions.
    {"UpOnTheFirstLineStaysAndDropsTheSelection", L"ab\ncd", true, 1, 0, 1, {Key(System::kKeyUp)}, "ab\\ncd", 1, 0,
     0, true},
    {"DownOnTheLastLineStays", L"ab\ncd", true, 4, 0, 0, {Key(System::kKeyDown)}, "ab\\ncd", 4, 0, 0, true},
    {"UpKeepsTheColumnClamped", L"abcd\nxy\nz", true, 6, 0, 0, {Key(System::kKeyUp)}, "abcd\\nxy\\nz", 1, 0, 0,
     true},
    {"DownClampsTheColumnToTheShorterLine", L"abcd\nxy", true, 3, 0, 0, {Key(System::kKeyDown)}, "abcd\\nxy", 7, 0,
     0, true},
    {"UpInASingleLineGoesOn", L"ab", false, 1, 0, 0, {Key(System::kKeyUp)}, "ab", 1, 0, 0, false},
    {"LeftAtTheStartStays", L"ab", false, 0, 0, 0, {Key(System::kKeyLeft)}, "ab", 0, 0, 0, true},
    {"RightAtTheEndStays", L"ab", false, 2, 0, 0, {Key(System::kKeyRight)}, "ab", 2, 0, 0, true},
    {"CommandLeftGoesOn", L"ab", false, 1, 0, 0, {Key(System::kKeyLeft, kCommand)}, "ab", 1, 0, 0, false},
    {"AltLeftGoesToWordLeft", L"ab cd", false, 5, 0, 0, {Key(System::kKeyLeft, kAlt)}, "ab cd", 3, 0, 0, true},
    {"AltRightGoesToWordRight", L"ab, cd", false, 0, 0, 0, {Key(System::kKeyRight, kAlt)}, "ab, cd", 2, 0, 0, true},
    {"EveryLineFeedIsAWordOfItsOwn", L"a\n\nb", true, 1, 0, 0, {Key(System::kKeyRight, kAlt)}, "a\\n\\nb", 2, 0, 0,
     true},
    {"ShiftLeftShrinksASelectionFromItsEnd", L"abcd", false, 3, 1, 2, {Key(System::kKeyLeft, kShift)}, "abcd", 2, 1,
     1, true},
    {"ShiftRightFromTheLeftStillMovesTheEnd", L"abcd", false, 1, 1, 2, {Key(System::kKeyRight, kShift)}, "abcd", 2,
     1, 1, true},
    {"ShiftLeftPastTheStartMovesTheStart", L"abcd", false, 1, 1, 2, {Key(System::kKeyLeft, kShift)}, "abcd", 0, 0,
     3, true},
    {"HomeGoesToTheLineStart", L"ab\ncd", true, 4, 0, 0, {Key(System::kKeyHome)}, "ab\\ncd", 3, 0, 0, true},
    {"CommandHomeGoesToTheTextStart", L"ab\ncd", true, 4, 0, 0, {Key(System::kKeyHome, kCommand)}, "ab\\ncd", 0, 0,
     0, true},
    {"ShiftEndSelectsToTheLineEnd", L"ab\ncd\nef", true, 3, 0, 0, {Key(System::kKeyEnd, kShift)}, "ab\\ncd\\nef", 5,
     3, 2, true},
    {"ASingleLineIsOneLineWhateverBreaksItHolds", L"ab\rcd", false, 4, 0, 0, {Key(System::kKeyHome)}, "ab\rcd", 0, 0, 0,
     true},
    // Shortcuts.
    {"CommandAThenItsCharacterSelectsAllAndTypesNothing", L"ab", false, 1, 0, 0,
     {Key(System::kKeyA, kCommand), Character(L'a')}, "ab", 2, 0, 2, true},
    {"TheNextPlainKeyTypesAgain", L"ab", false, 1, 0, 0,
     {Key(System::kKeyA, kCommand), Character(L'a'), Key(System::kKeyB), Character(L'b')}, "b", 1, 0, 0, true},
    {"CommandAltASelectsAllToo", L"ab", false, 0, 0, 0, {Key(System::kKeyA, kCommand | kAlt)}, "ab", 2, 0, 2, true},
    {"CommandDDeselects", L"abc", false, 2, 0, 2, {Key(System::kKeyD, kCommand)}, "abc", 2, 0, 0, true},
    {"CommandYDoesNothingHere", L"ab", false, 1, 0, 0, {Key(System::kKeyY, kCommand)}, "ab", 1, 0, 0, true},
    {"AShortcutLetterWithoutCommandIsTaken", L"ab", false, 1, 0, 0, {Key(System::kKeyK, kAlt)}, "ab", 1, 0, 0, true},
    {"AnotherLetterWithCommandGoesOn", L"ab", false, 1, 0, 0, {Key(System::kKeyB, kCommand)}, "ab", 1, 0, 0, false},
    {"APlainLetterIsTakenForItsCharacter", L"ab", false, 1, 0, 0, {Key(System::kKeyB)}, "ab", 1, 0, 0, true},
    {"AFunctionKeyGoesOn", L"ab", false, 1, 0, 0, {Key(System::kKeyF1)}, "ab", 1, 0, 0, false},
    {"PageDownGoesOn", L"ab", true, 1, 0, 0, {Key(System::kKeyPageDown)}, "ab", 1, 0, 0, false},
    {"UndoThenRedo", L"ab", false, 2, 0, 0,
     {Character(L'c'), Key(System::kKeyZ, kCommand), Key(System::kKeyZ, kCommand | kShift)}, "abc", 3, 0, 0, true},
    {"UndoRestoresTheSelectionReplaced", L"abc", false, 3, 1, 1, {Character(L'x'), Key(System::kKeyZ, kCommand)},
     "abc", 3, 1, 1, true},
    // Block indent.
    {"TabInASingleLineGoesOn", L"ab", false, 1, 0, 0, {Key(System::kKeyTab)}, "ab", 1, 0, 0, false},
    {"TabWithoutTabsAcceptedGoesOn", L"ab", true, 1, 0, 0, {Key(System::kKeyTab)}, "ab", 1, 0, 0, false},
    {"CommandKIndentsTheSelectedLines", L"ab\ncd\nef", true, 1, 1, 4, {Key(System::kKeyK, kCommand)},
     "//ab\\n//cd\\nef", 1, 1, 8, true},
    {"CommandKWithASelectionInsideOneLineChangesNothing", L"abc\nd", true, 1, 1, 1, {Key(System::kKeyK, kCommand)},
     "abc\\nd", 1, 1, 1, true},
    {"TheLastLineCountsOnlyWhenTheSelectionPassesItsStart", L"ab\ncd", true, 0, 0, 3,
     {Key(System::kKeyK, kCommand)}, "//ab\\ncd", 0, 0, 5, true},
    {"CommandShiftKTakesTheLeadingSlashesAway", L"//ab\ncd\n//ef", true, 0, 0, 12,
     {Key(System::kKeyK, kCommand | kShift)}, "ab\\ncd\\nef", 0, 0, 8, true},
    // The selection used to shrink by the blocks taken before its start and wrap below 0.
    {"RemovingBlocksNeverShrinksTheSelectionBelowNothing", L"//ab\n//cd", true, 3, 3, 3,
     {Key(System::kKeyK, kCommand | kShift)}, "ab\\ncd", 3, 3, 0, true},
    {"CommandKWithoutASelectionInsertsAtTheCaret", L"ab", true, 1, 0, 0, {Key(System::kKeyK, kCommand)}, "a//b", 3,
     0, 0, true},
    {"ABlockEndingTheTextIsTakenToo", L"ab//", true, 2, 0, 0, {Key(System::kKeyK, kCommand | kShift)}, "ab", 2, 0, 0,
     true},
    {"CommandKInASingleLineChangesNothing", L"ab", false, 1, 0, 0, {Key(System::kKeyK, kCommand)}, "ab", 1, 0, 0,
     true},
    // Double clicks.
    {"ADoubleClickInTheSecondWordSelectsIt", L"ab cd", false, 4, 0, 0, {DoubleClick()}, "ab cd", 3, 3, 2, true},
    {"ADoubleClickInTheFirstWordTakesTheSpaceAfter", L"ab cd", false, 1, 0, 0, {DoubleClick()}, "ab cd", 0, 0, 3,
     true},
};
// clang-format on

class TextEditEdgeCaseTest : public TextEditBehaviourTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TextEditEdgeCaseTest, Gives) {
  const EdgeCase& test = GetParam();
  Make(test.text, test.multiLine);
  // Has to follow Make, because activating a single line selects its whole text and would
  // overwrite the positions placed here.
  Place(test.caret, test.start, test.length);
  bool handled = false;
  // Earlier results are overwritten, so a case whose first step must be taken as well needs a row
  // of its own.
  for (const Step& step : test.steps) handled = Send(step);
  EXPECT_EQ(Value(), test.after);
  EXPECT_EQ(State().caret, test.caretAfter);
  EXPECT_EQ(State().selectionStart, test.startAfter);
  EXPECT_EQ(State().selectionLength, test.lengthAfter);
  EXPECT_EQ(handled, test.handled);
}

// The generator replaces GoogleTest's numeric suffixes with the case names, so a failing row can
// be found and filtered by name.
INSTANTIATE_TEST_SUITE_P(BothHalves, TextEditEdgeCaseTest, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(TextEditBehaviourTest, TabIndentsAndShiftTabUnindentsOnceTabsAreAccepted) {
  TextEditBehaviour& behaviour = Make(L"ab\ncd", true);
  // Tabs are refused until this call: the table row TabWithoutTabsAcceptedGoesOn sends the same
  // key without it and sees it go on.
  TabsCallState tabs(true);
  (*object)(kTabsCall, tabs);
  EXPECT_TRUE(behaviour.AcceptsTabs());
  // The selection covers both lines, so Tab puts one tab before each and the length grows from 5
  // to 7. Shift+Tab then takes the same two tabs away.
  Place(0, 0, 5);
  EXPECT_TRUE(Send(Key(System::kKeyTab)));
  EXPECT_EQ(Value(), "\\tab\\n\\tcd");
  EXPECT_EQ(State().selectionLength, 7u);
  EXPECT_TRUE(Send(Key(System::kKeyTab, kShift)));
  EXPECT_EQ(Value(), "ab\\ncd");
  EXPECT_TRUE(Send(Key(System::kKeyTab, kAlt)) == false) << "Alt+Tab goes on";
}

TEST_F(TextEditBehaviourTest, ASingleLineBeginsOnceSelectsAllAndReportsEveryChangeAndUndo) {
  // Built by hand rather than with Make, which activates the edit itself and clears the log. Here
  // the focus has to do the activating, and its first entry is part of what is checked.
  owner = new (Heap{}) GLX::Object();
  object = new (Heap{}) GLX::Object();
  object->SetParent(*owner);
  SetText(*object, WString(L"hello"), Key32());
  LogTransactions(*owner, log);
  TextEditBehaviour& behaviour = CreateTextEditBehaviour(*object);
  // The behaviour exists before the focus arrives, so it is the focus change that activates it.
  // The single "0:0 " below shows that it begins once.
  Core::desktop->SetFocus(*object);
  EXPECT_EQ(log, "0:0 ");
  EXPECT_EQ(State().selectionLength, 5u);
  EXPECT_TRUE(object->CheckState(kActiveState.key));
  // The key comes first and its character second, as from a keyboard. The five selected letters go
  // when the x arrives, and both edits fall into one transaction.
  Send(Key(System::kKeyX));
  Send(Character(L'x'));
  EXPECT_EQ(Value(), "x");
  EXPECT_EQ(log, "0:0 1:0 ") << "the selection taken and the x typed are one change";
  // The undo is reported to the owner as a change of its own, which adds the third entry.
  Send(Key(System::kKeyZ, kCommand));
  EXPECT_EQ(Value(), "hello");
  EXPECT_EQ(log, "0:0 1:0 1:0 ");
  // No Complete handler was set on this owner, so the log gains the closing entry alone.
  Send(Key(System::kKeyReturn));
  EXPECT_EQ(log, "0:0 1:0 1:0 2:0 ");
  EXPECT_FALSE(behaviour.IsActive());
  EXPECT_FALSE(object->CheckState(kActiveState.key));
  EXPECT_FALSE(behaviour.CanRedo()) << "a single line keeps no history";
  EXPECT_EQ(State().caret, 5u);
}

TEST_F(TextEditBehaviourTest, TheFocusingPressKeepsTheTextSelectedUntilTheNextTick) {
  Make(L"hello", false);
  // A plain press: neither a position nor the double click property is set.
  Event press(MsgID::kMouseDown);
  EXPECT_EQ(&object->Emit(press), object.Get());
  EXPECT_EQ(State().selectionLength, 5u) << "the press that focused the edit moved nothing";
  // Runs the tick by hand. Until it has run, a press still belongs to the one that gave the focus
  // and leaves the selection of five characters alone.
  Core::Desktop::OnClock(nullptr);
  Event later(MsgID::kMouseDown);
  EXPECT_EQ(&object->Emit(later), object.Get());
  EXPECT_EQ(State().selectionLength, 0u) << "after the tick a press places the caret";
  EXPECT_EQ(State().caret, 0u) << "without a text layer, at the text start";
}

// A single-line field used to keep its Escape, so the dialog around it closed only from a multi-line field.
TEST_F(TextEditBehaviourTest, EscapeTakesEveryChangeBackCancelsFocusesTheOwnerAndGoesOnToIt) {
  Make(L"hello", false);
  // The activation selected "hello", so the a replaces it and the b makes "ab". That is two
  // records, and Escape has to undo both to get the text back.
  Send(Character(L'a'));
  Send(Character(L'b'));
  int escapes = 0;
  // Set after the typing and counting Escape alone, so escapes tells whether this one key
  // travelled up to the owner.
  owner->SetHandler(MsgID::kKeyDown, [&](GLX::Object&, Msg& msg) {
    escapes += IsKey(msg, MsgID::kKeyDown) == System::kKeyEscape ? 1 : 0;
    return true;
  });
  // Drops the two entries from typing, so what follows comes from Escape itself: one for each
  // character taken back, then the cancel.
  log.clear();
  // The behaviour acts on the key without keeping it. The owner's handler takes it, so Emit
  // doesn't return object and Send gives false.
  EXPECT_FALSE(Send(Key(System::kKeyEscape)));
  EXPECT_EQ(Value(), "hello");
  EXPECT_EQ(log, "1:0 1:0 3:0 ");
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(owner.Get()));
  EXPECT_EQ(escapes, 1) << "the owner has the key after the cancel";
}

TEST_F(TextEditBehaviourTest, ReturnCompletesThenCommits) {
  Make(L"ab", false);
  Send(Character(L'c'));
  log.clear();
  EXPECT_TRUE(Send(Key(System::kKeyReturn)));
  // The owner hears Complete while the edit is still open; the closing entry comes after its
  // handler has returned.
  EXPECT_EQ(log, "complete 2:0 ");
  Make(L"ab", true);
  log.clear();
  // Command is needed because a plain Return in a multi-line edit inserts a line feed instead of
  // ending the edit.
  EXPECT_TRUE(Send(Key(System::kKeyReturn, kCommand)));
  EXPECT_EQ(log, "complete 2:0 ") << "Cmd+Return ends a multi-line edit";
}

TEST_F(TextEditBehaviourTest, APasteAndATypedCharacterUndoAndRedoWithTheirCarets) {
  TextEditBehaviour& behaviour = Make(L"", true);
  {
    // The scope must close before the c is typed, hence the braces. Insert runs inside it and
    // joins its record instead of adding another, so the history counts two items: the paste and
    // the character.
    const TextEditBehaviour::TransactionScope paste(behaviour);
    behaviour.Insert(WStringView(L"ab"));
  }
  Send(Character(L'c'));
  EXPECT_EQ(behaviour.GetNumItem(), 2u) << "one record for the paste around its insert";
  behaviour.Undo();
  EXPECT_EQ(Value(), "ab");
  EXPECT_EQ(State().caret, 2u);
  behaviour.Redo();
  EXPECT_EQ(Value(), "abc");
  EXPECT_EQ(State().caret, 3u);
  // The paste, the typed character, the undo and the redo make one entry each.
  EXPECT_EQ(log, "1:0 1:0 1:0 1:0 ");
}

// The caret moved by the length pasted, past the carriage returns a
// multi-line text drops, so it left the text it was pasted into.
TEST_F(TextEditBehaviourTest, APastedCRLFMovesTheCaretByWhatTheTextKept) {
  TextEditBehaviour& behaviour = Make(L"xy", true);
  Place(1, 0, 0);
  // Four characters are pasted and three are kept, so the caret goes from 1 to 1 + 3 = 4, just
  // before the y. Counting the carriage return would give 5, the end of the text.
  behaviour.Insert(WStringView(L"a\r\nb"));
  EXPECT_EQ(Value(), "xa\\nby");
  EXPECT_EQ(State().caret, 4u);
}

TEST_F(TextEditBehaviourTest, AnEmptyPasteWithoutASelectionRecordsNothing) {
  // Multi-line, because a single line would start with "ab" selected, and an empty insert over a
  // selection is a different case.
  TextEditBehaviour& behaviour = Make(L"ab", true);
  behaviour.Insert(WStringView());
  EXPECT_EQ(behaviour.GetNumItem(), 0u);
  EXPECT_EQ(log, "");
}

// Positions were 16-bit and records kept 16 bits a character: a paste past
// 65535 characters wrapped the caret, and undo altered U+1F600.
TEST_F(TextEditBehaviourTest, SeventyThousandCharactersAndAnEmojiSurviveUndo) {
  TextEditBehaviour& behaviour = Make(L"", true);
  WString pasted;
  // The letters repeat from a to z, so the text is ordinary characters throughout and its length
  // is what is being tested. Held in 16 bits, 70000 would become 4464.
  for (unsigned int i = 0; i < 70000; ++i) pasted.Append(static_cast<wchar_t>(L'a' + i % 26));
  behaviour.Insert(pasted.GetView());
  EXPECT_EQ(State().caret, 70000u);
  // Going back to the start makes Command+End travel the whole length, so the motion is checked
  // past 65535 as well as the insert.
  Place(0, 0, 0);
  Send(Key(System::kKeyEnd, kCommand));
  EXPECT_EQ(State().caret, 70000u);
  // Needs a wchar_t of 32 bits to fit in one element. Cut to 16 bits the value would be 0xF600,
  // which the comparisons below would notice.
  const wchar_t emoji = static_cast<wchar_t>(0x1F600);
  Send(Character(emoji));
  Send(Character(L'!'));
  // The history holds three records: the paste, the emoji and the exclamation mark. This undo
  // takes the last one back and leaves 70000 + 1 characters.
  behaviour.Undo();
  // An ASSERT, because the next line reads index 70000 and that needs at least 70001 characters.
  ASSERT_EQ(GetText(*object, Key32()).GetSize(), 70001u);
  EXPECT_EQ(GetText(*object, Key32())[70000], emoji);
  EXPECT_EQ(State().caret, 70001u);
  behaviour.Undo();
  behaviour.Undo();
  EXPECT_EQ(GetText(*object, Key32()).GetSize(), 0u);
  // The first redo brings the paste back and the second the emoji; the exclamation mark stays
  // undone.
  behaviour.Redo();
  behaviour.Redo();
  EXPECT_EQ(GetText(*object, Key32())[70000], emoji);
}

/// The values of the record's fields as python3-lzo reads them back: the
/// frame's 4-byte size, then the raw LZO1X block.
std::vector<std::uint32_t> ReadWithPython(const Array<unsigned char>& record) {
  // The process id keeps test runs that overlap from writing into each other's folder.
  const std::string folder = "/tmp/kerf-text-edit-records-" + std::to_string(::getpid());
  std::system(("mkdir -p " + folder).c_str());
  const std::string path = folder + "/record";
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(record.GetData(), 1, record.GetSize(), file);
  std::fclose(file);
  // Needs python3 at this path with the lzo module. The script stands in single quotes for the
  // shell, so it may not contain one itself, and the path follows as sys.argv[1]. The False tells
  // decompress that the block has no header of the module's own, so the size read from the first 4
  // bytes is passed along.
  const std::string command =
      "/usr/bin/python3 -c 'import lzo, struct, sys\n"
      "data = open(sys.argv[1], \"rb\").read()\n"
      "size = struct.unpack(\"<I\", data[:4])[0]\n"
      "raw = lzo.decompress(data[4:], False, size)\n"
      "print(*struct.unpack(\"<%dI\" % (len(raw) // 4), raw))\n' " +
      path;
  // Stays empty when the command can't be started or prints nothing, so such a failure shows up as
  // a mismatch with the expected values.
  std::vector<std::uint32_t> values;
  if (FILE* output = popen(command.c_str(), "r")) {
    unsigned int value = 0;
    while (std::fscanf(output, "%u", &value) == 1) values.push_back(value);
    // Waits for Python to finish, so the folder is removed after the record has been read.
    pclose(output);
  }
  std::system(("rm -rf " + folder).c_str());
  return values;
}

TEST_F(TextEditBehaviourTest, ARecordHoldsBothSidesInThirtyTwoBitValues) {
  TextEditBehaviour& behaviour = Make(L"ab", true);
  // Selects the b with the caret behind it, so the two sides of the record differ in text and in
  // selection length.
  Place(2, 1, 1);
  Send(Character(static_cast<wchar_t>(0x1F600)));
  // Stops the test when nothing was recorded, before the history pointers below are dereferenced.
  ASSERT_EQ(behaviour.GetNumItem(), 1u);
  const Data::History::Item& item = *Data::History::GetOlder(*behaviour.GetNewest());
  // Two sides of six values, before and after. Each is the number of characters, the characters,
  // then caret, selection start and selection length: "ab" with 2, 1, 1 as placed, then a and the
  // emoji with 2, 1, 0. The emoji fills one value whole.
  const std::vector<std::uint32_t> expected = {2, 'a', 'b', 2, 1, 1, 2, 'a', 0x1F600, 2, 1, 0};
  EXPECT_EQ(ReadWithPython(item.GetBytes()), expected);
}

}  // namespace
}  // namespace Vantor::GLX::Testing

/*
 * Exercises the functions that show a metadata form on a host and the one that discards it. A test
 * opens a form over a small record, changes fields with Commit, then submits with Return or OK, or
 * closes the form, and checks what the callbacks got. A committed change stays pending in the form
 * until a submit hands it on. The callbacks count their calls and copy their records into the
 * fixture, so a missing call can be told from an empty result and the values can be read after the
 * form has closed.
 */
#include "services/quarry/tests/RecordEditorTesting.h"

#include "services/quarry/MetaDataEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The five entry points of the metadata forms: titles, modes, callbacks,
// and one form per host.

namespace Quarry {
namespace {

using Testing::FieldHex;
using Testing::TagList;
namespace GLX = Vantor::GLX;

class MetaDataEditorTest : public Testing::EditorTest {
 protected:
  static const GLX::Style& NoStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

  static Vantor::Data::Dynamic Record() {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), 5u, false);
    Testing::SetText(record, "Name", "Kick");
    Testing::SetTags(record, "Genre", {"Techno"});
    return record;
  }
  static std::string Title(RecordEditor& editor) {
    return Testing::Narrow(editor.GetForm().GetHeader().GetText().GetValue());
  }

  // UniqueID is listed although Record does not set it, so the forms themselves have to leave it
  // out while Shift is up.
  std::vector<Vantor::Key32> columns = IDs({"UniqueID", "Count", "Name", "Genre"});
  int itemCalls = 0;
  int batchCalls = 0;
  Vantor::Reference<Vantor::Data::Dynamic> received{new (Vantor::Heap{}) Vantor::Data::Dynamic()};
  Vantor::Reference<Vantor::Data::Dynamic> receivedClears{new (Vantor::Heap{}) Vantor::Data::Dynamic()};

  OnSubmitItem Item() {
    return [this](const Vantor::Data::Dynamic& record) {
      ++itemCalls;
      *received = record;
    };
  }
  OnSubmitBatch Batch() {
    return [this](const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears) {
      ++batchCalls;
      *received = changes;
      *receivedClears = clears;
    };
  }
};

TEST_F(MetaDataEditorTest, EachFormHasItsTitleModeAndButtons) {
  Vantor::Data::Dynamic none;
  struct Case {
    RecordEditor* editor;
    const char* title;
    RecordEditor::Mode mode;
  };
  // The references keep the forms alive after they close: each call closes the form opened before
  // it on the same host, and the loop below still reads all four. A braced list is evaluated from
  // left to right, so the batch editor is the newest.
  const Vantor::Reference<RecordEditor, false> forms[] = {
      &ShowMetaDataViewer(*host, NoStyle(), *database, View(columns), Record()),
      &ShowMetaDataBatchViewer(*host, NoStyle(), *database, View(columns), 1, none, none),
      &ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()),
      &ShowMetaDataBatchEditor(*host, NoStyle(), *database, View(columns), 12, none, none, Batch()),
  };
  // The counts 1 and 12 cover the singular and the plural in the titles.
  const Case cases[] = {{forms[0].Get(), "View Item", RecordEditor::kViewItem},
                        {forms[1].Get(), "View Selection (1 item)", RecordEditor::kViewSelection},
                        {forms[2].Get(), "Edit Item", RecordEditor::kEditItem},
                        {forms[3].Get(), "Edit Selection (12 items)", RecordEditor::kEditSelection}};
  for (const Case& c : cases) {
    RecordEditor& editor = *c.editor;
    EXPECT_EQ(Title(editor), c.title);
    EXPECT_EQ(editor.GetMode(), c.mode);
    // Relies on the order of the modes, with both viewers before the two editors. The first button
    // closes without a submit in either kind of form, so it reads OK in a viewer and Cancel in an
    // editor.
    const bool editing = c.mode >= RecordEditor::kEditItem;
    EXPECT_EQ(Testing::Narrow(GLX::GetText(editor.GetFirstButton(), Vantor::Key32())), editing ? "Cancel" : "OK");
    EXPECT_EQ(Open(editor.GetSecondButton()), editing) << c.title;
    if (editing) {
      EXPECT_EQ(Testing::Narrow(GLX::GetText(editor.GetSecondButton(), Vantor::Key32())), "OK");
      EXPECT_TRUE(editor.GetSecondButton().CheckState(GLX::kSelected)) << "the default button";
    }
  }
  // Only the newest is still open.
  for (unsigned int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(*forms[i])) << i;
  EXPECT_TRUE(Shown(*forms[3]));
}

TEST_F(MetaDataEditorTest, ASecondFormOnOneHostClosesTheFirstWithoutCallingIt) {
  const Vantor::Reference<RecordEditor, false> first(
      &ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  // Leaves a change pending, so the first form would have something to submit if closing it called
  // back.
  Commit(*first, "Count", "6");
  // The form sits in an overlay and the overlay in the host. Holding the overlay lets the test
  // look at it after it has been taken away.
  const Vantor::Reference<GLX::Core::Object, false> overlay(&first->GetParent());
  EXPECT_EQ(&overlay->GetParent(), host.Get());
  RecordEditor& second = Keep(ShowMetaDataViewer(*host, NoStyle(), *database, View(columns), Record()));
  EXPECT_FALSE(Open(*overlay)) << "the first overlay is gone";
  EXPECT_FALSE(Shown(*first)) << "and the form with it";
  EXPECT_EQ(&second.GetParent().GetParent(), host.Get());
  EXPECT_EQ(itemCalls, 0);
  // A closed form submits nothing, even to a caller that still holds it.
  PressReturn(first->GetFieldList());
  Release(first->GetSecondButton());
  EXPECT_EQ(itemCalls, 0);
}

TEST_F(MetaDataEditorTest, AnEmptyColumnListGivesNoFieldAndOKStaysDisabled) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, {}, Record(), Item()));
  // Lets the form settle before its fields are counted. With no columns there is nothing to edit,
  // so neither Return nor the OK button may submit.
  Settle(editor);
  EXPECT_EQ(FieldCount(editor), 0u);
  EXPECT_FALSE(OKEnabled(editor));
  PressReturn(editor.GetFieldList());
  Release(editor.GetSecondButton());
  EXPECT_EQ(itemCalls, 0);
  EXPECT_TRUE(Shown(editor)) << "nothing pending: the form stays";
}

TEST_F(MetaDataEditorTest, ViewersCallNothingAndTheirFieldsAreDisabled) {
  RecordEditor& viewer = Keep(ShowMetaDataViewer(*host, NoStyle(), *database, View(columns), Record()));
  Settle(viewer);
  GLX::TextEdit& count = EditOf(viewer, "Count");
  EXPECT_TRUE(count.GetContent().CheckState(GLX::kDisabled));
  // Goes through the same path as an edit in an editor. The change list stays empty because the
  // field is read-only, not because no value was entered.
  Commit(viewer, "Count", "7");
  EXPECT_EQ(viewer.GetChanges().GetSize(), 0u) << "a read-only field commits nothing";
  // The tag field is changed through its add button, so that button is what has to be disabled
  // here.
  auto& tags = static_cast<RecordEditor::Tags&>(*FieldOf(viewer, "Genre"));
  Settle(viewer);
  EXPECT_TRUE(tags.GetAddButton().CheckState(GLX::kDisabled));
  PressReturn(viewer.GetFieldList());
  EXPECT_TRUE(Shown(viewer)) << "Return does nothing";
  Press(viewer.GetFirstButton());
  EXPECT_FALSE(Shown(viewer)) << "OK closes";
}

TEST_F(MetaDataEditorTest, TheUniqueIDAppearsOnlyWithShiftAndReadOnly) {
  RecordEditor& plain = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  EXPECT_EQ(FieldOf(plain, "UniqueID"), nullptr);
  // Shift goes down before the second form is opened. The first one was opened without it and has
  // no such field.
  SetShift(true);
  Vantor::Data::Dynamic record = Record();
  // Gives the record a UniqueID, so the extra field has a value to show.
  SetMetaData(record, DataType::kUInt32, Vantor::Key32("UniqueID"), 77u, false);
  RecordEditor& shifted = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), record, Item()));
  RecordEditor::Item* uid = FieldOf(shifted, "UniqueID");
  ASSERT_NE(uid, nullptr);
  EXPECT_FALSE(uid->IsEditable());
  EXPECT_TRUE(FieldOf(shifted, "Count")->IsEditable());
  EXPECT_EQ(Shown(EditOf(shifted, "UniqueID")), "77");
  Commit(shifted, "UniqueID", "78");
  EXPECT_EQ(FieldHex(shifted.GetChanges(), "UniqueID"), "absent");
  // UniqueID comes first in the column list but cannot be edited, so the focus skips it and goes
  // to Count.
  EXPECT_EQ(shifted.GetFocusField(), &EditOf(shifted, "Count")) << "the first editable field takes the focus";
}

TEST_F(MetaDataEditorTest, TheSingleEditorGetsTheMergedRecordOnce) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  const Vantor::Reference<RecordEditor, false> held(&editor);
  // Three kinds of change before one submit: a value replaced, a text emptied and a tag added. The
  // callback gets the whole record with them merged in, so the emptied Name is missing from it and
  // Dub follows Techno.
  Commit(editor, "Count", "6");
  Commit(editor, "Name", "");
  static_cast<RecordEditor::Tags&>(*FieldOf(editor, "Genre")).OnAddTag(L"Dub");
  Settle(editor);
  ASSERT_TRUE(OKEnabled(editor));
  Release(editor.GetSecondButton());
  EXPECT_EQ(itemCalls, 1);
  EXPECT_EQ(FieldHex(*received, "Count"), "06000000");
  EXPECT_EQ(FieldHex(*received, "Name"), "absent");
  EXPECT_EQ(TagList(*received, "Genre"), (std::vector<std::string>{"Techno", "Dub"}));
  EXPECT_FALSE(Shown(editor)) << "closed after the call";
  // The test can still reach the closed form. A second Return has to find no callback left to
  // call.
  PressReturn(editor.GetFieldList());
  EXPECT_EQ(itemCalls, 1) << "the callback went with the submit";
}

TEST_F(MetaDataEditorTest, TheBatchEditorGetsTheChangesAndTheClears) {
  Vantor::Data::Dynamic values = Record();
  Vantor::Data::Dynamic mixed;
  RecordEditor& editor =
      Keep(ShowMetaDataBatchEditor(*host, NoStyle(), *database, View(columns), 2, values, mixed, Batch()));
  Commit(editor, "Count", "6");
  // In a batch an emptied field goes into the clears, as an empty value, and not into the changes.
  // That separates removing Name from each record from leaving Genre alone, which appears in
  // neither.
  Commit(editor, "Name", "");
  PressReturn(editor.GetFieldList());
  EXPECT_EQ(batchCalls, 1);
  EXPECT_EQ(itemCalls, 0);
  EXPECT_EQ(FieldHex(*received, "Count"), "06000000");
  EXPECT_EQ(FieldHex(*received, "Name"), "absent");
  EXPECT_EQ(FieldHex(*received, "Genre"), "absent") << "only what changed";
  EXPECT_EQ(FieldHex(*receivedClears, "Name"), "");
  EXPECT_EQ(receivedClears->GetSize(), 1u);
}

TEST_F(MetaDataEditorTest, CancelAndDiscardCloseWithoutCalling) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  // Makes a change first, so the close has something to throw away.
  Commit(editor, "Count", "6");
  Press(editor.GetFirstButton());
  EXPECT_FALSE(Shown(editor));
  RecordEditor& again = Keep(ShowMetaDataBatchEditor(*host, NoStyle(), *database, View(columns), 2, Record(),
                                                     Vantor::Data::Dynamic(), Batch()));
  Commit(again, "Count", "6");
  DiscardMetaDataEditor(*host);
  EXPECT_FALSE(Shown(again));
  DiscardMetaDataEditor(*host);  // none open: nothing happens
  // The sum covers both forms: the first would have called the item callback, the second the batch
  // one.
  EXPECT_EQ(itemCalls + batchCalls, 0);
}

TEST_F(MetaDataEditorTest, ThePressesInsideAFormNeverReachTheOverlay) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  // The overlay closes its form when something reaches it, as Escape does below, so a form that is
  // still shown means the press was handled inside.
  Press(EditOf(editor, "Name").GetContent());
  EXPECT_TRUE(Shown(editor));
  // Escape passes on to the overlay, which closes.
  GLX::Event key(GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(key, GLX::Property::kKeycode, Vantor::System::kKeyEscape);
  editor.GetFieldList().Emit(key);
  EXPECT_FALSE(Shown(editor));
  EXPECT_EQ(itemCalls, 0);
}

/// What a text field sends as Return completes its edit, and a change before it.
void Complete(GLX::Object& from) { GLX::Event::Emit(from, Vantor::Key32("Complete"), Vantor::Data::Dynamic()); }
void Perform(GLX::Object& from) {
  Vantor::Data::Dynamic stage;
  Vantor::Data::Detail::Setter<GLX::Transaction>::Set(stage, GLX::Property::kStage, GLX::kTransactionPerform);
  GLX::Event::Emit(from, GLX::MsgID::kTransaction, std::move(stage));
}

TEST_F(MetaDataEditorTest, AReturnThatEndsTypingCommitsAndTheNextSubmitsAtTheFollowingTick) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  GLX::TextEdit& count = EditOf(editor, "Count");
  // A change followed by Return, as happens while someone types. This Return belongs to the edit,
  // so the tick after it must not submit although Count is pending by then.
  Perform(count.GetContent());
  Complete(count.GetContent());
  Commit(editor, "Count", "8");
  editor.OnClock(0.02f);
  EXPECT_EQ(itemCalls, 0) << "the first Return only ends the edit";
  // No typing came before this Return, so it asks for a submit. The call waits for the next
  // OnClock, which keeps the form from closing inside its own field's event.
  Complete(count.GetContent());
  EXPECT_EQ(itemCalls, 0) << "not while the field's key handling runs";
  editor.OnClock(0.02f);
  EXPECT_EQ(itemCalls, 1);
  EXPECT_EQ(FieldHex(*received, "Count"), "08000000");
}

TEST_F(MetaDataEditorTest, TheCanSubmitFlagLetsAFormWithNothingPendingSubmit) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  // The flag is set on the form from outside and enables OK without a pending change. The callback
  // then gets the original record, with Count still 5.
  Vantor::Data::Detail::Setter<bool>::Set(editor, RecordEditor::kCanSubmit, true);
  Settle(editor);
  EXPECT_TRUE(OKEnabled(editor));
  PressReturn(editor.GetFieldList());
  EXPECT_EQ(itemCalls, 1);
  EXPECT_EQ(FieldHex(*received, "Count"), "05000000") << "the record as it was";
}

TEST_F(MetaDataEditorTest, NamingANewTagWithReturnDoesNotSubmit) {
  RecordEditor& editor = Keep(ShowMetaDataEditor(*host, NoStyle(), *database, View(columns), Record(), Item()));
  // Puts a change in place so that a submit would be possible. Without it the test would pass for
  // the wrong reason.
  Commit(editor, "Count", "8");
  auto& tags = static_cast<RecordEditor::Tags&>(*FieldOf(editor, "Genre"));
  Settle(editor);
  Press(tags.GetAddButton());
  GLX::Object* nameEdit = nullptr;
  // Pressing the add button puts a text edit inside the button itself, so its children are
  // searched for the field that takes the new tag's name.
  for (GLX::Core::Object* child = tags.GetAddButton().GetFirst(); child; child = child->GetNext())
    if (child->IsA<GLX::TextEdit>()) nameEdit = &static_cast<GLX::TextEdit&>(*child).GetContent();
  ASSERT_NE(nameEdit, nullptr) << "the add button edits a name in place";
  // The same change and Return as in a text field, sent from the name editor. The Return ends the
  // naming, and the tick after it leaves the form unsubmitted.
  Perform(*nameEdit);
  Complete(*nameEdit);
  editor.OnClock(0.02f);
  EXPECT_EQ(itemCalls, 0);
}

}  // namespace
}  // namespace Quarry

/*
 * Opens a record editor over one record or over a batch of three, commits texts into its fields
 * and checks what the fields show and what is left pending. EditAll and EditBatch build the editor
 * through the two show functions and pass it to Keep; the tests then act on it through helpers
 * such as FieldOf, EditOf and Commit. Pending data sits in two sets, changes and clears, compared
 * as hex text of the stored bytes. The OK button and the tag marks are read after Settle, which
 * has to follow the commit or press under test. Two plain tests check plurals and 64-bit number
 * texts without an editor.
 */
#include "services/quarry/tests/RecordEditorTesting.h"

#include "services/quarry/MetaDataEditor.h"
#include "shell/Timestamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The record editor's fields: what each shows, what a committed text leaves
// pending, the batch placeholders and the tags field.

namespace Quarry {
namespace {

using Testing::FieldHex;
using Testing::TagList;
namespace GLX = Vantor::GLX;

class RecordEditorTest : public Testing::EditorTest {
 protected:
  /// A single-record editor of every column over record.
  RecordEditor& EditAll(const Vantor::Data::Dynamic& record) {
    // The keys sit in a member, not a local, because the editor is given a view of them. The next
    // EditAll or EditBatch replaces them.
    mAll = IDs({"Small", "Half", "Count", "Level", "Other", "Big", "Ratio", "Precise", "When", "Blob", "List", "Longs",
                "Name", "Wide", "Category", "Genre"});
    return Keep(ShowMetaDataEditor(*host, *Vantor::Detail::NullInstance<GLX::Style>::instance, *database, View(mAll),
                                   record, [this](const Vantor::Data::Dynamic&) { ++calls; }));
  }
  RecordEditor& EditBatch(const std::vector<const char*>& columns, const Vantor::Data::Dynamic& values,
                          const Vantor::Data::Dynamic& mixed) {
    mAll = IDs(columns);
    // The 3 is the number of items in the batch, which the form's header repeats. The values
    // argument holds what the items share, mixed what differs between them.
    return Keep(ShowMetaDataBatchEditor(
        *host, *Vantor::Detail::NullInstance<GLX::Style>::instance, *database, View(mAll), 3, values, mixed,
        [this](const Vantor::Data::Dynamic&, const Vantor::Data::Dynamic&) { ++calls; }));
  }

  /// A record with Count 5, Level 0, Big 5000000000, Name "Kick" and the tag "Techno".
  static Vantor::Data::Dynamic Record() {
    // Level holds a stored 0 while Other is left without a value, so the commit cases can tell the
    // two apart. Big needs more than 32 bits, which shows up any field that reads or writes it too
    // narrowly.
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), 5u, false);
    SetMetaData(record, DataType::kUInt32, Vantor::Key32("Level"), 0u, false);
    SetMetaData(record, DataType::kUInt64, Vantor::Key32("Big"), 5000000000ull, false);
    Testing::SetText(record, "Name", "Kick");
    Testing::SetTags(record, "Genre", {"Techno"});
    return record;
  }

  std::vector<Vantor::Key32> mAll;
  int calls = 0;
};

TEST_F(RecordEditorTest, ColumnsWithoutAFieldTypeNeverAppearAndTheRestKeepTableOrder) {
  RecordEditor& editor = EditAll(Record());
  EXPECT_EQ(FieldOf(editor, "Half"), nullptr);
  EXPECT_EQ(FieldOf(editor, "Ratio"), nullptr);
  EXPECT_EQ(FieldOf(editor, "Precise"), nullptr);
  EXPECT_EQ(FieldOf(editor, "UniqueID"), nullptr) << "not asked for, and internal";
  // EditAll asks for 16 columns. Half, Ratio and Precise get no field, which leaves 13.
  EXPECT_EQ(FieldCount(editor), 13u);
  // GetLast is the oldest child: the table's first shown column.
  GLX::Core::Object* first = editor.GetFieldList().GetLast();
  // The cast is unchecked and relies on the field list's children being items.
  EXPECT_EQ(static_cast<RecordEditor::Item&>(*first).GetColumn().GetKey(), Vantor::Key32("Small"));
  EXPECT_EQ(Testing::Narrow(GLX::GetText(FieldOf(editor, "Count")->GetLabel(), Vantor::Key32())), "Count");
}

TEST_F(RecordEditorTest, EachFieldShowsItsValueAsItsTypeWritesIt) {
  Vantor::Data::Dynamic record = Record();
  // Two 32-bit numbers in one field; the edit joins them with a comma and no space.
  const unsigned int list[] = {12, 7};
  SetMetaData(record, DataType::kArrayUInt32, Vantor::Key32("List"),
              Vantor::ArrayViewOfType<const unsigned int>(list, 2), false);
  const unsigned char blob[] = {0x0A, 0xFF};
  SetMetaData(record, DataType::kBinary, Vantor::Key32("Blob"), Vantor::ArrayViewOfType<const unsigned char>(blob, 2),
              false);
  // The second unit lies outside ASCII, so the text has to pass through a real conversion: 0x263A
  // becomes the three UTF-8 bytes E2 98 BA expected below.
  const unsigned short wide[] = {'O', 0x263A};
  SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"), Vantor::ArrayViewOfType<const unsigned short>(wide, 2),
              false);
  RecordEditor& editor = EditAll(record);
  EXPECT_EQ(Shown(EditOf(editor, "Count")), "5");
  EXPECT_EQ(Shown(EditOf(editor, "Big")), "5000000000");
  EXPECT_EQ(Shown(EditOf(editor, "List")), "12,7");
  EXPECT_EQ(Shown(EditOf(editor, "Blob")), "0aff");
  EXPECT_EQ(Shown(EditOf(editor, "Name")), "Kick");
  EXPECT_EQ(Shown(EditOf(editor, "Wide")), "O\xE2\x98\xBA");
  // Without a value: numbers show 0, dates the first day.
  EXPECT_EQ(Shown(EditOf(editor, "Other")), "0");
  // The expected text comes from the formatting function itself, for minute 0, so the test does
  // not fix how a date is written.
  EXPECT_EQ(Shown(EditOf(editor, "When")), Testing::Narrow(ORV::TimestampToWString(0)));
  EXPECT_EQ(Shown(EditOf(editor, "Longs")), "");
  EXPECT_EQ(Placeholder(EditOf(editor, "Longs")), "No Longs");
}

// One text committed into one column, with the outcome expected in both sets. "absent" means the
// set has no field for the column, while an empty string means a field is there but holds no
// bytes. The hex follows the bytes in memory, lowest first: 12 in a 32-bit field reads 0c000000.
struct CommitCase {
  const char* column;
  const char* text;
  const char* change;  ///< the pending change, hex, or "absent"
  const char* clear;   ///< the pending clear, hex, or "absent"
};

// Each case on a fresh editor over Record().
const CommitCase kCommits[] = {
    {"Count", "12,7", "0c000000", "absent"},
    {"List", "12,7", "0c00000007000000", "absent"},
    {"Count", "1.9", "01000000", "absent"},
    {"Count", "-1", "ffffffff", "absent"},
    {"Small", "300", "2c", "absent"},
    // 64-bit fields read 64-bit digits: the shown value commits back as itself
    // (read as 32 bits, it became 2147483647 and stayed pending).
    {"Big", "5000000000", "absent", "absent"},
    {"Big", "5000000001", "01f2052a01000000", "absent"},
    {"Longs", "5000000000,-1", "00f2052a01000000ffffffffffffffff", "absent"},
    {"Count", "5", "absent", "absent"},  // typed back
    {"Name", "", "absent", ""},          // a value cleared: an empty marker
    {"Wide", "", "absent", "absent"},    // was empty already
    {"Level", "", "absent", "absent"},   // the marker is the bytes of 0
    {"Count", "", "absent", "00000000"},
    {"Other", "0", "00000000", "absent"},  // no value and 0 differ
    {"Blob", "a", "absent", "absent"},     // one hex character is no byte
    {"Blob", "0aFF", "0aff", "absent"},
    {"Name", "Snare", "536e617265", "absent"},
    {"Category", "Drums", "4472756d73", "absent"},
    // The date field parses its text; text naming no date commits nothing.
    {"When", "tomorrow", "absent", "absent"},
    {"When", "", "absent", "absent"},
};

// A text is turned into the column's own type before it is compared with the opening value. Small
// keeps one byte, so 300 leaves 300 - 256 = 44, hex 2c. Count wraps -1 to ffffffff. Big shows
// 5000000000, so committing that leaves nothing, while 5000000001 leaves 01f2052a01000000. An
// emptied Count leaves a clear of four zero bytes, but an emptied Level leaves nothing, as its
// stored value already has those bytes.
TEST_F(RecordEditorTest, ACommittedTextLeavesTheChangeOrClearOfItsType) {
  for (const CommitCase& c : kCommits) {
    // A new editor for each case keeps one case's pending fields out of the next.
    RecordEditor& editor = EditAll(Record());
    Commit(editor, c.column, c.text);
    EXPECT_EQ(FieldHex(editor.GetChanges(), c.column), c.change) << c.column << " \"" << c.text << "\"";
    EXPECT_EQ(FieldHex(editor.GetClears(), c.column), c.clear) << c.column << " \"" << c.text << "\"";
    Settle(editor);
    // Either set is enough to enable OK. The expected texts are compared, not their lengths, so
    // the empty clear of Name counts as pending. Wrapping them in std::string compares characters
    // instead of pointers.
    const bool pending = std::string(c.change) != "absent" || std::string(c.clear) != "absent";
    EXPECT_EQ(OKEnabled(editor), pending) << c.column << " \"" << c.text << "\"";
  }
}

// The text is read day first, so 1/3/2019 is the first of March and not the third of January.
TEST_F(RecordEditorTest, ADateTextCommitsTheFirstMinuteOfItsDay) {
  RecordEditor& editor = EditAll(Record());
  Commit(editor, "When", "1/3/2019");
  const Vantor::Array<unsigned char>* field = FindField(editor.GetChanges(), Vantor::Key32("When"));
  // These two checks stop the test, since the copy below reads four bytes through the pointer.
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->GetSize(), 4u);
  std::uint32_t minute = 0;
  // Copies the bytes out instead of casting the pointer, because a byte array promises no
  // alignment for a 32-bit read.
  std::memcpy(&minute, field->GetData(), 4);
  EXPECT_EQ(Testing::Narrow(ORV::TimestampToWString(minute)), "1 March 2019");
  EXPECT_EQ(ORV::TimestampToTime(minute), 0u) << "midnight";
}

TEST_F(RecordEditorTest, TypingTheOpeningValueBackDisablesOKAgain) {
  RecordEditor& editor = EditAll(Record());
  Settle(editor);
  // Nothing has been committed yet, so an untouched editor offers nothing to confirm.
  EXPECT_FALSE(OKEnabled(editor));
  Commit(editor, "Count", "6");
  Settle(editor);
  EXPECT_TRUE(OKEnabled(editor));
  Commit(editor, "Count", "5");
  Settle(editor);
  // Going back to the opening 5 removes the field from the changes; it does not store a 5. OK
  // follows from the set being empty.
  EXPECT_EQ(editor.GetChanges().GetSize(), 0u);
  EXPECT_FALSE(OKEnabled(editor));
  // A cleared field typed back ends its clear as well.
  Commit(editor, "Name", "");
  Commit(editor, "Name", "Kick");
  // Emptying Name put a clear there. Committing Kick again has to take that out without adding a
  // change, so both sets end empty.
  EXPECT_EQ(editor.GetClears().GetSize(), 0u);
  EXPECT_EQ(editor.GetChanges().GetSize(), 0u);
}

TEST_F(RecordEditorTest, BatchFieldsWhoseValuesDifferSayMultipleAndEmptyOnesSayNo) {
  Vantor::Data::Dynamic values;
  Vantor::Data::Dynamic mixed;
  // A field in mixed carries only its key and type with no bytes: its presence alone says that the
  // items differ. Name is in neither set, which makes it a field without a value.
  SetField(mixed, DataType::kEnum, Vantor::Key32("Category"), {}, true);
  SetField(mixed, DataType::kUInt32, Vantor::Key32("Count"), {}, true);
  RecordEditor& editor = EditBatch({"Count", "Name", "Category"}, values, mixed);
  GLX::TextEdit& category = EditOf(editor, "Category");
  // The placeholder is built from the plural of the column name, and the "some" state marks the
  // edit's content. The text proper stays empty, so the placeholder can't be committed as a value.
  EXPECT_EQ(Placeholder(category), "Multiple Categories");
  EXPECT_TRUE(category.GetContent().CheckState(Vantor::Key32("some")));
  EXPECT_EQ(Shown(category), "") << "the edit's own text stays empty";
  EXPECT_EQ(Placeholder(EditOf(editor, "Name")), "No Name");
  EXPECT_FALSE(EditOf(editor, "Name").GetContent().CheckState(Vantor::Key32("some")));

  // Clearing a field whose values differ stays pending.
  Commit(editor, "Category", "");
  // The edit was already empty, yet the commit counts, because the items behind it hold values to
  // remove. The clear is present with no bytes, unlike "absent".
  EXPECT_EQ(FieldHex(editor.GetClears(), "Category"), "");
  // Number fields drop "some" as soon as they are edited.
  GLX::TextEdit& count = EditOf(editor, "Count");
  EXPECT_TRUE(count.GetContent().CheckState(Vantor::Key32("some")));
  Commit(editor, "Count", "3");
  EXPECT_FALSE(count.GetContent().CheckState(Vantor::Key32("some")));
  // Once a number is committed, the wording for differing values goes along with the state.
  EXPECT_EQ(Placeholder(count), "No Count");
  EXPECT_EQ(Testing::Narrow(editor.GetForm().GetHeader().GetText().GetValue()), "Edit Selection (3 items)");
}

TEST(RecordEditorPlural, ThePluralOfAColumnName) {
  // A final y turns into ies, except in the one-letter name; names ending in s or sh take es; an
  // empty name stays empty.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"Category", "Categories"}, {L"Tag", "Tags"}, {L"Class", "Classes"},
      {L"Brush", "Brushes"},       {L"y", "y"},      {L"", ""},
      {L"Key", "Keies"},           {L"Ss", "Sses"},
  };
  for (const auto& [name, plural] : cases)
    EXPECT_EQ(Testing::Narrow(Detail::Plural(Vantor::WStringView(name))), plural) << plural;
}

// Characters before the first digit are skipped, so a5b gives 5, and a point ends the number, so
// 1.9 gives 1. A minus after a digit is passed over: 1-2 gives 12. A leading minus negates in
// two's complement, which makes -1 all ones. Numbers too long for 64 bits stop at the limit, all
// ones for positive text and the lowest signed value, 1 << 63, for negative.
TEST(RecordEditorNumbers, SixtyFourBitTextReadsAsToIntReadsThirtyTwo) {
  const std::pair<const wchar_t*, std::uint64_t> cases[] = {
      {L"5000000000", 5000000000ull},
      {L"-1", ~0ull},
      {L"1.9", 1},
      {L"a5b", 5},
      {L"", 0},
      {L"-", 0},
      {L"18446744073709551615", ~0ull},
      {L"99999999999999999999999", ~0ull},
      {L"-99999999999999999999999", 1ull << 63},
      {L"1-2", 12},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Detail::ToUInt64(Vantor::WStringView(text)), value) << value;
}

/// The tag buttons of the Genre field by text: 0 off, 1 "some", 2 selected.
std::vector<std::pair<std::string, int>> TagMarks(RecordEditor::Tags& tags) {
  // Walks from the oldest child to the newest, so the marks come out in the order in which the
  // buttons were added to the box.
  std::vector<std::pair<std::string, int>> marks;
  for (GLX::Core::Object* child = tags.GetTagBox().GetLast(); child; child = child->GetPrevious()) {
    // The add button shares the box with the tags but stands for none of them.
    if (child == &tags.GetAddButton()) continue;
    auto& button = static_cast<GLX::Object&>(*child);
    // Selected is tested first, so a button with both states counts as 2.
    const int mark = button.CheckState(GLX::kSelected) ? 2 : button.CheckState(Vantor::Key32("some")) ? 1 : 0;
    marks.emplace_back(Testing::Narrow(GLX::GetText(button, Vantor::Key32())), mark);
  }
  return marks;
}

GLX::Object& TagButton(RecordEditor::Tags& tags, const std::string& text) {
  for (GLX::Core::Object* child = tags.GetTagBox().GetLast(); child; child = child->GetPrevious())
    if (Testing::Narrow(GLX::GetText(static_cast<GLX::Object&>(*child), Vantor::Key32())) == text)
      return static_cast<GLX::Object&>(*child);
  // A reference has to be returned even when nothing matches. The failure is recorded and the add
  // button stands in, so the test runs on without a null to dereference.
  ADD_FAILURE() << "no tag " << text;
  return tags.GetAddButton();
}

using Marks = std::vector<std::pair<std::string, int>>;

TEST_F(RecordEditorTest, ATagSomeItemsCarryIsAddedForAllByOnePressAndRemovedFromAllByTheNext) {
  Vantor::Data::Dynamic values;
  Testing::SetTags(values, "Genre", {"Techno"});
  Vantor::Data::Dynamic mixed;
  Testing::SetTags(mixed, "Genre", {"House"});
  RecordEditor& editor = EditBatch({"Genre"}, values, mixed);
  auto& tags = static_cast<RecordEditor::Tags&>(*FieldOf(editor, "Genre"));
  Settle(editor);
  // Techno is shared by all items and shows selected, House is carried by some and shows "some".
  // Ambient is in neither set and still gets a button, switched off.
  EXPECT_EQ(TagMarks(tags), (Marks{{"Ambient", 0}, {"House", 1}, {"Techno", 2}}));
  GLX::Core::Object* newest = tags.GetTagBox().GetLast();
  while (newest->GetPrevious()) newest = newest->GetPrevious();
  EXPECT_EQ(newest, &tags.GetAddButton()) << "the add button goes last";

  Press(TagButton(tags, "House"));
  Settle(editor);
  // The change lists only the tag to add, not the field's whole tag list, so Techno does not
  // appear.
  EXPECT_EQ(TagList(editor.GetChanges(), "Genre"), std::vector<std::string>{"House"});
  EXPECT_EQ(FieldHex(editor.GetClears(), "Genre"), "absent");
  EXPECT_EQ(TagMarks(tags), (Marks{{"Ambient", 0}, {"House", 2}, {"Techno", 2}}));
  EXPECT_TRUE(OKEnabled(editor));

  Press(TagButton(tags, "House"));
  Settle(editor);
  EXPECT_EQ(FieldHex(editor.GetChanges(), "Genre"), "absent");
  // The second press moves House from the changes to the clears. It does not return to "some":
  // after the first press the button only goes between on and off.
  EXPECT_EQ(TagList(editor.GetClears(), "Genre"), std::vector<std::string>{"House"});
  EXPECT_EQ(TagMarks(tags), (Marks{{"Ambient", 0}, {"House", 0}, {"Techno", 2}}));

  // A label nobody carries is simply added, and a second press drops it again.
  Press(TagButton(tags, "Ambient"));
  Settle(editor);
  EXPECT_EQ(TagList(editor.GetChanges(), "Genre"), std::vector<std::string>{"Ambient"});
  Press(TagButton(tags, "Ambient"));
  Settle(editor);
  EXPECT_EQ(FieldHex(editor.GetChanges(), "Genre"), "absent");
  // Switching Ambient on and off leaves no trace of it, and the clear of House from before is
  // still pending.
  EXPECT_EQ(TagList(editor.GetClears(), "Genre"), std::vector<std::string>{"House"});
}

TEST_F(RecordEditorTest, ATagAddedByNameAfterBeingSwitchedOffStaysOff) {
  RecordEditor& editor = EditAll(Record());
  auto& tags = static_cast<RecordEditor::Tags&>(*FieldOf(editor, "Genre"));
  Settle(editor);
  Press(TagButton(tags, "Techno"));
  tags.OnAddTag(L"Techno");
  Settle(editor);
  // Adding by name puts Techno in the changes without ending its clear, so both sets name it, and
  // the button goes by the clear.
  EXPECT_EQ(TagList(editor.GetChanges(), "Genre"), std::vector<std::string>{"Techno"});
  EXPECT_EQ(TagList(editor.GetClears(), "Genre"), std::vector<std::string>{"Techno"});
  EXPECT_EQ(TagMarks(tags), (Marks{{"Ambient", 0}, {"Techno", 0}}));
  // A new name shows selected; an empty one is a tag too.
  tags.OnAddTag(L"Dub");
  tags.OnAddTag(L"");
  Settle(editor);
  // The changes keep the order of adding, whereas the buttons below are sorted by text, which puts
  // the empty tag first.
  EXPECT_EQ(TagList(editor.GetChanges(), "Genre"), (std::vector<std::string>{"Techno", "Dub", ""}));
  EXPECT_EQ(TagMarks(tags), (Marks{{"", 2}, {"Ambient", 0}, {"Dub", 2}, {"Techno", 0}}));
}

TEST_F(RecordEditorTest, TheEnumOffersItsLabelsAndMarksTheOpeningValue) {
  Vantor::Data::Dynamic record = Record();
  Testing::SetText(record, "Category", "Keys");
  RecordEditor& editor = EditAll(record);
  auto& field = static_cast<RecordEditor::Enum&>(*FieldOf(editor, "Category"));
  std::vector<std::pair<std::string, int>> choices;
  // The key is built from pointer and length, so it does not depend on a terminating zero. A value
  // of 2 marks the opening choice and 0 the others, which lets Marks serve here too.
  for (const auto& choice : field.GetChoices())
    choices.emplace_back(std::string(choice.key.GetData(), choice.key.GetSize()), choice.value);
  EXPECT_EQ(choices, (Marks{{"Bass", 0}, {"Drums", 0}, {"Keys", 2}}));
  EXPECT_EQ(Shown(field.GetEdit()), "Keys");
  field.Set(L"Bass");
  EXPECT_EQ(Shown(field.GetEdit()), "Bass");
  // The four bytes are the letters of Bass: the label's text is stored, not its place in the list.
  EXPECT_EQ(FieldHex(editor.GetChanges(), "Category"), "42617373");
  field.Set(L"Keys");
  EXPECT_EQ(FieldHex(editor.GetChanges(), "Category"), "absent") << "chosen back";
}

}  // namespace
}  // namespace Quarry

/*
 * Checks how a database view turns the ids of selected records into a metadata form and writes the
 * form's result back. The fixture fills a schema database with three rows and puts a view over it
 * into a window. The tests call the static steps themselves, CollectMetaData first and
 * ShowEditForm with its two outputs next, or select rows and let EditSelection do the work. An
 * open form is found by walking the window's foreground, and writes are read from the call log of
 * the test database.
 */
#include "services/quarry/tests/RecordEditorTesting.h"

#include "framework/gui/widgets/Window.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Query.h"
#include "shell/DialogTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The selection's metadata form: the values the selected records share, the
// form chosen by access and count, and the write-back of its result.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
using Testing::FieldHex;
using Testing::TagList;

class EditSelectionTest : public Testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The rows overlap unevenly on purpose: tag b is in all three, 11 and 12 agree on Count and
    // Category, and 12 has an empty Name.
    AddRow(11, 5, "Drums", {"a", "b"}, "Kick");
    AddRow(12, 5, "Drums", {"b"}, "");
    AddRow(13, 6, "Bass", {"b", "c"}, "Snare");
    mView = DatabaseView::Create(*database).Get();
    mWindow = new (Vantor::Heap{}) GLX::Window();
    mWindow->SetContent(*mView);
  }
  void TearDown() override {
    // Takes the view out of the window first, then drops both references before the base fixture's
    // own teardown runs.
    mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mWindow = nullptr;
    mView = nullptr;
    EditorTest::TearDown();
  }

  // Encodes a metadata record into a new row. The uid is written to its column separately, because
  // the record does not carry it.
  void AddRow(std::uint32_t uid, std::uint32_t count, const std::string& category, const std::vector<std::string>& tags,
              const std::string& name) {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), count, false);
    Testing::SetText(record, "Category", category);
    Testing::SetText(record, "Name", name);
    Testing::SetTags(record, "Genre", tags);
    ORV::Database::Table& table = database->GetTable();
    ORV::Database::Table::RecordType row = table.AddRecord();
    MetaDataToRecord(record, row);
    row.Write(*Database::GetColumnByID(table, kUniqueIDColumn), &uid);
  }

  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  Testing::SchemaDatabase& Store() { return static_cast<Testing::SchemaDatabase&>(*database); }
  // Returns the first RecordEditor that is a direct child of a foreground overlay, or null when
  // there is none. An editor nested deeper would not be found.
  RecordEditor* Form() {
    for (GLX::Core::Object* overlay = mWindow->GetForeground().GetFirst(); overlay; overlay = overlay->GetNext())
      for (GLX::Core::Object* child = overlay->GetFirst(); child; child = child->GetNext())
        if (child->IsA<RecordEditor>()) return static_cast<RecordEditor*>(child);
    return nullptr;
  }

  Vantor::Reference<DatabaseView, false> mView;
  Vantor::Reference<GLX::Window, false> mWindow;
};

TEST_F(EditSelectionTest, TheSharedValuesAreCommonAndTheRestPartial) {
  Vantor::Data::Dynamic common;
  Vantor::Data::Dynamic partial;
  DatabaseViewImpl::CollectMetaData(*database, {11, 12, 13}, common, partial);
  EXPECT_EQ(TagList(common, "Genre"), std::vector<std::string>{"b"});
  EXPECT_EQ(TagList(partial, "Genre"), (std::vector<std::string>{"a", "c"})) << "in text order";
  EXPECT_EQ(FieldHex(common, "Count"), "absent") << "one record differs";
  // Count is 5, 5 and 6, so partial holds four zero bytes for it instead of one of the values. A
  // differing text is held as an empty one.
  EXPECT_EQ(FieldHex(partial, "Count"), "00000000");
  EXPECT_EQ(FieldHex(common, "Category"), "absent");
  EXPECT_EQ(FieldHex(partial, "Category"), "");
  EXPECT_EQ(FieldHex(common, "Name"), "absent") << "empty in one record";

  // Both outputs still hold the fields of the first call. Category, partial before and absent from
  // it now, shows that a call replaces the old contents.
  DatabaseViewImpl::CollectMetaData(*database, {11, 12}, common, partial);
  EXPECT_EQ(FieldHex(common, "Count"), "05000000");
  EXPECT_EQ(FieldHex(common, "Category"), "4472756d73") << "Drums in both";
  EXPECT_EQ(FieldHex(partial, "Category"), "absent");
  EXPECT_EQ(FieldHex(common, "Name"), "absent") << "a text empty in one record is never common";
  EXPECT_EQ(FieldHex(partial, "Name"), "");
}

TEST_F(EditSelectionTest, AManagerGetsTheBatchEditorWhoseResultIsWrittenToEachChangedRecord) {
  Vantor::Data::Dynamic common;
  Vantor::Data::Dynamic partial;
  // 99 has no row. It still counts towards the three items of the title, but gets no update.
  const Vantor::Array<std::uint32_t> uids{11, 12, 99};
  DatabaseViewImpl::CollectMetaData(*database, uids, common, partial);
  DatabaseViewImpl::ShowEditForm(Impl(), uids, true, common, partial);
  RecordEditor* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Testing::Narrow(form->GetForm().GetHeader().GetText().GetValue()), "Edit Selection (3 items)");
  Commit(*form, "Count", "7");
  PressReturn(form->GetFieldList());
  EXPECT_EQ(Store().calls, (std::vector<std::string>{"update 11", "update 12"})) << "99 is not in the table";
}

TEST_F(EditSelectionTest, OneRecordGetsTheSingleEditorAndWithoutTheRightTheViewers) {
  Vantor::Data::Dynamic common;
  Vantor::Data::Dynamic partial;
  DatabaseViewImpl::CollectMetaData(*database, {13}, common, partial);
  DatabaseViewImpl::ShowEditForm(Impl(), {13}, true, common, partial);
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Form()->GetMode(), RecordEditor::kEditItem);
  EXPECT_EQ(Shown(EditOf(*Form(), "Name")), "Snare");
  Commit(*Form(), "Name", "Clap");
  PressReturn(Form()->GetFieldList());
  EXPECT_EQ(Store().calls, std::vector<std::string>{"update 13"});

  // Form returns the first editor it meets, so the modes below are those of the new forms only if
  // the earlier ones no longer come before them.
  DatabaseViewImpl::ShowEditForm(Impl(), {13}, false, common, partial);
  EXPECT_EQ(Form()->GetMode(), RecordEditor::kViewItem);
  DatabaseViewImpl::ShowEditForm(Impl(), {11, 13}, false, common, partial);
  EXPECT_EQ(Form()->GetMode(), RecordEditor::kViewSelection);
}

TEST_F(EditSelectionTest, EditingTheSelectionOpensTheFormOfItsRecords) {
  // Runs the query before anything is selected. The two Retrieve calls then mark entries 0 and 2,
  // which the title counts as two items.
  Impl().GetQuery().GetResults();
  Impl().GetResultsPane().GetSelection().Retrieve(0u);
  Impl().GetResultsPane().GetSelection().Retrieve(2u);
  DatabaseViewImpl::EditSelection(Impl());
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Form()->GetMode(), RecordEditor::kEditSelection);
  EXPECT_EQ(Testing::Narrow(Form()->GetForm().GetHeader().GetText().GetValue()), "Edit Selection (2 items)");
  EXPECT_NE(Vantor::Data::Detail::Setter<GLX::Zone>::Get(*mView, Vantor::Key32()), nullptr) << "watched";
}

}  // namespace
}  // namespace Quarry

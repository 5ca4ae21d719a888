/*
 * Opens the form through the view's ShowAddRecordForm and looks for it on the foreground of the
 * window that holds the view. The tests then read the calls recorded by the test database, to see
 * whether a submit reached it and that a refused form left it alone.
 */
#include "services/quarry/tests/RecordEditorTesting.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/Window.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "shell/DialogTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The database view's add-record form: the record editor over the view's
// window, whose submit adds the record to the database.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;

class AddRecordFormTest : public Testing::EditorTest {
 protected:
  void SetUp() override {
    // The base goes first because the view is made from its database.
    EditorTest::SetUp();
    mView = DatabaseView::Create(*database).Get();
    mWindow = new (Vantor::Heap{}) GLX::Window();
    mWindow->SetContent(*mView);
  }
  void TearDown() override {
    // Set-up is undone in reverse: the null object replaces the view as content, window and view
    // are let go, and the base is torn down last.
    mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mWindow = nullptr;
    mView = nullptr;
    EditorTest::TearDown();
  }

  /// The record editor on the window's foreground, or null.
  RecordEditor* Form() {
    GLX::Object& foreground = mWindow->GetForeground();
    for (GLX::Core::Object* overlay = foreground.GetFirst(); overlay; overlay = overlay->GetNext()) {
      // Overlays with another id are passed over, and IsA guards the cast of the child below.
      if (static_cast<GLX::Object&>(*overlay).GetID() != ORV::kOverlayID) continue;
      for (GLX::Core::Object* child = overlay->GetFirst(); child; child = child->GetNext())
        if (child->IsA<RecordEditor>()) return static_cast<RecordEditor*>(child);
    }
    return nullptr;
  }
  // The cast holds only while the fixture's database is a SchemaDatabase.
  Testing::SchemaDatabase& Store() { return static_cast<Testing::SchemaDatabase&>(*database); }

  Vantor::Reference<DatabaseView, false> mView;
  Vantor::Reference<GLX::Window, false> mWindow;
};

TEST_F(AddRecordFormTest, TheFormShowsEveryColumnFilledFromTheInitialRecordAndAddsWhatIsSubmitted) {
  Vantor::Data::Dynamic initial;
  Testing::SetText(initial, "Name", "Kick");
  mView->ShowAddRecordForm(initial);
  RecordEditor* form = Form();
  ASSERT_NE(form, nullptr);
  // The form has the mode and the title of editing, although submitting it adds a record.
  EXPECT_EQ(form->GetMode(), RecordEditor::kEditItem);
  EXPECT_EQ(Testing::Narrow(form->GetForm().GetHeader().GetText().GetValue()), "Edit Item");
  EXPECT_EQ(Shown(EditOf(*form, "Name")), "Kick");
  // The initial record has no Genre, yet the column gets its field.
  EXPECT_NE(FieldOf(*form, "Genre"), nullptr);
  Commit(*form, "Count", "9");
  // Return in the field list submits the form, which must add the record once and close.
  PressReturn(form->GetFieldList());
  EXPECT_EQ(Store().calls, std::vector<std::string>{"add 1"}) << "one chunk: the metadata";
  EXPECT_EQ(Form(), nullptr) << "closed";
}

TEST_F(AddRecordFormTest, WithoutTheRightToChangeAnyRecordNoFormOpens) {
  Store().levels = 3;
  mView->ShowAddRecordForm(Vantor::Data::Dynamic());
  EXPECT_EQ(Form(), nullptr);
  EXPECT_TRUE(Store().calls.empty());
}

}  // namespace
}  // namespace Quarry

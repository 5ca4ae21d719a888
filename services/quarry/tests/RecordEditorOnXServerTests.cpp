#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/RecordEditorTesting.h"

#include "framework/core/WeakReference.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/MetaDataEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A batch editor over the foreground of a window of the X11 layer on a
// virtual X server of the test's own: xdotool types into its fields, moves
// on with Tab and submits with Return.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;

class RecordEditorOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(Testing::kEditorSchema);
    mBackground = new (Vantor::Heap{}) GLX::Object();
    Show(*mBackground);
  }
  void TearDown() override {
    if (mBackground.Get()) {
      DiscardMetaDataEditor(mWindow->GetForeground());
      mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    }
    mEditor = nullptr;
    mBackground = nullptr;
    mDatabase = nullptr;
    GuiWindowTest::TearDown();
  }

  /// The record editor open over the window's foreground, or null.
  RecordEditor* OpenEditor() {
    for (GLX::Core::Object* overlay = mWindow->GetForeground().GetFirst(); overlay; overlay = overlay->GetNext())
      for (GLX::Core::Object* child = overlay->GetFirst(); child; child = child->GetNext())
        if (child->IsA<RecordEditor>()) return static_cast<RecordEditor*>(child);
    return nullptr;
  }

  bool Showing(GLX::TextEdit& edit, const std::string& text) {
    return Testing::Narrow(GLX::GetText(edit.GetContent(), Vantor::Key32())) == text;
  }

  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<GLX::Object, false> mBackground;
  Vantor::Reference<RecordEditor, false> mEditor;
};

TEST_F(RecordEditorOnXServerTest, TypingTabAndReturnSubmitTheBatchOnce) {
  Vantor::Data::Dynamic values;
  Testing::SetTags(values, "Genre", {"Techno"});
  Vantor::Data::Dynamic mixed;
  SetField(mixed, DataType::kEnum, Vantor::Key32("Category"), {}, true);
  const std::vector<Vantor::Key32> columns{Vantor::Key32("Count"), Vantor::Key32("Category"), Vantor::Key32("Genre")};
  int calls = 0;
  std::string count, category, cleared;
  mEditor =
      &ShowMetaDataBatchEditor(mWindow->GetForeground(), *Vantor::Detail::NullInstance<GLX::Style>::instance,
                               *mDatabase, {columns.data(), static_cast<unsigned int>(columns.size())}, 3, values,
                               mixed, [&](const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears) {
                                 ++calls;
                                 count = Testing::FieldHex(const_cast<Vantor::Data::Dynamic&>(changes), "Count");
                                 category = Testing::FieldHex(const_cast<Vantor::Data::Dynamic&>(changes), "Category");
                                 cleared = std::to_string(clears.GetSize());
                               });
  EXPECT_EQ(Testing::Narrow(mEditor->GetForm().GetHeader().GetText().GetValue()), "Edit Selection (3 items)");
  GLX::TextEdit& countEdit = Testing::EditorTest::EditOf(*mEditor, "Count");
  GLX::TextEdit& categoryEdit = Testing::EditorTest::EditOf(*mEditor, "Category");
  countEdit.Focus();
  ASSERT_TRUE(XDoTool({"type", "42"}));
  ASSERT_TRUE(RunUntil([&] { return Showing(countEdit, "42"); }));
  // Tab leaves the field, which commits it, for the next one.
  ASSERT_TRUE(Key("Tab", [&] { return &GLX::Core::desktop->GetFocus() == &categoryEdit.GetContent(); }));
  EXPECT_EQ(Testing::FieldHex(mEditor->GetChanges(), "Count"), "2a000000");
  ASSERT_TRUE(XDoTool({"type", "Bass"}));
  ASSERT_TRUE(RunUntil([&] { return Showing(categoryEdit, "Bass"); }));
  // The first Return ends the edit, the second submits.
  ASSERT_TRUE(Key("Return", [&] { return Testing::FieldHex(mEditor->GetChanges(), "Category") == "42617373"; }));
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(Key("Return", [&] { return calls == 1; }));
  EXPECT_EQ(count, "2a000000");
  EXPECT_EQ(category, "42617373");
  EXPECT_EQ(cleared, "0");
  EXPECT_TRUE(RunUntil([&] { return !mEditor->HasWindow(); })) << "the form closed";
  ASSERT_TRUE(XDoTool({"key", "Return"}));
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(calls, 1) << "submitted once";
}

// A form over the window's foreground ends when another opens there: its overlay plays its exit and goes
// in a later frame. The new form takes the focus, which closes any menu open then; but a menu opened on
// the leaving form during its exit (as the view sweep of the application's tests does) stayed on the
// foreground after the form went, holding the enumeration field, and choosing an entry wrote into the
// ended form through the field's pointer to it.
TEST_F(RecordEditorOnXServerTest, AnEnumMenuOpenedOnALeavingFormGoesWithItAndAChoiceReachesNothing) {
  mDatabase->levels = ~0u;
  const Vantor::Reference<DatabaseView> view = DatabaseView::Create(*mDatabase);
  Show(*view);
  auto& pane = static_cast<DatabaseViewImpl&>(*view);
  pane.ShowAddRecordForm(Vantor::Data::Dynamic());
  ASSERT_NE(OpenEditor(), nullptr);
  const Vantor::Detail::WeakReference<GLX::Core::Object> leaving(OpenEditor());
  auto* field = static_cast<RecordEditor::Enum*>(Testing::EditorTest::FieldOf(*OpenEditor(), "Category"));
  ASSERT_NE(field, nullptr);
  const Vantor::Detail::WeakReference<GLX::Core::Object> popup(&field->GetPopup());
  pane.ShowAddRecordForm(Vantor::Data::Dynamic());
  ASSERT_FALSE(GLX::Core::IsNull(*leaving)) << "the first form plays its exit";

  Testing::EditorTest::PressReturn(field->GetPopup());
  auto* menu = Vantor::Data::Detail::Setter<GLX::Object>::Get(field->GetPopup(), GLX::Property::kMenu);
  ASSERT_TRUE(menu && menu->IsA<GLX::Menu>()) << "Return opens the field's menu";
  const Vantor::Detail::WeakReference<GLX::Core::Object> opened(menu);
  // The oldest entry, the first label in text order: "Bass".
  const Vantor::Reference<GLX::Object> entry(
      static_cast<GLX::Object*>(static_cast<GLX::Menu&>(*menu).GetContent().GetLast()));
  ASSERT_TRUE(entry.Get());
  ASSERT_TRUE(RunUntil([&] { return GLX::Core::IsNull(*leaving); })) << "the first form ends after its exit";
  EXPECT_TRUE(GLX::Core::IsNull(*popup)) << "its field goes with it";
  EXPECT_TRUE(GLX::Core::IsNull(*opened) || !static_cast<GLX::Menu&>(*opened).IsOpen())
      << "the menu closes with its field";
  // The press a user's click on the entry gives, had it stayed on screen: under the sanitizers the read of
  // the ended form fails the test.
  Testing::EditorTest::Press(*entry);
}

}  // namespace
}  // namespace Quarry

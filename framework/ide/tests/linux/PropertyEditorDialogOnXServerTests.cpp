#include <gtest/gtest.h>

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/ide/PropertyEditorDialog.h"
#include "framework/ide/tests/PackedBackEnd.h"

#include <functional>
#include <string>
#include <vector>

// The field dialog in a window of the X11 layer: xdotool selects a row and
// presses Return (the list's activation), types into the value field, leaves
// it with Tab, presses OK, and closes a second dialog with a press outside.

namespace Vantor::IDE::Detail {
namespace {

using Testing::PackedBackEnd;
using Testing::PackedNode;
using Dialog = PropertyEditorImpl::Dialog;
using Interface = PropertyEditor::Interface;

class DialogWindowTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    root = PackedNode::Make("root");
    b = &root->Add(PackedNode::Make("b"));
    b->attributes.push_back({Interface::kUInt8, "n", std::string(1, '\1')});
    editor = &static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true));
    editor->SetSplitSize(editor->GetAttributePane(), 100);
    editor->SetData(backEnd, *root);
    Show(*editor);
    editor->SetFocus(*b);
    ASSERT_TRUE(RunUntil([&] { return Row(1) && Row(1)->GetSize().height > 0; }));
  }
  void TearDown() override {
    editor = nullptr;
    root = nullptr;
    GuiWindowTest::TearDown();
  }

  GLX::Object* Row(unsigned int index) { return editor->GetAttributeList().GetItem(index); }
  /// The dialog shown, or null (one leaving is not shown).
  Dialog* Shown() {
    Dialog* found = nullptr;
    std::function<void(GLX::Core::Object&)> visit = [&](GLX::Core::Object& object) {
      for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) {
        if (child->IsA<Dialog>() && !GLX::HasExited(static_cast<GLX::Object&>(child->GetParent())))
          found = static_cast<Dialog*>(child);
        visit(*child);
      }
    };
    visit(static_cast<GLX::Core::Object&>(*editor));
    return found;
  }
  static std::wstring Shows(Dialog::Field& field) {
    const WString& text = GLX::GetText(field.GetTextEdit().GetContent(), Key32());
    return std::wstring(text.begin(), text.end());
  }
  bool Click(GLX::Object& object) {
    const GLX::Rect box = GLX::GetAbsRect(object);
    return ClickOn(object, static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height / 2));
  }

  PackedBackEnd backEnd;
  Reference<PackedNode> root;
  PackedNode* b = nullptr;
  Reference<PropertyEditorImpl, false> editor;
};

TEST_F(DialogWindowTest, AnEditedValueShowsConvertedAndOKStoresItInOneStep) {
  // The row takes no mouse itself: its key label is pressed.
  auto& row = static_cast<PropertyEditorImpl::Attribute&>(*Row(1));
  ASSERT_TRUE(Click(row.GetKeyLabel()));
  ASSERT_TRUE(RunUntil([&] { return row.CheckState(GLX::kSelected); }));
  ASSERT_TRUE(Key("Return", [&] { return Shown() != nullptr; }));
  Dialog& dialog = *Shown();
  EXPECT_EQ(std::wstring(GLX::GetText(dialog, Key32()).GetData()), L"Edit Property");
  Dialog::Field& value = *dialog.GetFields()[1];
  ASSERT_TRUE(RunUntil([&] { return value.GetTextEdit().GetContent().GetEnableBits() & GLX::Core::Object::kEnableFocus; }))
      << "the value field has the focus";
  ASSERT_TRUE(XDoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XDoTool({"type", "300"}));
  ASSERT_TRUE(Key("Tab", [&] { return Shows(value) == L"44"; })) << "the edit ends when the focus leaves";
  backEnd.log.clear();
  ASSERT_TRUE(Click(dialog.GetOK()));
  ASSERT_TRUE(RunUntil([&] { return Shown() == nullptr; }));
  EXPECT_EQ(backEnd.log, (std::vector<std::string>{"RemoveAttribute n", "SetAttribute n"}));
  ASSERT_EQ(b->attributes.size(), 2u);
  EXPECT_EQ(b->attributes[1].value, std::string(1, '\x2c'));
  EXPECT_EQ(editor->GetNumItem(), 1u);
}

TEST_F(DialogWindowTest, APressOutsideClosesTheDialogWithoutCompleting) {
  ASSERT_TRUE(Click(editor->GetButton(4)));
  ASSERT_TRUE(RunUntil([&] { return Shown() != nullptr; }));
  Dialog& dialog = *Shown();
  auto& overlay = static_cast<GLX::Object&>(dialog.GetParent());
  ASSERT_TRUE(RunUntil([&] { return dialog.GetSize().height > 0; }));
  const GLX::Rect box = GLX::GetAbsRect(dialog);
  ASSERT_GT(box.y, 4) << "room above the dialog, " << box.height << " high";
  ASSERT_TRUE(ClickOn(overlay, 150, 2));
  ASSERT_TRUE(RunUntil([&] { return Shown() == nullptr; }));
  EXPECT_EQ(editor->GetNumItem(), 0u);
  EXPECT_EQ(b->attributes.size(), 2u);
}

}  // namespace
}  // namespace Vantor::IDE::Detail

#include <gtest/gtest.h>

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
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
  /// The newest object below from whose main text is text, or null.
  static GLX::Object* FindText(GLX::Core::Object& from, const wchar_t* text) {
    for (GLX::Core::Object* child = from.GetFirst(); child; child = child->GetNext()) {
      if (GLX::HasExited(static_cast<GLX::Object&>(*child))) continue;
      auto& object = static_cast<GLX::Object&>(*child);
      if (std::wstring(GLX::GetText(object, Key32()).GetData()) == text) return &object;
      if (GLX::Object* found = FindText(*child, text)) return found;
    }
    return nullptr;
  }
  /// The newest open menu's item showing text, or null.
  GLX::Object* MenuItem(const wchar_t* text) {
    std::function<GLX::Object*(GLX::Core::Object&)> menu = [&](GLX::Core::Object& from) -> GLX::Object* {
      for (GLX::Core::Object* child = from.GetFirst(); child; child = child->GetNext()) {
        if (GLX::HasExited(static_cast<GLX::Object&>(*child))) continue;
        if (child->IsA<GLX::Menu>()) return static_cast<GLX::Object*>(child);
        if (GLX::Object* found = menu(*child)) return found;
      }
      return nullptr;
    };
    GLX::Object* open = menu(mWindow->GetForeground().GetParent());
    return open ? FindText(*open, text) : nullptr;
  }
  /// Opens the dialog of a click on the attribute bar's "Add"; its key field gets the focus.
  Dialog& OpenAddProperty() {
    EXPECT_TRUE(Click(editor->GetButton(4)));
    EXPECT_TRUE(RunUntil([&] { return Shown() != nullptr; }));
    Dialog& dialog = *Shown();
    EXPECT_TRUE(RunUntil([&] {
      return dialog.GetFields()[0]->GetTextEdit().GetContent().GetEnableBits() & GLX::Core::Object::kEnableFocus;
    }));
    return dialog;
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

TEST_F(DialogWindowTest, F5CompletesAndStaysThenOKCompletesAgain) {
  Dialog& dialog = OpenAddProperty();
  ASSERT_TRUE(XDoTool({"type", "k"}));
  ASSERT_TRUE(Key("F5", [&] { return editor->GetNumItem() == 1; }));
  EXPECT_EQ(b->attributes.size(), 3u);
  EXPECT_EQ(Shown(), &dialog) << "F5 leaves the dialog open";
  ASSERT_TRUE(Click(dialog.GetOK()));
  ASSERT_TRUE(RunUntil([&] { return Shown() == nullptr; }));
  EXPECT_EQ(editor->GetNumItem(), 2u) << "the completion ran twice";
}

TEST_F(DialogWindowTest, CancelAndEscapeCloseWithoutCompleting) {
  Dialog& first = OpenAddProperty();
  ASSERT_TRUE(XDoTool({"type", "k"}));
  ASSERT_TRUE(Click(first.GetCancel()));
  ASSERT_TRUE(RunUntil([&] { return Shown() == nullptr; }));
  // Escape from the single-line key field, which takes its edit back and leaves the key to the overlay;
  // it used to keep the key, so only the multi-line value field closed the dialog.
  OpenAddProperty();
  ASSERT_TRUE(XDoTool({"type", "k"}));
  ASSERT_TRUE(Key("Escape", [&] { return Shown() == nullptr; }));
  // Then from the value field, of a dialog opened with "+" once the list has the focus back (a click on
  // "Add" this soon after the last one would be a double click).
  ASSERT_TRUE(RunUntil([&] { return &GLX::Core::desktop->GetFocus() == &editor->GetAttributeList(); }));
  ASSERT_TRUE(Key("plus", [&] { return Shown() != nullptr; }));
  Dialog& third = *Shown();
  ASSERT_TRUE(RunUntil([&] {
    return third.GetFields()[0]->GetTextEdit().GetContent().GetEnableBits() & GLX::Core::Object::kEnableFocus;
  }));
  ASSERT_TRUE(XDoTool({"type", "k"}));
  ASSERT_TRUE(Key("Tab", [&] {
    return third.GetFields()[1]->GetTextEdit().GetContent().GetEnableBits() & GLX::Core::Object::kEnableFocus;
  }));
  ASSERT_TRUE(Key("Escape", [&] { return Shown() == nullptr; }));
  EXPECT_EQ(editor->GetNumItem(), 0u);
  EXPECT_EQ(b->attributes.size(), 2u);
}

TEST_F(DialogWindowTest, AChosenTypeConvertsTheTextAndWithShiftKeepsTheBytes) {
  b->attributes.push_back({Interface::kBinary, "raw", std::string("\x00\x00\x80\x3f", 4)});
  editor->Update();
  ASSERT_TRUE(RunUntil([&] { return Row(2) != nullptr; }));
  editor->EditProperty(2);
  ASSERT_TRUE(RunUntil([&] { return Shown() != nullptr; }));
  Dialog::Field& value = *Shown()->GetFields()[1];
  ASSERT_TRUE(RunUntil([&] { return Shows(value) == L"0000803f" && value.GetChooser().GetSize().width > 0; }));
  // With Shift the bytes stay and read as a float.
  ASSERT_TRUE(Click(value.GetChooser()));
  GLX::Object* item = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (item = MenuItem(L"Float32")) != nullptr && item->GetSize().width > 0; }));
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  ASSERT_TRUE(Click(*item));
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  ASSERT_TRUE(RunUntil([&] { return Shows(value) == L"1.00"; }));
  EXPECT_EQ(value.GetType(), Interface::kFloat32);
  EXPECT_EQ(std::string(value.GetValue().begin(), value.GetValue().end()), std::string("\x00\x00\x80\x3f", 4));
  // Without it the text is converted: "1.00" as UInt8 is 1.
  ASSERT_TRUE(Click(value.GetChooser()));
  ASSERT_TRUE(RunUntil([&] { return (item = MenuItem(L"UInt8")) != nullptr && item->GetSize().width > 0; }));
  ASSERT_TRUE(Click(*item));
  ASSERT_TRUE(RunUntil([&] { return Shows(value) == L"1"; }));
  EXPECT_EQ(std::string(value.GetValue().begin(), value.GetValue().end()), std::string(1, '\1'));
}

}  // namespace
}  // namespace Vantor::IDE::Detail

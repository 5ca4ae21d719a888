#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/ide/PropertyEditorDialog.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/tests/IDEPictureTest.h"
#include "framework/ide/tests/MemoryBackEnd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

// The editor drawn by the OpenGL renderer under Xvfb and read back: a tree
// of three levels with the focus on the deepest node and its rows below.
// The reference comes from the IDE's sheet: each band of the editor shows
// its style's fill where nothing is drawn over it, the focused header its
// selection fill, and every label some ink.
//
//   root
//   └ a  "Group" (open)          row  0
//     └ a1 "Group" (open)             1
//       └ a1x "Item" (focus)          2

namespace Vantor::IDE::Detail {
namespace {

using System::Common::Testing::Picture;
using Testing::MemoryBackEnd;
using Testing::MemoryNode;
using Interface = PropertyEditor::Interface;
using Grey = std::array<int, 3>;

constexpr int kWidth = 300;
constexpr int kHeight = 240;
/// Blends may round a level either way on llvmpipe.
constexpr int kTolerance = 2;
// The sheet's fills.
constexpr Grey kEditor{30, 30, 30};
constexpr Grey kBar{38, 38, 38};
constexpr Grey kButton{56, 56, 56};
constexpr Grey kSelected{50, 90, 150};
constexpr Grey kValues{26, 26, 26};
constexpr float kRow = 18;

::testing::AssertionResult Near(const Grey& drawn, const Grey& expected) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(drawn[c] - expected[c]) > kTolerance)
      return ::testing::AssertionFailure() << "drawn " << drawn[0] << "," << drawn[1] << "," << drawn[2] << " for "
                                           << expected[0] << "," << expected[1] << "," << expected[2];
  return ::testing::AssertionSuccess();
}

class PropertyEditorPicture : public Testing::IDEPictureTest {
 protected:
  /// Pixels of picture inside box (whole pixels) that differ from the background by more than the tolerance.
  static int Ink(const Picture& picture, const GLX::Rect& box, const Grey& background) {
    int inked = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
        inked += !Near(picture.At(x, y), background) ? 1 : 0;
    return inked;
  }
};

TEST_P(PropertyEditorPicture, AThreeLevelTreeWithItsRowsShowsTheSheetsLook) {
  MemoryBackEnd backEnd;
  Reference<MemoryNode> root = MemoryNode::Make("Doc", "root");
  MemoryNode& a = root->Add(MemoryNode::Make("Group", "a"));
  MemoryNode& a1 = a.Add(MemoryNode::Make("Group", "a1"));
  MemoryNode& a1x = a1.Add(MemoryNode::Make("Item", "a1x"));
  a1x.Set(Interface::kUInt16, "size", std::string("\x2c\x01", 2));
  Reference<PropertyEditorImpl> editor(&static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true)));
  editor->SetSplitSize(editor->GetAttributePane(), 100);
  editor->SetData(backEnd, *root);
  editor->SetFocus(a1x);
  editor->SetRect({0, 0, kWidth, kHeight});
  GLX::Detail::BringUpToDate(*editor);

  const Picture drawn = DrawObject(*editor, kWidth, kHeight);
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";

  // The filler pushes the editing buttons to the far end of the toolbar (its padding and their margins 2).
  const GLX::Rect addNode = GLX::GetAbsRect(editor->GetButton(1));
  const GLX::Rect remove = GLX::GetAbsRect(editor->GetButton(3));
  EXPECT_FLOAT_EQ(remove.x + remove.width, kWidth - 4);
  EXPECT_FLOAT_EQ(addNode.x, kWidth - 4 - 3 * 64 - 4 * 2);
  // The toolbar's band between "Root" and the editing buttons, and the "Root" button's fill at its left.
  EXPECT_TRUE(Near(drawn.At(static_cast<int>(addNode.x) - 8, 12), kBar));
  EXPECT_TRUE(Near(drawn.At(7, 5), kButton));
  EXPECT_GT(Ink(drawn, GLX::GetAbsRect(editor->GetRootButton()), kButton), 0) << "the caption";
  // The tree: three rows, the focused one selected, the space below them the editor's own fill.
  const GLX::Rect tree = GLX::GetAbsRect(editor->GetTree());
  const int focusRow = static_cast<int>(tree.y + 2 * kRow + kRow / 2);
  EXPECT_TRUE(Near(drawn.At(150, focusRow), kSelected));
  EXPECT_TRUE(Near(drawn.At(150, static_cast<int>(tree.y + kRow / 2)), kEditor)) << "the unselected row";
  EXPECT_TRUE(Near(drawn.At(150, static_cast<int>(tree.y + tree.height) - 4), kEditor));
  for (int row = 0; row < 3; ++row) {
    const GLX::Rect text{tree.x + 12.0f * static_cast<float>(row) + 14, tree.y + kRow * static_cast<float>(row), 40, kRow};
    EXPECT_GT(Ink(drawn, text, row == 2 ? kSelected : kEditor), 0) << "the id of row " << row;
  }
  // The rows below: "type", "id", "size", each a line at its foot, on the values' fill.
  const GLX::Rect pane = GLX::GetAbsRect(editor->GetAttributeView());
  EXPECT_TRUE(Near(drawn.At(290, static_cast<int>(pane.y + pane.height) - 4), kValues));
  EXPECT_GT(Ink(drawn, {pane.x, pane.y + 2 * kRow, 96, kRow - 1}, kValues), 0) << "the third row's key";
}

// The sheet gave the fields their least width, 10: in the console's 448
// units a value could be neither read nor typed.
TEST_P(PropertyEditorPicture, TheEditPropertyDialogsFieldsShowALongValueAcrossTheConsolesWidth) {
  constexpr int kConsole = 448;
  std::string value;
  while (value.size() < 200) value += "Fill(corner: 2, colour: 230,255,4) ";
  value.resize(200);
  MemoryBackEnd backEnd;
  Reference<MemoryNode> root = MemoryNode::Make("Doc", "root");
  root->Set(Interface::kCString, "fg", value);
  Reference<PropertyEditorImpl> editor(&static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true)));
  editor->SetData(backEnd, *root);
  editor->SetFocus(*root);
  editor->SetRect({0, 0, kConsole, kHeight});
  GLX::Detail::BringUpToDate(*editor);
  using Dialog = PropertyEditorImpl::Dialog;
  const Dialog::Fields fields = {
      new (Heap{}) Dialog::Field(*editor, WStringView(L"Key", 3), {reinterpret_cast<const unsigned char*>("fg"), 2},
                                 Interface::kCString, false, false),
      new (Heap{}) Dialog::Field(*editor, WStringView(L"Value", 5),
                                 {reinterpret_cast<const unsigned char*>(value.data()), 200}, Interface::kCString, true,
                                 true)};
  Dialog::Create(*editor, editor->GetAttributeView(), WStringView(L"Edit Property", 13), fields,
                 [](const Dialog::Fields&) {}, 1);
  GLX::Detail::BringUpToDate(*editor);
  for (Dialog::Field* field : fields) {
    const GLX::Rect box = GLX::GetAbsRect(field->GetTextEdit());
    EXPECT_GE(box.width, 300.0f);
    EXPECT_LE(box.x + box.width + GLX::GetAbsRect(field->GetChooser()).width, static_cast<float>(kConsole))
        << "beside its type, inside the console";
  }

  // The value's field alone (the dialog's overlay is drawn by its window): its text runs across it, ink in each
  // quarter of its first line. Centred in the field's height, the lines of a multi-line value showed nothing.
  GLX::TextEdit& text = fields[1]->GetTextEdit();
  const GLX::Rect box{text.GetPosition().x, text.GetPosition().y, text.GetSize().width, text.GetSize().height};
  const Picture drawn = DrawObject(text, kConsole, kHeight);
  ASSERT_EQ(drawn.width, kConsole) << "the canvas could not be read";
  constexpr Grey kField{28, 28, 28};
  for (int quarter = 0; quarter < 4; ++quarter) {
    const GLX::Rect part{box.x + box.width * static_cast<float>(quarter) / 4, box.y, box.width / 4, 20};
    EXPECT_GT(Ink(drawn, part, kField), 10) << "quarter " << quarter;
  }
  EXPECT_EQ(GLX::GetText(fields[1]->GetTextEdit().GetContent(), Key32()).GetSize(), 200u) << "the whole value";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PropertyEditorPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE::Detail

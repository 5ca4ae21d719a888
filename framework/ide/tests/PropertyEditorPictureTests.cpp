#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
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

  const Picture drawn = mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
    GLX::Core::Matrix matrix;
    matrix.canvas = &canvas;
    matrix.clip[2] = kWidth;
    matrix.clip[3] = kHeight;
    editor->GetRenderer().OnDraw(matrix, *editor, true);
  });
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

INSTANTIATE_TEST_SUITE_P(BothPaths, PropertyEditorPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE::Detail

#include <gtest/gtest.h>

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/tests/MemoryBackEnd.h"

#include <string>
#include <vector>

// The editor in a window of the X11 layer, laid out by the IDE's sheet:
// xdotool presses the tree's headers and "Root". The first press on a
// header selects its node (the focus moves), a press on the selected node
// closes or opens it, "Root" focuses the root.
//
//   root "Doc"
//   ├ a  "Group" (open)
//   │ └ a1 "Group" (open)
//   │   └ a1x "Item"
//   └ b  "Item"

namespace Vantor::IDE::Detail {
namespace {

using GLX::Tree;
using Testing::MemoryBackEnd;
using Testing::MemoryNode;
using Interface = PropertyEditor::Interface;

/// The pane's size in this test's 200-pixel window, leaving the tree room.
constexpr float kPane = 80;
/// The sheet's toolbar and row heights.
constexpr float kBar = 24;
constexpr float kRow = 18;

class PropertyEditorWindowTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    root = MemoryNode::Make("Doc", "root");
    a = &root->Add(MemoryNode::Make("Group", "a"));
    a1 = &a->Add(MemoryNode::Make("Group", "a1"));
    a1x = &a1->Add(MemoryNode::Make("Item", "a1x"));
    b = &root->Add(MemoryNode::Make("Item", "b"));
    b->Set(Interface::kUInt16, "size", std::string("\x2c\x01", 2));
    editor = &static_cast<PropertyEditorImpl&>(PropertyEditor::Create(true, true));
    editor->SetSplitSize(editor->GetAttributePane(), kPane);
    editor->SetHandler(PropertyEditorImpl::kEditNode, [this](GLX::Object&, GLX::Msg&) { return ++edits, true; });
    editor->Open(*a);
    editor->Open(*a1);
    editor->SetData(backEnd, *root);
    Show(*editor);
    ASSERT_TRUE(RunUntil([&] { return editor->GetTree().GetSize().height > 0 && Header(*a).GetSize().height > 0; }));
  }
  void TearDown() override {
    editor = nullptr;
    root = nullptr;
    GuiWindowTest::TearDown();
  }

  /// The tree node showing node, found in display order.
  Tree::Node& NodeOf(const Data::Dynamic& node) {
    std::vector<Tree::Node*> pending{&editor->GetTree().GetRoot()};
    while (!pending.empty()) {
      Tree::Node* shown = pending.back();
      pending.pop_back();
      if (editor->GetNodeData(*shown) == &node) return *shown;
      for (Tree::Node* child = shown->GetFirstNode(); child; child = child->GetNextNode()) pending.push_back(child);
    }
    ADD_FAILURE() << "no tree node shows the data node";
    return editor->GetTree().GetRoot();
  }
  GLX::Label& Header(const Data::Dynamic& node) { return NodeOf(node).GetHeader(); }
  bool Click(GLX::Object& object) {
    const GLX::Rect box = GLX::GetAbsRect(object);
    return ClickOn(object, static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height / 2));
  }
  bool FocusBecomes(const Data::Dynamic& node) {
    return RunUntil([&] { return &editor->GetFocus() == &node; });
  }

  MemoryBackEnd backEnd;
  Reference<MemoryNode> root;
  MemoryNode* a = nullptr;
  MemoryNode* a1 = nullptr;
  MemoryNode* a1x = nullptr;
  MemoryNode* b = nullptr;
  Reference<PropertyEditorImpl, false> editor;
  unsigned int edits = 0;
};

TEST_F(PropertyEditorWindowTest, TheToolbarTreeAndPaneStackDownTheWindow) {
  const GLX::Rect bar = GLX::GetAbsRect(editor->GetRootButton());
  EXPECT_FLOAT_EQ(bar.y, 2) << "the toolbar's padding";
  const GLX::Rect tree = GLX::GetAbsRect(editor->GetTree());
  const GLX::Rect pane = GLX::GetAbsRect(editor->GetAttributePane());
  EXPECT_FLOAT_EQ(tree.y, kBar);
  EXPECT_FLOAT_EQ(pane.y + pane.height, 200);
  EXPECT_FLOAT_EQ(pane.height, kPane);
  EXPECT_FLOAT_EQ(tree.y + tree.height, pane.y);
  EXPECT_FLOAT_EQ(pane.width, 300);
  // Three levels, one row each, each level indented by the body's padding.
  const GLX::Rect rowA = GLX::GetAbsRect(Header(*a));
  const GLX::Rect rowA1 = GLX::GetAbsRect(Header(*a1));
  const GLX::Rect rowA1x = GLX::GetAbsRect(Header(*a1x));
  const GLX::Rect rowB = GLX::GetAbsRect(Header(*b));
  EXPECT_FLOAT_EQ(rowA.y, tree.y);
  EXPECT_FLOAT_EQ(rowA1.y, rowA.y + kRow);
  EXPECT_FLOAT_EQ(rowA1x.y, rowA.y + 2 * kRow);
  EXPECT_FLOAT_EQ(rowB.y, rowA.y + 3 * kRow);
  EXPECT_FLOAT_EQ(rowA1.x, rowA.x + 12);
  EXPECT_FLOAT_EQ(rowA1x.x, rowA.x + 24);
  EXPECT_FLOAT_EQ(rowA.height, kRow);
}

TEST_F(PropertyEditorWindowTest, PressesSelectCloseAndOpenNodesAndRootRefocuses) {
  ASSERT_TRUE(Click(Header(*b)));
  ASSERT_TRUE(FocusBecomes(*b));
  // The focused node's attributes are the rows: "type", "id", "size".
  ASSERT_TRUE(RunUntil([&] { return editor->GetAttributeList().GetItem(2) != nullptr; }));
  const auto& size = static_cast<PropertyEditorImpl::Attribute&>(*editor->GetAttributeList().GetItem(2));
  const WString& value = GLX::GetText(const_cast<PropertyEditorImpl::Attribute&>(size).GetValueLabel(), Key32());
  EXPECT_EQ(std::wstring(value.begin(), value.end()), L"300");

  ASSERT_TRUE(Click(Header(*a)));
  ASSERT_TRUE(FocusBecomes(*a));
  EXPECT_TRUE(editor->IsOpen(*a)) << "the first press only selects";
  ASSERT_TRUE(Click(Header(*a)));
  ASSERT_TRUE(RunUntil([&] { return !editor->IsOpen(*a); }));
  EXPECT_EQ(edits, 1u);
  EXPECT_FALSE(NodeOf(*a).IsOpen());
  ASSERT_TRUE(Click(Header(*a)));
  ASSERT_TRUE(RunUntil([&] { return editor->IsOpen(*a) && NodeOf(*a).IsOpen(); }));
  EXPECT_EQ(edits, 2u);
  EXPECT_TRUE(editor->IsOpen(*a1)) << "a child keeps its own open state";

  ASSERT_TRUE(Click(editor->GetRootButton()));
  ASSERT_TRUE(FocusBecomes(*root));
  EXPECT_TRUE(RunUntil([&] { return editor->GetTree().GetRoot().Selected(); })) << "at the next update";
}

TEST_F(PropertyEditorWindowTest, OptionArrowsMoveTheNodeAmongItsSiblingsOneStepEach) {
  ASSERT_TRUE(Click(Header(*a)));
  ASSERT_TRUE(FocusBecomes(*a));
  // The first child has no sibling before it: the tree asks nothing, nothing moves.
  ASSERT_TRUE(Key("alt+Up", [] { return true; }));
  RunFor(200);
  EXPECT_EQ(editor->GetNumItem(), 0u);
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0].Get(), a);
  ASSERT_TRUE(Key("alt+Down", [&] { return root->children[1].Get() == a; }));
  EXPECT_EQ(editor->GetNumItem(), 1u);
  EXPECT_EQ(root->children[0].Get(), b);
}

}  // namespace
}  // namespace Vantor::IDE::Detail

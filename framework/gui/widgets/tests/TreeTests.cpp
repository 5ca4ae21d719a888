#include "framework/gui/widgets/Tree.h"

#include "framework/core/Address.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TreeMessages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The tree away from any window: its construction, the selection's book-
// keeping when the owner refuses, clearing, styling, and nodes that outlive
// their tree. The keys and presses are played on an X server (TreeOnXServerTests).

namespace Vantor::GLX {
namespace {

/// A tree of three top-level nodes under an owner that answers every
/// request and refuses NodeDeselect for the nodes in refuseDeselect.
class TreeTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    owner = new (Vantor::Heap{}) Object();
    tree = new (Vantor::Heap{}) Tree();  // held by the owner
    tree->SetParent(*owner);
    for (int i = 0; i < 3; ++i) nodes.push_back(&tree->GetRoot().AddNode());
    SetDelegate<NodeSelectMsg>(*owner, [this](Object&, NodeSelectMsg& msg) { return Write("S", msg.GetNode()), true; });
    SetDelegate<NodeDeselectMsg>(*owner, [this](Object&, NodeDeselectMsg& msg) {
      Write("D", msg.GetNode());
      for (Tree::Node* refused : refuseDeselect)
        if (refused == &msg.GetNode()) msg.SetAllow(false);
      return true;
    });
  }
  void TearDown() override {
    owner = nullptr;
    HeldLibraryTest::TearDown();
  }

  void Write(const char* what, const Tree::Node& node) {
    std::string name = "root";
    for (unsigned int i = 0; i < nodes.size(); ++i)
      if (nodes[i] == &node) name = std::string(1, static_cast<char>('a' + i));
    log += (log.empty() ? "" : " ") + std::string(what) + ":" + name;
  }
  std::vector<Tree::Node*> Selection() const {
    return std::vector<Tree::Node*>(tree->GetSelection().begin(), tree->GetSelection().end());
  }

  Reference<Object, false> owner;
  Tree* tree = nullptr;
  std::vector<Tree::Node*> nodes;
  std::vector<Tree::Node*> refuseDeselect;
  std::string log;
};

TEST_F(TreeTest, TheRootStartsSelectedAndOpenWithItsBodyAsTheContent) {
  Tree::Node& root = tree->GetRoot();
  EXPECT_EQ(Selection(), std::vector<Tree::Node*>{&root});
  EXPECT_TRUE(root.Selected());
  EXPECT_TRUE(root.IsOpen());
  EXPECT_EQ(&tree->GetContent(), &root.GetBody());
  EXPECT_EQ(root.GetParentNode(), nullptr);
  EXPECT_EQ(root.GetFirstNode(), nodes[0]);
  EXPECT_EQ(root.GetLastNode(), nodes[2]);
  EXPECT_EQ(nodes[1]->GetNextNode(), nodes[2]);
  EXPECT_EQ(nodes[1]->GetPrevNode(), nodes[0]);
  EXPECT_EQ(nodes[0]->GetPrevNode(), nullptr);
  EXPECT_EQ(nodes[2]->GetNextNode(), nullptr);
  EXPECT_EQ(nodes[1]->GetParentNode(), &root);
  EXPECT_FALSE(nodes[1]->IsOpen()) << "nodes start closed";
}

TEST_F(TreeTest, SelectingReplacesOrAddsAndAnAlreadySelectedNodeIsNotAskedAgain) {
  EXPECT_TRUE(nodes[0]->Select(false));
  EXPECT_TRUE(nodes[2]->Select(true));
  EXPECT_TRUE(nodes[0]->Select(false));
  EXPECT_EQ(log, "S:a D:root S:c");
  EXPECT_EQ(Selection(), (std::vector<Tree::Node*>{nodes[0], nodes[2]}));
}

TEST_F(TreeTest, ARefusedSelectionAnswersFalseAndChangesNothing) {
  SetDelegate<NodeSelectMsg>(*owner, [](Object&, NodeSelectMsg& msg) { return msg.SetAllow(false), true; });
  EXPECT_FALSE(nodes[1]->Select(false));
  EXPECT_FALSE(nodes[1]->Selected());
  EXPECT_EQ(Selection(), std::vector<Tree::Node*>{&tree->GetRoot()});
}

// SelectNone used to empty the array even when a deselection was refused:
// the node still showed "selected" while the keys and GetSelection no
// longer saw it, and selecting it again did not bring it back.
TEST_F(TreeTest, ANodeWhoseDeselectionIsRefusedStaysInTheSelectionOnce) {
  ASSERT_TRUE(nodes[0]->Select(false));
  ASSERT_TRUE(nodes[1]->Select(true));
  refuseDeselect = {nodes[0]};
  log.clear();
  tree->SelectNone();
  EXPECT_EQ(log, "D:b D:a") << "the last selected first";
  EXPECT_EQ(Selection(), std::vector<Tree::Node*>{nodes[0]});
  EXPECT_TRUE(nodes[0]->Selected());
  EXPECT_FALSE(nodes[1]->Selected());
  EXPECT_TRUE(nodes[0]->Select(false)) << "already selected";
  EXPECT_EQ(Selection(), std::vector<Tree::Node*>{nodes[0]}) << "not added twice";
  ASSERT_TRUE(nodes[2]->Select(false));
  EXPECT_EQ(Selection(), (std::vector<Tree::Node*>{nodes[0], nodes[2]})) << "the refused one stays, the new one is current";
}

TEST_F(TreeTest, ADestroyedNodeLeavesTheSelection) {
  ASSERT_TRUE(nodes[0]->Select(false));
  ASSERT_TRUE(nodes[1]->Select(true));
  nodes[0]->Detach();
  EXPECT_EQ(Selection(), std::vector<Tree::Node*>{nodes[1]});
}

TEST_F(TreeTest, ClearDetachesTheNodesAndKeepsAFocusInsideOnTheTree) {
  ASSERT_TRUE(nodes[1]->Select(false));
  Core::desktop->SetFocus(nodes[1]->GetHeader());
  tree->Clear();
  EXPECT_EQ(tree->GetRoot().GetFirstNode(), nullptr);
  EXPECT_TRUE(Selection().empty()) << "the destroyed nodes left it";
  const Core::Object* focus = &Core::desktop->GetFocus();
  while (focus != tree && focus != &focus->GetParent()) focus = &focus->GetParent();
  EXPECT_EQ(focus, tree) << "the focus is the tree or inside it";
  Core::desktop->ResetFocus();
}

TEST_F(TreeTest, AClearedTreeWithoutTheFocusLeavesTheFocusAlone) {
  Object elsewhere;
  Core::desktop->SetFocus(elsewhere);
  tree->Clear();
  EXPECT_EQ(&Core::desktop->GetFocus(), &elsewhere);
  Core::desktop->ResetFocus();
}

TEST_F(TreeTest, AChangedStyleStylesOnlyTheNodesAddedAfterIt) {
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<Style> item = Testing::MakeStyle();
  Reference<Vantor::Object> stored(*item);
  style->OnStoreObject(Address::Of<Style>(Key32("item")), stored);
  tree->SetStyle(*style);
  EXPECT_EQ(&tree->GetNodeStyle(), item.Get());
  Tree::Node& added = nodes[0]->AddNode();
  EXPECT_EQ(&added.GetBaseStyle(), item.Get());
  EXPECT_NE(&nodes[1]->GetBaseStyle(), item.Get()) << "made before the style changed";
  tree->SetStyle(*Testing::MakeStyle());
  EXPECT_EQ(&tree->GetNodeStyle(), Vantor::Detail::NullInstance<Style>::instance) << "no item child";
}

// A node the owner kept used to reach into its freed tree (or parent) when
// it was let go or asked to select afterwards; run under the address sanitizer.
TEST_F(TreeTest, NodesThatOutliveTheirTreeAndParentTouchNeither) {
  Reference<Tree::Node, false> parent(nodes[1]);
  Reference<Tree::Node, false> child(&parent->AddNode());
  const Reference<Tree::Node, false> other(&parent->AddNode());
  ASSERT_TRUE(child->Select(false));
  owner = nullptr;  // lets the tree go; the test holds the nodes
  EXPECT_FALSE(child->HasTree());
  EXPECT_EQ(child->GetParentNode(), parent.Get());
  EXPECT_FALSE(other->Select(false)) << "no tree to ask";
  child->Deselect();
  EXPECT_TRUE(child->Selected()) << "no tree to ask";
  parent = nullptr;
  EXPECT_EQ(child->GetParentNode(), nullptr) << "the parent died";
  child = nullptr;
}

struct DestroyCase {
  const char* name;
  void (*play)(Tree& tree);
};

void PrintTo(const DestroyCase& c, std::ostream* out) { *out << c.name; }

void PressKey(Tree& tree, System::KeyCode code) {
  Event key(MsgID::kKeyDown);
  Data::Detail::Setter<System::KeyCode>::Set(key, Property::kKeycode, code);
  tree.Emit(key);
}

class TreeDestroyedTest : public TreeTest, public ::testing::WithParamInterface<DestroyCase> {};

// Run under the address sanitizer: a step that went on after the owner let
// the tree go on its first request would touch freed memory.
TEST_P(TreeDestroyedTest, ATreeDestroyedOnItsFirstRequestStopsThere) {
  ASSERT_TRUE(nodes[1]->Select(false));
  const auto destroy = [this](Object&, auto&) { return tree->Detach(), true; };
  SetDelegate<NodeSelectMsg>(*owner, destroy);
  SetDelegate<NodeDeselectMsg>(*owner, destroy);
  SetDelegate<NodeRequestRemoveMsg>(*owner, destroy);
  const Vantor::Detail::WeakReference<Core::Object> watch(*tree);
  // They die with the tree.
  nodes.clear();
  GetParam().play(*tree);
  EXPECT_EQ(watch.Get(), &Null());
}

const DestroyCase kDestroyCases[] = {
    {"SelectNext", [](Tree& tree) { tree.SelectNext(); }},
    {"SelectPrev", [](Tree& tree) { tree.SelectPrev(); }},
    {"SelectFirst", [](Tree& tree) { tree.SelectFirst(); }},
    {"SelectLast", [](Tree& tree) { tree.SelectLast(); }},
    {"SelectNone", [](Tree& tree) { tree.SelectNone(); }},
    {"Backspace", [](Tree& tree) { PressKey(tree, System::kKeyBackspace); }},
    {"Left", [](Tree& tree) { PressKey(tree, System::kKeyLeft); }},
};

INSTANTIATE_TEST_SUITE_P(Tree, TreeDestroyedTest, ::testing::ValuesIn(kDestroyCases),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX

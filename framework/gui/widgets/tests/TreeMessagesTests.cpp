/*
 * Checks the messages a tree sends about its nodes: the hashes that serve as ids and argument
 * keys, the way a node is filed in a message's bag, and the way an answer gets back to the
 * emitter. The fixture puts a tree under a plain owner; the tests install handlers on the owner,
 * emit on the tree and then read the caller's allow flag. Emit's result tells whether the message
 * was handled, and the flag tells whether the request is permitted. A typed SetAllow reaches that
 * flag, while a value written into the bag does not.
 */
#include "framework/gui/widgets/TreeMessages.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/Tree.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// A tree under an owner, with a root and two nodes that are nobody's
/// children (the messages only carry them).
class TreeMessagesTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    owner = new (Vantor::Heap{}) Object();
    tree = new (Vantor::Heap{}) Tree();  // held by its owner
    tree->SetParent(*owner);
    // A node built from the tree has no parent node; the two built from root have root as their
    // parent and belong to the same tree.
    root = new (Vantor::Heap{}) Tree::Node(*tree);
    node = new (Vantor::Heap{}) Tree::Node(*root);
    other = new (Vantor::Heap{}) Tree::Node(*root);
  }
  void TearDown() override {
    // The owner goes first and the tree with it, while the nodes are still held, so they are let
    // go after their tree. The library is released last, once these objects are gone.
    owner = nullptr;
    other = node = root = nullptr;
    HeldLibraryTest::TearDown();
  }

  Reference<Object, false> owner;
  // A plain pointer, valid as long as the owner holds the tree.
  Tree* tree = nullptr;
  Reference<Tree::Node, false> root;
  Reference<Tree::Node, false> node;
  Reference<Tree::Node, false> other;
};

TEST(TreeMessageKeys, IdsAndArgumentKeysAreDjb2OfTheirNames) {
  // Computed with python3: h = 5381; h = (h * 33 + byte) mod 2^32 over the name.
  struct Case {
    const char* name;
    Key32 key;
    unsigned int expected;
  };
  // For "node" the hash runs 5381, 177683, 5863650, 193500550, 6385518251; the last wraps modulo
  // 2^32 to 2090550955, which is 0x7C9B46AB.
  const std::vector<Case> cases = {
      {"NodeSelect", NodeSelectMsg::kID, 0x644901ABu},
      {"NodeDeselect", NodeDeselectMsg::kID, 0xD30D7874u},
      {"NodeOpen", NodeOpenMsg::kID, 0xC8D743DDu},
      {"NodeClose", NodeCloseMsg::kID, 0xE2E49381u},
      {"NodeRequestInsert", NodeRequestInsertMsg::kID, 0xC67B2469u},
      {"NodeRequestRemove", NodeRequestRemoveMsg::kID, 0xDAD39642u},
      {"node", NodeSelectMsg::kKeys[0], 0x7C9B46ABu},
      {"allow", NodeSelectMsg::kKeys[1], 0x0F175C24u},
      {"node", NodeRequestInsertMsg::kKeys[0], 0x7C9B46ABu},
      {"source", NodeRequestInsertMsg::kKeys[1], 0x1C3AFF76u},
      {"after", NodeRequestInsertMsg::kKeys[2], 0x0F143297u},
      {"node", NodeRequestRemoveMsg::kKeys[0], 0x7C9B46ABu},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key.GetValue(), c.expected) << c.name;
}

TEST_F(TreeMessagesTest, ANodeKnowsItsTreeAndItsParentNode) {
  EXPECT_EQ(&node->GetTree(), tree);
  EXPECT_EQ(node->GetParentNode(), root.Get());
  EXPECT_EQ(root->GetParentNode(), nullptr);
  EXPECT_STREQ(Tree::Node::kObjectType.GetName(), "GLX::Tree::Node");
}

TEST_F(TreeMessagesTest, TheNodeIsFiledUnderItsOwnClass) {
  bool allow = true;
  // Read before the message exists, so that the one reference added below can be put down to the
  // message.
  const unsigned int held = node->GetRetainCount();
  NodeSelectMsg msg(*node, allow);
  Vantor::Object* found = nullptr;
  // The address joins the class Tree::Node with the key, so the node is looked up under its own
  // class and not under a base.
  msg.OnQueryObject(Address::Of<Tree::Node>(Property::kNode), found);
  EXPECT_EQ(found, node.Get());
  EXPECT_EQ(node->GetRetainCount(), held + 1) << "the bag holds one reference";
}

TEST_F(TreeMessagesTest, NoHandlerAnswersFalseAndAllowStaysTrue) {
  bool allow = true;
  // An unhandled request therefore counts as permitted: an emitter has to look at allow, not at
  // the result, to learn of a refusal.
  EXPECT_FALSE(NodeSelectMsg::Emit(*tree, *node, allow));
  EXPECT_TRUE(allow);
}

TEST_F(TreeMessagesTest, ATypedRefusalReachesTheEmitterOfEachRequest) {
  bool select = true, deselect = true, open = true, close = true;
  // The comma sets the flag and still returns true, so each handler both refuses and reports the
  // message as handled.
  SetDelegate<NodeSelectMsg>(*owner, [](Object&, NodeSelectMsg& msg) { return msg.SetAllow(false), true; });
  SetDelegate<NodeDeselectMsg>(*owner, [](Object&, NodeDeselectMsg& msg) { return msg.SetAllow(false), true; });
  SetDelegate<NodeOpenMsg>(*owner, [](Object&, NodeOpenMsg& msg) { return msg.SetAllow(false), true; });
  SetDelegate<NodeCloseMsg>(*owner, [](Object&, NodeCloseMsg& msg) { return msg.SetAllow(false), true; });
  EXPECT_TRUE(NodeSelectMsg::Emit(*tree, *node, select));
  EXPECT_TRUE(NodeDeselectMsg::Emit(*tree, *node, deselect));
  EXPECT_TRUE(NodeOpenMsg::Emit(*tree, *node, open));
  EXPECT_TRUE(NodeCloseMsg::Emit(*tree, *node, close));
  EXPECT_FALSE(select || deselect || open || close);
}

TEST_F(TreeMessagesTest, AnUntypedHandlerWritingTheBagRefusesNothing) {
  owner->SetHandler(NodeSelectMsg::kID, [](Object&, Msg& msg) { return AllowEvent(msg, false), true; });
  bool allow = true;
  EXPECT_TRUE(NodeSelectMsg::Emit(*tree, *node, allow));
  EXPECT_TRUE(allow);
}

TEST_F(TreeMessagesTest, ACloneCarriesTheNodeItWasBuiltWith) {
  Reference<Msg> clone;
  owner->SetHandler(NodeOpenMsg::kID, [&clone, this](Object&, Msg& msg) {
    // Both bag entries are overwritten before the clone is made. The checks below can pass only if
    // the clone takes its node and its allow value from what the message was built with, not from
    // the bag.
    Setter<Tree::Node>::Set(msg, Property::kNode, *other);
    AllowEvent(msg, false);
    clone = msg.Clone();
    return true;
  });
  bool allow = true;
  NodeOpenMsg::Emit(*tree, *node, allow);
  ASSERT_TRUE(clone->IsA<NodeOpenMsg>());
  EXPECT_EQ(&static_cast<NodeOpenMsg&>(*clone).GetNode(), node.Get());
  EXPECT_EQ(Setter<Tree::Node>::Get(*clone, Property::kNode), node.Get());
  EXPECT_TRUE(Setter<bool>::Get(*clone, Property::kAllow, false));
}

TEST_F(TreeMessagesTest, TheMoveAndRemoveRequestsCarryTheirArguments) {
  std::vector<const Tree::Node*> seen;
  bool after = false;
  SetDelegate<NodeRequestInsertMsg>(*owner, [&](Object&, NodeRequestInsertMsg& msg) {
    // This handler replaces the list and the remove handler appends to it, so the order of the two
    // emissions gives node, other, other.
    seen = {&msg.GetNode(), &msg.GetSource()};
    after = msg.IsAfter();
    return true;
  });
  SetDelegate<NodeRequestRemoveMsg>(*owner, [&](Object&, NodeRequestRemoveMsg& msg) {
    seen.push_back(&msg.GetNode());
    return true;
  });
  EXPECT_TRUE(NodeRequestInsertMsg::Emit(*tree, *node, *other, true));
  EXPECT_TRUE(NodeRequestRemoveMsg::Emit(*tree, *other));
  EXPECT_EQ(seen, (std::vector<const Tree::Node*>{node.Get(), other.Get(), other.Get()}));
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace Vantor::GLX

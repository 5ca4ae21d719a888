/*
 * Checks tree nodes, each of which is both an item in its parent's list and the list of its own
 * children. A parent retains its children, so dropping the last reference to a root destroys a
 * whole branch, except for nodes held from elsewhere. The iterator tests compare the order of
 * names in a walk. The path tests check the child indices that lead from a node up to an ancestor.
 * Destruction is seen through flags and through the number of live blocks in a counting allocator.
 */
#include "framework/core/Node.h"

#include "framework/core/Reference.h"
#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

class Tree : public Node<Tree> {
 public:
  explicit Tree(std::string name = "", bool* destroyed = nullptr) : mName(std::move(name)), mDestroyed(destroyed) {}
  ~Tree() override {
    if (mDestroyed) *mDestroyed = true;
  }
  const std::string& GetName() const { return mName; }

  // Returns the child so that calls can be chained to build deeper levels.
  Tree& AddChild(Detail::Allocator& allocator, std::string name, bool* destroyed = nullptr) {
    // The child starts with count 0 and Add gives it the parent's retain, so afterwards the parent
    // is its only owner.
    Tree* child = new (Heap(allocator)) Tree(std::move(name), destroyed);
    Add(*child);
    return *child;
  }

 private:
  std::string mName;
  bool* mDestroyed;
};

// Puts a space after each name, the last included. The root's own name is not part of the result,
// because the iterator yields descendants only.
std::string Walk(Tree& root) {
  std::string order;
  NodeBranchIterator<Tree> iterator(root);
  while (Tree* node = iterator.Next()) order += node->GetName() + " ";
  return order;
}

TEST(Node, DestroyingNodeReleasesChildrenNobodyElseHolds) {
  CountingAllocator allocator;
  bool destroyed[3] = {};
  {
    // This reference is the only owner of the root, so leaving the scope sets off the chain root,
    // child, grandchild.
    Reference<Tree, false> root(new (allocator) Tree("root", &destroyed[0]));
    Tree& child = root->AddChild(allocator, "child", &destroyed[1]);
    child.AddChild(allocator, "grandchild", &destroyed[2]);
    EXPECT_EQ(child.GetRetainCount(), 1u);
  }
  for (bool flag : destroyed) EXPECT_TRUE(flag);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(Node, DestroyingNodeLeavesChildHeldElsewhereAliveAndUnlinked) {
  CountingAllocator allocator;
  bool childDestroyed = false;
  Reference<Tree, false> kept;
  {
    Reference<Tree, false> root(new (allocator) Tree("root"));
    kept = &root->AddChild(allocator, "kept", &childDestroyed);
    kept->AddChild(allocator, "grandchild");
    // One retain from the parent and one from kept; the parent's goes away with the root.
    EXPECT_EQ(kept->GetRetainCount(), 2u);
  }
  EXPECT_FALSE(childDestroyed);
  // Must be null, because the list it was in was the root itself.
  EXPECT_EQ(kept->GetList(), nullptr);
  EXPECT_EQ(kept->GetRetainCount(), 1u);
  EXPECT_EQ(kept->GetCount(), 1u);
  // The kept node and its grandchild remain, since kept still holds its own children.
  EXPECT_EQ(allocator.live, 2u);
}

TEST(Node, DestroyedChildLeavesItsParent) {
  Tree parent("parent");
  {
    // Dies before its parent, so its destructor must take it out of the child list or the parent
    // would keep a dangling link.
    Tree child("child");
    parent.Add(child);
    EXPECT_EQ(parent.GetCount(), 1u);
  }
  EXPECT_EQ(parent.GetCount(), 0u);
}

/// A node that is an object through another base: its one retain count is
/// the one the child lists hold.
class Counted : public Object {
 public:
  explicit Counted(bool* destroyed) : mDestroyed(destroyed) {}
  // Writes without a null check, so a flag must be passed in.
  ~Counted() override { *mDestroyed = true; }

 private:
  bool* mDestroyed;
};

// The count and heap ownership come from the Object base inside Counted, while the Node base
// supplies the links and the children.
class LinkedTree : public Counted, public Node<LinkedTree, false> {
 public:
  using Object::operator new;
  using Object::operator delete;
  using Counted::Counted;
};

TEST(Node, LinksOnlyNodeIsRetainedAndReleasedThroughItsOwnObjectBase) {
  CountingAllocator allocator;
  bool destroyed[3] = {};
  {
    Reference<LinkedTree, false> root(new (allocator) LinkedTree(&destroyed[0]));
    auto* child = new (allocator) LinkedTree(&destroyed[1]);
    root->Add(*child);
    child->Add(*new (allocator) LinkedTree(&destroyed[2]));
    EXPECT_EQ(child->GetRetainCount(), 1u);
    // A child's list is its parent, compared here through the node base.
    EXPECT_EQ(child->GetList(), root.Get());
    EXPECT_EQ(root->GetLast(), child);

    // Leaving the parent releases the parent's retain.
    Reference<LinkedTree, false> held(child);
    // Without held this would drop the last retain and delete the child, and the later Add would
    // use freed memory.
    root->Remove(*child);
    EXPECT_EQ(child->GetRetainCount(), 1u);
    EXPECT_EQ(root->GetCount(), 0u);
    // The count is 2 again. At the end of the scope held goes first, being declared last, and the
    // root then releases the final retain.
    root->Add(*child);
  }
  for (bool flag : destroyed) EXPECT_TRUE(flag);
  EXPECT_EQ(allocator.live, 0u);
}

TEST(NodeBranchIterator, VisitsDescendantsDepthFirstEachBeforeItsChildren) {
  CountingAllocator allocator;
  Tree root("root");
  Tree& a = root.AddChild(allocator, "a");
  a.AddChild(allocator, "a1");
  a.AddChild(allocator, "a2").AddChild(allocator, "a2x");
  root.AddChild(allocator, "b");
  root.AddChild(allocator, "c").AddChild(allocator, "c1");
  EXPECT_EQ(Walk(root), "a a1 a2 a2x b c c1 ");
  // A walk that starts below the root stays inside its branch: b is a's sibling and must not
  // appear.
  EXPECT_EQ(Walk(a), "a1 a2 a2x ");

  // Reordering the children reorders the walk.
  root.GetFirst()->SetIndex(0);
  // The newest child sits at the first end, so the step above moved c to index 0, in front of a
  // and b, and its branch moved with it.
  EXPECT_EQ(Walk(root), "c c1 a a1 a2 a2x b ");
}

TEST(NodeBranchIterator, WalksBranchesDeeperThanItsInitialStack) {
  // Every level has a sibling still to visit, so the stack holds one node per
  // level: 20 levels outgrow its initial room for 8.
  CountingAllocator allocator;
  Tree root("root");
  Tree* level = &root;
  std::string down, up;
  for (int depth = 0; depth < 20; ++depth) {
    std::string name = std::to_string(depth);
    Tree* next = &level->AddChild(allocator, name);
    // Added after the deep child, so its visit has to wait until that entire branch is done.
    level->AddChild(allocator, name + "s");
    level = next;
    down += name + " ";
    // Prepending puts the deepest sibling first. With two levels the expected walk would be "0 1
    // 1s 0s ".
    up = name + "s " + up;
  }
  EXPECT_EQ(Walk(root), down + up);
}

TEST(NodeBranchIterator, LeafHasNoDescendants) {
  Tree leaf("leaf");
  NodeBranchIterator<Tree> iterator(leaf);
  EXPECT_EQ(iterator.Next(), nullptr);
  // Next must keep returning null after the end instead of starting over or reading past its
  // stack.
  EXPECT_EQ(iterator.Next(), nullptr);
}

std::vector<std::uint16_t> PathOf(const Tree& node, const Tree& ancestor) {
  const Array<std::uint16_t> path = StorePath(node, ancestor);
  // Copied into a vector so that the expectations can compare it with literal lists.
  return {path.begin(), path.end()};
}

TEST(StorePath, ListsAttachOrderIndicesFromTheNodeUpToTheAncestor) {
  CountingAllocator allocator;
  Tree root("root");
  root.AddChild(allocator, "a");
  Tree& b = root.AddChild(allocator, "b");
  b.AddChild(allocator, "b0");
  b.AddChild(allocator, "b1");
  Tree& b2 = b.AddChild(allocator, "b2");
  Tree& leaf = b2.AddChild(allocator, "b2x");
  // Read from the leaf upward: index 0 within b2, b2 at 2 within b, b at 1 within root.
  EXPECT_EQ(PathOf(leaf, root), (std::vector<std::uint16_t>{0, 2, 1}));
  // The ancestor's own index is left out, so the path stops after b2; a node measured against
  // itself gives an empty path.
  EXPECT_EQ(PathOf(leaf, b), (std::vector<std::uint16_t>{0, 2}));
  EXPECT_EQ(PathOf(root, root), std::vector<std::uint16_t>{});

  // Indices count the children still present, in attach order.
  b.Remove(*b.GetLast());
  // The last end is index 0, so b0 was removed and b2 moved from index 2 to 1.
  EXPECT_EQ(PathOf(leaf, root), (std::vector<std::uint16_t>{0, 1, 1}));
}

TEST(StorePath, NodeOutsideTheAncestorGivesTheIndexThatNeverResolves) {
  CountingAllocator allocator;
  Tree root("root");
  Tree other("other");
  Tree& child = other.AddChild(allocator, "child");
  // The result is the marker alone, without the index 0 already found on the way up to other.
  EXPECT_EQ(PathOf(child, root), std::vector<std::uint16_t>{kNotUnderAncestor});
  EXPECT_EQ(PathOf(other, root), std::vector<std::uint16_t>{kNotUnderAncestor});
}

}  // namespace
}  // namespace Vantor

#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vantor::GLX::Core::Testing {
namespace {

/// A root at (0, 0) and its children, oldest first, each with a rectangle,
/// a scale and an answer; the test point in window coordinates; the name of
/// the node the search must find.
struct Child {
  const char* name;
  Rect rect;
  Scale scale;
  Return answer;
  const char* parent;  // another child's name, or nullptr for the root
};

struct HitCase {
  const char* what;
  std::vector<Child> children;
  Point point;
  const char* found;
};

const HitCase kHitCases[] = {
    {"the newer of two overlapping children wins",
     {{"A", {0, 0, 50, 50}, {1, 1}, kReturnTake, nullptr}, {"B", {10, 10, 50, 50}, {1, 1}, kReturnTake, nullptr}},
     {20, 20},
     "B"},
    {"a transparent newer child lets the older one win",
     {{"A", {0, 0, 50, 50}, {1, 1}, kReturnTake, nullptr}, {"B", {0, 0, 50, 50}, {1, 1}, kReturnTransparent, nullptr}},
     {20, 20},
     "A"},
    {"a taking node with no child under the point ends the search",
     {{"A", {0, 0, 50, 50}, {1, 1}, kReturnTake, nullptr},
      {"B", {0, 0, 50, 50}, {1, 1}, kReturnTake, nullptr},
      {"C", {40, 40, 5, 5}, {1, 1}, kReturnTake, "B"}},
     {20, 20},
     "B"},
    {"a passing node whose children miss lets older siblings be searched",
     {{"A", {0, 0, 50, 50}, {1, 1}, kReturnTake, nullptr},
      {"B", {0, 0, 50, 50}, {1, 1}, kReturnChildren, nullptr},
      {"C", {40, 40, 5, 5}, {1, 1}, kReturnTake, "B"}},
     {20, 20},
     "A"},
    {"a passing node's child is found",
     {{"B", {0, 0, 50, 50}, {1, 1}, kReturnChildren, nullptr}, {"C", {10, 10, 20, 20}, {1, 1}, kReturnTake, "B"}},
     {15, 15},
     "C"},
    {"a node that takes alone hides its children",
     {{"B", {0, 0, 50, 50}, {1, 1}, kReturnTakeAlone, nullptr}, {"C", {10, 10, 20, 20}, {1, 1}, kReturnTake, "B"}},
     {15, 15},
     "B"},
    {"left of the origin misses", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {9.99f, 12}, "null"},
    {"above the origin misses", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {12, 9.99f}, "null"},
    {"on the left edge hits", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {10, 12}, "A"},
    {"on the top edge hits", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {12, 10}, "A"},
    {"on the right edge misses", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {15, 12}, "null"},
    {"on the bottom edge misses", {{"A", {10, 10, 5, 5}, {1, 1}, kReturnTake, nullptr}}, {12, 15}, "null"},
    {"a scaled child covers twice its size", {{"A", {10, 10, 5, 5}, {2, 2}, kReturnTake, nullptr}}, {15, 12}, "A"},
    {"a scaled child ends at its scaled right edge",
     {{"A", {10, 10, 5, 5}, {2, 2}, kReturnTake, nullptr}},
     {20, 12},
     "null"},
    {"beyond a scaled child misses", {{"A", {10, 10, 5, 5}, {2, 2}, kReturnTake, nullptr}}, {21, 12}, "null"},
    {"a child of a scaled child is placed in its scaled coordinates",
     {{"A", {10, 10, 50, 50}, {2, 2}, kReturnChildren, nullptr}, {"C", {5, 5, 5, 5}, {1, 1}, kReturnTake, "A"}},
     {25, 25},
     "C"},
    {"a zero scale is never hit", {{"A", {0, 0, 50, 50}, {0, 0}, kReturnTake, nullptr}}, {0, 0}, "null"},
    {"nothing under the point finds the null node", {}, {5, 5}, "null"},
};

class HitTest : public TreeTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, FindsTheNodeTheCaseNames) {
  const HitCase& test = GetParam();
  TestNode& root = Hold("R");
  root.answer = kReturnTake;
  std::map<std::string, TestNode*> nodes;
  for (const Child& child : test.children) {
    TestNode& node = Hold(child.name);
    node.SetRect(child.rect);
    node.SetScale(child.scale);
    node.answer = child.answer;
    node.SetParent(child.parent ? *nodes[child.parent] : root);
    nodes[child.name] = &node;
  }
  Matrix matrix;
  matrix.reserved = 0xA5A5A5A5u;
  matrix.opacity = 0.25f;
  Matrix before;
  before.reserved = matrix.reserved;
  before.opacity = matrix.opacity;
  EXPECT_EQ(NameOf(root.FindMouseOver(matrix, kMouseOverMove, 0, test.point)), test.found) << test.what;
  EXPECT_EQ(std::memcmp(&matrix.offset, &before.offset, sizeof matrix.offset), 0);
  EXPECT_EQ(std::memcmp(&matrix.scale, &before.scale, sizeof matrix.scale), 0);
  EXPECT_EQ(matrix.reserved, before.reserved);
  EXPECT_EQ(std::memcmp(&matrix.opacity, &before.opacity, sizeof matrix.opacity), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTest, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(TreeTest, HitTestAppliesTheSearchedNodesOwnPositionAndScaleButNeverTakesIt) {
  TestNode& root = Hold("R");
  root.SetRect({100, 100, 1, 1});
  root.SetScale({2, 2});
  TestNode& child = Hold("C");
  child.SetRect({10, 10, 5, 5});
  child.SetParent(root);
  Matrix matrix;
  matrix.offset = {-50, 0};
  EXPECT_EQ(&root.FindMouseOver(matrix, kMouseOverPress, 1, {50 + 21, 100 + 21}), &child);
  EXPECT_EQ(&root.FindMouseOver(matrix, kMouseOverPress, 1, {50 + 19, 100 + 21}), &Null());
  EXPECT_EQ(&root.FindMouseOver(matrix, kMouseOverPress, 1, {100, 100}), &Null()) << "the root itself is not a target";
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing

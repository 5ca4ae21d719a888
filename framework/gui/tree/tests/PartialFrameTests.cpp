#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <algorithm>
#include <string>
#include <vector>

// A window whose canvas keeps its frame draws only round what changed: one
// pass per far-apart change, skipping the unchanged branches that drew
// outside it, yet drawing a moved node's whole branch where it now stands
// and a newly shown node where it first draws.

namespace Vantor::GLX::Core::Testing {
namespace {

using Rects = std::vector<System::Rect<int>>;
using Lines = std::vector<std::string>;

/// Draws each node as its box, reported to the window canvas's drawn area, then its children, and logs "N draw".
class BoxRenderer final : public Renderer {
 public:
  BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Matrix& matrix, Core::Object& node, bool) override {
    Log().push_back(NameOf(node) + " draw");
    const Point kept = matrix.offset;
    matrix.offset = {kept.x + node.GetPosition().x, kept.y + node.GetPosition().y};
    if (System::Area* drawn = node.GetWindow().GetCanvas().GetDrawnArea())
      drawn->Add({matrix.offset.x, matrix.offset.y, matrix.offset.x + node.GetSize().width,
                  matrix.offset.y + node.GetSize().height});
    for (Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) child->Draw(matrix);
    matrix.offset = kept;
  }
};

class PartialFrameTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    mRenderer = Reference<BoxRenderer>(new (Heap{}) BoxRenderer());
    mWindow = &MakeWindow("W");
    static_cast<RecordingCanvas&>(mWindow->GetCanvas()).keeps = true;
    mRoot = &Node("R", Null(), {0, 0, 400, 300});
    mWindow->SetContent(*mRoot);
    mWindow->OnSetRect(System::kWindowNormal, {0, 0, 400, 300}, 1);
  }

  TestNode& Node(const std::string& name, Object& parent, const Rect& rect) {
    TestNode& node = Hold(name);
    node.SetRenderer(*mRenderer, 0);
    node.SetRect(rect);
    if (!IsNull(parent)) node.SetParent(parent);
    return node;
  }
  /// One frame of the desktop; the nodes it drew, in order.
  Lines Frame() {
    Log().clear();
    Desktop::OnClock(nullptr);
    Lines drawn;
    for (const std::string& line : Log())
      if (line.size() > 5 && line.compare(line.size() - 5, 5, " draw") == 0) drawn.push_back(line.substr(0, line.size() - 5));
    return drawn;
  }
  Rects Passes() const {
    const auto passes = mWindow->GetLastDrawnRects();
    return Rects(passes.begin(), passes.end());
  }
  static bool Has(const Lines& lines, const std::string& name) {
    return std::find(lines.begin(), lines.end(), name) != lines.end();
  }

  Reference<BoxRenderer> mRenderer;
  TestWindow* mWindow = nullptr;
  TestNode* mRoot = nullptr;
};

TEST_F(PartialFrameTest, TwoFarChangesDrawTwoSmallPassesAndSkipTheBranchesOutsideThem) {
  TestNode& a = Node("A", *mRoot, {10, 10, 20, 20});
  TestNode& b = Node("B", *mRoot, {350, 260, 30, 30});
  TestNode& c = Node("C", *mRoot, {200, 100, 40, 40});
  Node("C1", c, {5, 5, 10, 10});
  Frame();
  a.Redraw();
  b.Redraw();
  const Lines drawn = Frame();
  EXPECT_EQ(Passes(), (Rects{{10, 10, 20, 20}, {350, 260, 30, 30}})) << "not the box round both";
  EXPECT_TRUE(Has(drawn, "A") && Has(drawn, "B"));
  EXPECT_FALSE(Has(drawn, "C")) << "an unchanged branch outside both passes is not walked";
  EXPECT_FALSE(Has(drawn, "C1"));
}

TEST_F(PartialFrameTest, LargeFarChangesDrawTheOneBoxRoundThemOrTheWholeWindow) {
  // The window is 400 x 300: over a quarter of it in far boxes is drawn as the box round them, and a box
  // round them over three quarters as the whole window.
  struct Case {
    Rect a, b;
    Rects passes;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, {200, 0, 100, 100}, {{0, 0, 100, 100}, {200, 0, 100, 100}}},
      {{0, 0, 120, 130}, {200, 0, 120, 130}, {{0, 0, 320, 130}}},
      {{0, 0, 150, 110}, {250, 190, 150, 110}, {{0, 0, 400, 300}}},
  };
  for (const Case& test : cases) {
    TestNode& a = Node("A", *mRoot, test.a);
    TestNode& b = Node("B", *mRoot, test.b);
    Frame();
    a.Redraw();
    b.Redraw();
    Frame();
    EXPECT_EQ(Passes(), test.passes) << test.a.width << " x " << test.a.height;
    a.Detach();
    b.Detach();
    Frame();
  }
}

TEST_F(PartialFrameTest, AMovedNodeDrawsItsWholeBranchWhereItNowStands) {
  TestNode& c = Node("C", *mRoot, {200, 100, 40, 40});
  TestNode& d = Node("D", c, {0, 0, 10, 10});
  Node("D1", d, {0, 0, 5, 5});
  Frame();
  // D leaves its parent's box: the old place is drawn first, then the new one, where D's child must be drawn too.
  d.SetPosition({100, 100});
  const Lines drawn = Frame();
  EXPECT_EQ(Passes(), (Rects{{200, 100, 40, 40}, {200, 100, 110, 110}}));
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "D1"), 2) << "drawn in both passes";
}

TEST_F(PartialFrameTest, ANodeThatDrewNowhereBeforeIsDrawnWhereItFirstDraws) {
  Frame();
  // Its old place is empty: without a measuring walk nothing would draw it.
  Node("E", *mRoot, {50, 200, 30, 10});
  const Lines drawn = Frame();
  EXPECT_EQ(Passes(), (Rects{{50, 200, 30, 10}}));
  EXPECT_TRUE(Has(drawn, "E"));
}

TEST_F(PartialFrameTest, ALayoutPassThatMovesNothingDrawsAndPresentsNothing) {
  TestNode& a = Node("A", *mRoot, {10, 10, 20, 20});
  Frame();
  Object::Internal::MarkLayout(a, Object::kDirtyRealign);
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "canvas flush"), 0);
  a.Redraw();
  Frame();
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "canvas flush"), 1) << "a change still presents";
}

/// A leaf's align that changes its picture: it grows 10 units wider.
void WidenedAlign(Object& node, Vantor::Object&) {
  node.SetSize({node.GetSize().width + 10, node.GetSize().height});
}

// A view port's content realigns all its leaves at each of its aligns; that
// used to damage every leaf, so a zoomed view drew all of itself for the
// change of one.
TEST_F(PartialFrameTest, ARealignedBranchDrawsOnlyTheLeavesItsAlignChanges) {
  TestNode& content = Node("C", *mRoot, {20, 20, 300, 100});
  Node("L1", content, {0, 0, 40, 100});
  TestNode& second = Node("L2", content, {100, 0, 40, 100});
  Node("L3", content, {200, 0, 40, 100});
  Frame();
  RealignBranch(content);
  EXPECT_EQ(Frame(), Lines{}) << "no leaf's picture changed";
  second.mAlign = &WidenedAlign;
  RealignBranch(content);
  EXPECT_TRUE(Has(Frame(), "L2"));
  EXPECT_EQ(Passes(), (Rects{{120, 20, 40, 100}, {120, 20, 50, 100}})) << "the leaf's old place, then its new one";
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing

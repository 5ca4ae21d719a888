#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/script/bindings/GLXVMObject.h"

// "SetOnRefresh": the script sees the object's size in its align step,
// before the toolkit places the children, and the children are placed
// whatever became of the script.

namespace Vantor::GLXVM::Testing {
namespace {

constexpr GLX::Size kChild{50, 20};

/// A root of 200 × 100 that does not fit its content, with two children of
/// 50 × 20 flowing along x; its refresh function prints its width and where
/// its second child is at that moment.
constexpr const char* kTree =
    "GLX::Object root = new GLX::Object; root.EnableAutoFit(0ub, 0ub); Keep(root);\n"
    "GLX::Object a = new GLX::Object; a.SetParent(root); Keep(a);\n"
    "GLX::Object b = new GLX::Object; b.SetParent(root); Keep(b);\n"
    "root.SetOnRefresh([b] void (GLX::Object o, GLX::Size s) { Print(s.w); GLX::Rect r = b.GetRect(); "
    "Print(r.point.x); });\n";

class GLXRefreshTest : public GLXScriptTest {
 protected:
  GLX::Object& Root() { return KeptObject(0); }
  GLX::Object& Second() { return KeptObject(2); }

  /// Sizes the children and the root and runs the tree's refresh pass.
  void Lay() {
    for (unsigned int i = 1; i < kept.objects.size(); ++i) GLX::SetBounds(KeptObject(i), Key32("test"), kChild, kChild);
    Root().SetSize({200, 100});
    Root().Realign();
    GLX::Detail::BringUpToDate(Root());
  }

  /// Two fresh children of the root, handed over as the script's were.
  void AddChildren() {
    kept.objects.resize(1);
    for (int i = 0; i < 2; ++i) {
      kept.objects.emplace_back(new (Heap{}) GLX::Object());
      kept.objects.back()->SetParent(Root());
    }
  }
};

TEST_F(GLXRefreshTest, TheFunctionSeesTheSizeBeforeTheChildrenArePlaced) {
  Run(kTree);
  Lay();
  EXPECT_EQ(Printed(), (Lines{"200.00", "0.00"})) << "the second child not yet placed";
  EXPECT_EQ(Second().GetPosition().x, 50) << "placed after the function";
  EXPECT_EQ(Root().GetLayoutData().align_flags & kAlignOverride, kAlignOverride);
}

TEST_F(GLXRefreshTest, ClearOnRefreshRestoresTheToolkitsAlignmentAndKeepsTheFunction) {
  Run(std::string(kTree) + "root.ClearOnRefresh();");
  Lay();
  EXPECT_EQ(Printed(), Lines{});
  EXPECT_EQ(Second().GetPosition().x, 50);
  EXPECT_EQ(Root().GetLayoutData().align_flags & kAlignOverride, 0);
  Vantor::Object* stored = nullptr;
  Root().OnQueryObject(Address::Of<VM::Detail::FnObject>(kRefreshKey), stored);
  EXPECT_NE(stored, nullptr) << "the function stays stored until replaced";
}

// The override used to return without aligning once the object's data was
// released at the context's end, leaving every later child at the origin.
TEST_F(GLXRefreshTest, AfterTheContextEndsNoFunctionRunsAndTheChildrenAreStillAligned) {
  Run(kTree);
  EndContext();
  EXPECT_EQ(Root().GetCount(), 0u) << "the toolkit lets the children go with the data";
  AddChildren();
  Lay();
  EXPECT_EQ(Printed(), Lines{});
  EXPECT_EQ(Root().GetLayoutData().align_flags & kAlignOverride, kAlignOverride) << "only ClearOnRefresh clears it";
  EXPECT_EQ(Second().GetPosition().x, 50);
}

// The record made by another context used to keep a pointer to it after
// that context had ended; the next layout ran a function on freed memory.
TEST_F(GLXRefreshTest, ARecordWhoseContextEndedCallsNothing) {
  Run("GLX::Object root = new GLX::Object; root.EnableAutoFit(0ub, 0ub); Keep(root);\n"
      "GLX::Object a = new GLX::Object; a.SetParent(root); Keep(a);\n"
      "GLX::Object b = new GLX::Object; b.SetParent(root); Keep(b);\n");
  {
    VM::Testing::ScriptHarness other;
    Environment(other);
    other.Source(L"other.txt", "Kept(0).SetOnRefresh([] void (GLX::Object o, GLX::Size s) { Print(s.h); });");
    Reference<VM::Context> elsewhere = other.BuildAndRun(L"other.txt");
    ASSERT_TRUE(elsewhere->IsValid());
    Lay();
    EXPECT_EQ(Printed(), Lines{"[other.txt] 100.00"});
  }
  ASSERT_NE(FindCallbacks(Root()), nullptr);
  EXPECT_EQ(FindCallbacks(Root())->GetContext(), nullptr);
  Lay();
  EXPECT_EQ(Printed(), Lines{});
  EXPECT_EQ(Second().GetPosition().x, 50);
  VM::Testing::ScriptHarness next;
  Environment(next);
  next.Source(L"next.txt", "Kept(0).SetOnRefresh([] void (GLX::Object o, GLX::Size s) { Print(s.w); });");
  Reference<VM::Context> taker = next.BuildAndRun(L"next.txt");
  Lay();
  EXPECT_EQ(Printed(), Lines{"[next.txt] 200.00"}) << "the next setter's context takes the record over";
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing

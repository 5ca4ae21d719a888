/*
 * Input and geometry of the transients view are checked through two paths. One moves the pointer
 * through a window, sets Shift on the platform layer, sends the message straight to the view and
 * reads the highlight position. The other puts the view in a view port of chosen height and scale,
 * asks it for its alignment function, calls that by hand and compares the two recorded primitive
 * lists.
 */
#include "audio/timestretch/TransientsView.h"

#include "audio/timestretch/tests/ViewsFixture.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// The transients view's geometry, read from the recording renderer, and its
// Shift-click.

namespace Chrona::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Call = GLX::Testing::RecordingRenderer::Call;

class TransientsViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    analysis = new (Vantor::Heap{}) StagedAnalysis();
    view = CreateTransientDisplay(*analysis);
  }
  void TearDown() override {
    view = nullptr;
    viewPort = nullptr;
    window = nullptr;
    analysis = nullptr;
    ViewsTest::TearDown();
  }

  /// The view in a window at its origin, the pointer at x.
  void ClickTarget() {
    window = new (Vantor::Heap{}) GLX::Window(mPlatform, Vantor::Detail::gNullObject);
    window->SetContent(*view);
  }
  /// Sends a mouse press with the pointer at x; what OnMessage answered.
  bool Press(float x, bool shift, Vantor::Key32 id = GLX::MsgID::kMouseDown) {
    // Moving the pointer through the window sets the position the view reads when the message
    // arrives. x is cut to a whole number here, so a fractional x would fail the check below.
    window->OnMouseMove(static_cast<int>(x), 5);
    EXPECT_EQ(GLX::GetMousePosition(*view).x, x) << "the view sits at the window's origin";
    HoldShift(shift);
    GLX::Event press(id);
    // Called directly, so the answer is the view's own. Shift is released afterwards so that no
    // later press inherits it.
    const bool taken = view->OnMessage(*view, press);
    HoldShift(false);
    return taken;
  }

  /// The view in a view port whose view has the height and pixel scale
  /// given, laid out and aligned once; the two lists it made.
  std::pair<Call, Call> Align(float height, float scale) {
    recordingView = new (Vantor::Heap{}) GLX::Testing::RecordingView();
    recordingView->range = {5000.0f, height};
    recordingView->scale = {scale, 1.0f};
    viewPort = new (Vantor::Heap{}) GLX::ViewPort(*recordingView);
    viewPort->SetContent(*view);
    Vantor::Object layoutData;
    GLX::Core::Object::LayoutFn accommodate = nullptr, align = nullptr;
    // This hands back function pointers, and align is then called once by hand. Calls recorded
    // during setup are cleared before that, which makes index 0 the lines and index 1 the
    // highlight.
    view->OnSetLayout(layoutData, accommodate, align);
    EXPECT_EQ(align, &TransientsView::OnAlign);
    EXPECT_EQ(&view->GetContainingView(), recordingView.Get());
    renderer.calls.clear();
    align(*view, layoutData);
    EXPECT_EQ(renderer.calls.size(), 2u);
    // A failed EXPECT does not stop the function, so this keeps the indexing below within the
    // list.
    if (renderer.calls.size() < 2) return {};
    return {renderer.calls[0], renderer.calls[1]};
  }
  const Vantor::System::Graphic* Stored(Vantor::Key32 key) {
    return Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(*view, key);
  }

  Vantor::System::NullWindow mPlatform;
  Reference<StagedAnalysis, false> analysis;
  Reference<TransientsView, false> view;
  Reference<GLX::Window, false> window;
  Reference<GLX::Testing::RecordingView, false> recordingView;
  Reference<GLX::ViewPort, false> viewPort;
};

TEST_F(TransientsViewTest, StartsWithAnFFTWideHighlightBeyondAnyView) {
  EXPECT_EQ(view->GetHighlightWidth(), 2048.0f);
  EXPECT_EQ(view->GetSnapStep(), 128.0f);
  EXPECT_EQ(view->GetHighlightPosition(), 4294967296.0f);
  EXPECT_EQ(&view->GetContainingView(), Vantor::Detail::NullInstance<GLX::ViewPort::View>::instance);
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "the view retains its analysis";
}

TEST_F(TransientsViewTest, AShiftClickSnapsTheHighlightToTheGridOnTheLeft) {
  ClickTarget();
  struct Case {
    float x;
    bool shift;
    Vantor::Key32 id;
    bool taken;
    float position;
  };
  // The cases share one view and run in order, so a refused press must leave the previous 0 in
  // place. Had they been taken, the third would give 896 and the fourth 256.
  const Case cases[] = {
      {1000, true, GLX::MsgID::kMouseDown, true, 896},  // 7 x 128
      {127, true, GLX::MsgID::kMouseDown, true, 0},
      {1000, false, GLX::MsgID::kMouseDown, false, 0},  // without Shift: left where it was
      {300, true, GLX::MsgID::kMouseUp, false, 0},      // another message
      {300, true, GLX::MsgID::kMouseDown, true, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Press(c.x, c.shift, c.id), c.taken) << c.x << " " << c.shift;
    EXPECT_EQ(view->GetHighlightPosition(), c.position) << c.x << " " << c.shift;
  }
}

TEST_F(TransientsViewTest, TheHighlightWidensToWholePixelsOverTheViewsHeight) {
  ClickTarget();
  ASSERT_TRUE(Press(1000, true));
  // Takes the view out of the window before Align puts it in a view port.
  window->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
  const auto [lines, highlight] = Align(300.0f, 3.0f);
  EXPECT_EQ(highlight.kind, Vantor::System::kPrimitiveTriangles);
  ASSERT_EQ(highlight.points.size(), 6u);
  float left = highlight.points[0].x, right = left, bottom = highlight.points[0].y, top = bottom;
  for (const GLX::Point& point : highlight.points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    bottom = std::min(bottom, point.y);
    top = std::max(top, point.y);
  }
  // The snapped block is 896 to 2944. At 3 units a pixel its edges fall at pixels 298.67 and
  // 981.33, which go outwards to 298 and 982, giving 894 and 2946.
  EXPECT_EQ(left, 894.0f);
  EXPECT_EQ(right, 2946.0f);
  EXPECT_EQ(bottom, 0.0f);
  EXPECT_EQ(top, 300.0f);
  EXPECT_EQ(Stored(TransientsView::kHighlightKey), highlight.graphic);
}

TEST_F(TransientsViewTest, TransientsAreSegmentsOverTheirBandOnALogAxis) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  analysis->transients.Insert(4096.0, Analysis::Transient{100.0f, 1000.0f});
  analysis->transients.Insert(512.0, Analysis::Transient{10.0f, 30000.0f});  // inserted later, drawn first
  // A band that starts at the top of the axis leaves nothing to draw, while the one from 19999
  // still gives a short segment.
  analysis->transients.Insert(700.0, Analysis::Transient{20000.0f, 20000.0f});
  analysis->transients.Insert(800.0, Analysis::Transient{kNaN, 500.0f});
  analysis->transients.Insert(900.0, Analysis::Transient{19999.0f, 40000.0f});
  const float height = 240.0f;
  const auto [lines, highlight] = Align(height, 1.0f);
  EXPECT_EQ(lines.kind, Vantor::System::kPrimitiveLines);
  EXPECT_EQ(lines.lineWidth, 1.0f);
  EXPECT_EQ(lines.options, 0);
  struct Expected {
    float x, y;
  };
  // The axis runs from 50 to 20000 Hz, a ratio of 400, so a frequency f sits at height x ln(f /
  // 50) / ln 400. For a height of 240, 100 Hz is at about 27.8 and 1000 Hz at 120, because 20 is
  // the square root of 400.
  const float ln400 = std::log(400.0f);
  const Expected expected[] = {
      {512, 0},
      {512, height},  // clamped to the axis: 50 Hz to 20000 Hz
      {900, height * std::log(19999.0f / 50) / ln400},
      {900, height},
      {4096, height * std::log(2.0f) / ln400},
      {4096, height * std::log(20.0f) / ln400},
  };
  ASSERT_EQ(lines.points.size(), std::size(expected)) << "20000 Hz and NaN are not drawn";
  for (unsigned int i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(lines.points[i].x, expected[i].x) << i;
    EXPECT_NEAR(lines.points[i].y, expected[i].y, 1e-4f * height) << i;
  }
  EXPECT_EQ(Stored(Vantor::Key32()), lines.graphic);
  EXPECT_EQ(Vantor::Key32().GetValue(), 5381u);
}

TEST_F(TransientsViewTest, WithoutTransientsTheSegmentsAreEmptyAndTheHighlightStays) {
  const auto [lines, highlight] = Align(100.0f, 1.0f);
  // An empty line list is still recorded, so the call count and the order Align relies on stay the
  // same.
  EXPECT_EQ(lines.kind, Vantor::System::kPrimitiveLines);
  EXPECT_TRUE(lines.points.empty());
  EXPECT_EQ(highlight.kind, Vantor::System::kPrimitiveTriangles);
  EXPECT_EQ(highlight.points.size(), 6u);
}

TEST_F(TransientsViewTest, TheGeometryIsBuiltInTheRotatingPointWorkspace) {
  analysis->transients.Insert(10.0, Analysis::Transient{100.0f, 1000.0f});
  const unsigned int before = GLX::Detail::gPointWorkspaceCounter;
  const auto [lines, highlight] = Align(100.0f, 1.0f);
  EXPECT_EQ(GLX::Detail::gPointWorkspaceCounter, before + 1) << "one array for both";
  // The workspaces are a ring of four, chosen by the counter's low two bits: a counter of 5
  // beforehand gives (5 + 1) & 3 = 2. Both lists start at the same address, so the lines must be
  // with the renderer before the highlight is written over them.
  const Vantor::Array<GLX::Point>& workspace = GLX::Detail::gPointWorkspace[(before + 1) & 3];
  EXPECT_EQ(lines.data, workspace.GetData());
  EXPECT_EQ(highlight.data, workspace.GetData());
}

}  // namespace
}  // namespace Chrona::Testing

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/linux/View.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/Window.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The slice display's two presentations and its zoom keys from real pointer
// and key events: xdotool moves the pointer and presses keys in the editor's
// window on a server of the test's own, and the page is drawn by the OpenGL
// renderer there and read back.
//
// The pictures are checked against each other: the slice presentation is
// the trim presentation with the selection (white at alpha 72) and the
// hovered slice (white at alpha 28) blended over it, except on the waveform,
// which lies above the overlays, and in the columns of the marker lines,
// whose colours are checked on their own.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::System::Common::Testing::Differences;
using Vantor::System::Common::Testing::Lines;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = kPageWidth, kHeight = kPageHeight;
/// llvmpipe rounds each blend either way, and a prediction from another
/// picture carries that picture's rounding too.
constexpr int kTolerance = 2;
constexpr float kSelectedAlpha = 72.0f / 255.0f, kHoverAlpha = 28.0f / 255.0f;
/// The waveform's grey, drawn opaque.
constexpr unsigned char kWaveform = 160;
/// The trim lines: the accent at alpha 160, white while "Active"; 3 pixels wide.
constexpr std::array<float, 3> kAccent{230.0f, 255.0f, 4.0f};
constexpr float kTrimAlpha = 160.0f / 255.0f;
constexpr int kTrimWidth = 3;

/// The pixel columns [from, to) of a picture.
struct Columns {
  int from, to;
  bool Holds(int x) const { return from <= x && x < to; }
};

int Rounded(float level) { return static_cast<int>(std::lround(level)); }

class SliceDisplayOnX : public DrawnPageTest {
 protected:
  SliceDisplayOnX() : DrawnPageTest(kWidth, kHeight, true) {}

  void SetUp() override {
    DrawnPageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    page = &NewPage();
    LoadLoop(*page);
    page->SetParent(Editor().GetForeground());
    page->SetRect({0, 0, kWidth, kHeight});
    Tick(3);
  }
  /// As the page picture tests: the page goes before its instance and the
  /// window, the renderer after the window.
  void TearDown() override {
    if (page != nullptr) page->Detach();
    mPages.clear();
    CloseEditor();
    mDrawing.reset();
    PageTest::TearDown();
  }

  SliceDisplay& Display() const { return page->GetSliceDisplay(); }
  GLX::ViewPortView& View() const { return Display().GetSampleDisplay().GetView(); }
  Sampler::Group& Slice(unsigned int index) const { return *page->GetEngine().GetSlices().slices[index].value.group; }

  /// The window x of frame, inside the pixel that shows it.
  int XOf(double frame) const {
    const GLX::AbsolutePosition abs = GLX::GetAbs(Display().GetTrimMarkers());
    return static_cast<int>(std::floor(abs.position.x + frame * abs.scale.x));
  }
  /// The window column of frame's left edge, for the pictures.
  int ColumnOf(double frame) const {
    const GLX::AbsolutePosition abs = GLX::GetAbs(Display().GetTrimMarkers());
    return static_cast<int>(std::lround(abs.position.x + frame * abs.scale.x));
  }
  /// A window y in the waveform, well away from its centre line and its edges.
  int WaveY() const {
    const GLX::Rect rect = GLX::GetAbsRect(Display().GetTrimMarkers());
    return static_cast<int>(std::min(rect.y, rect.y + rect.height) + std::fabs(rect.height) / 4);
  }
  /// The rows of the waveform.
  std::pair<int, int> WaveRows() const {
    const GLX::Rect rect = GLX::GetAbsRect(Display().GetTrimMarkers());
    const float top = std::min(rect.y, rect.y + rect.height);
    return {static_cast<int>(std::ceil(top)), static_cast<int>(std::floor(top + std::fabs(rect.height)))};
  }
  /// The pointer on the trim end, where the trim markers take it.
  void OnTrimEnd() {
    const auto& trim = Display().GetTrimMarkers().GetRange(false);
    MovePointerTo(XOf(trim.Get<0>() + trim.Get<1>()) - 2, WaveY());
  }
  /// The pointer in the middle of a slice's body.
  void InSlice(unsigned int index) {
    const Engine::Slice& slice = page->GetEngine().GetSlices().slices[index].value;
    MovePointerTo(XOf(slice.start + slice.length / 2), WaveY());
  }

  /// xdotool presses keys in the editor's window while the page has the focus.
  void Press(const std::string& keys) {
    GLX::Core::desktop->SetFocus(*page);
    Vantor::System::Linux::View& view = EditorView();
    XSetInputFocus(view.GetDisplay(), view.GetXWindow(), RevertToPointerRoot, CurrentTime);
    XSync(view.GetDisplay(), False);
    ORV::Testing::RunTool("xdotool key --window " + std::to_string(view.GetXWindow()) + " " + keys);
    Tick(3);
  }

  Picture Still() { return StillPage(*page); }

  /// Waits for the view's x axis to reach (offset, range) in frames: the
  /// range to a tenth of a pixel, the offset to the pixel grid the view
  /// keeps it on; false after twenty seconds.
  bool ViewReaches(double offset, double range) {
    return TickUntil([&] {
      const double px = View().GetPixelSize().width;
      return std::fabs(View().GetOffset().x - offset) <= 0.5 * px &&
             std::fabs(View().GetViewRange().width - range) < 0.1 * px;
    });
  }
  /// What a zoom to [start, start + length) with a 32-pixel margin shows:
  /// (offset, range) in frames.
  std::pair<double, double> ZoomedTo(double start, double length) const {
    const double spare = 32.0 * length / View().GetViewSize().width;
    return {start - spare, length + 2 * spare};
  }

  OpenPage* page = nullptr;
};

/// Where the scene's pieces lie, in window pixels.
struct Scene {
  std::vector<int> starts;  ///< each slice's start
  int trimStart, trimEnd;
  GLX::Rect display;         ///< the slice display, whose inner shadow darkens its edges
  std::pair<int, int> rows;  ///< the waveform's
};

/// The columns of the marker lines: each slice's start (its gap strip and
/// handle reach 2 pixels left and 7 right; the focused slice's range lines
/// lie on starts too) and the trim's edges, widened by a pixel each side for
/// the rasteriser.
std::vector<Columns> MarkerColumns(const Scene& scene) {
  std::vector<Columns> columns;
  for (const int x : scene.starts) columns.push_back({x - 3, x + 9});
  for (const int x : {scene.trimStart, scene.trimEnd}) columns.push_back({x - kTrimWidth - 1, x + kTrimWidth + 2});
  return columns;
}

bool InAny(const std::vector<Columns>& columns, int x) {
  for (const Columns& c : columns)
    if (c.Holds(x)) return true;
  return false;
}

unsigned char& Level(Picture& picture, int x, int y, int c) {
  return picture.bytes[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c];
}

bool IsWaveform(Picture& picture, int x, int y) {
  return Level(picture, x, y, 0) == kWaveform && Level(picture, x, y, 1) == kWaveform &&
         Level(picture, x, y, 2) == kWaveform;
}

/// The slice presentation predicted from the trim one: white blended over
/// the selected and the hovered slice's columns, the rest as it is. The
/// overlays lie below the waveform's rows, which keep their colour.
Picture SlicePresentationOf(Picture trim, Columns selected, Columns hovered, std::pair<int, int> rows) {
  for (int y = rows.first; y < rows.second; ++y)
    for (int x = 0; x < trim.width; ++x) {
      if (IsWaveform(trim, x, y)) continue;
      const float alpha = selected.Holds(x) ? kSelectedAlpha : hovered.Holds(x) ? kHoverAlpha : 0.0f;
      for (int c = 0; c < 3; ++c) {
        unsigned char& level = Level(trim, x, y, c);
        level = static_cast<unsigned char>(Rounded(level + (255.0f - level) * alpha));
      }
    }
  return trim;
}

/// picture inside the display only, with the marker columns and the
/// display's shadowed edges black.
Picture Masked(Picture picture, const Scene& scene) {
  const std::vector<Columns> markers = MarkerColumns(scene);
  constexpr float kShadow = 5;
  const GLX::Rect& d = scene.display;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const float u = x + 0.5f - d.x, v = y + 0.5f - d.y;
      const bool inside = kShadow < u && u < d.width - kShadow && kShadow < v && v < d.height - kShadow;
      if (!inside || InAny(markers, x))
        for (int c = 0; c < 3; ++c) Level(picture, x, y, c) = 0;
    }
  return picture;
}

// A trim inside the loop, the second slice focused and the third hovered.
// Both pictures hold the trim and its shading outside (black at alpha 96);
// only the slice presentation holds the fills, the slice lines and handles
// and the focus range.
TEST_F(SliceDisplayOnX, ThePointerOnTheTrimMarkersTakesTheSliceLayersAwayAndLightsTheTrim) {
  Engine& engine = page->GetEngine();
  Engine::TrimTransaction::Create(engine)->SetValue(kHit / 2, 3 * kHit);
  ASSERT_EQ(engine.GetSlices().slices.GetSize(), 4u);
  SliceDisplay& display = Display();
  page->GetSelection().SetFocus(Slice(1));
  display.Update();
  Tick(3);
  InSlice(2);
  ASSERT_EQ(display.GetHoverOverlay().GetCount(), 1u) << "the pointer hovers the third slice";
  ASSERT_EQ(display.GetFlags(), 0);
  const Picture slices = Still();

  OnTrimEnd();
  EXPECT_EQ(display.GetFlags(), SliceDisplay::kTrimHover);
  EXPECT_EQ(display.GetAppliedFlags(), SliceDisplay::kTrimHover);
  EXPECT_TRUE(display.GetTrimMarkers().CheckState(Vantor::Key32("Active")));
  GLX::Object* const sliceLayers[] = {&display.GetSelectedOverlay(), &display.GetHoverOverlay(),
                                      &display.GetRangeMarkers(), &display.GetMarkers()};
  for (GLX::Object* layer : sliceLayers) EXPECT_TRUE(GLX::HasExited(*layer)) << layer->GetClass().GetName();
  EXPECT_FALSE(GLX::HasExited(display.GetDimOverlay()));
  const Picture trim = Still();
  ASSERT_EQ(trim.width, kWidth);
  ASSERT_EQ(slices.width, kWidth);

  Scene scene{{}, ColumnOf(kHit / 2), ColumnOf(kHit / 2 + 3 * kHit), GLX::GetAbsRect(display), WaveRows()};
  for (const auto& entry : engine.GetSlices().slices) scene.starts.push_back(ColumnOf(entry.value.start));
  const int y = WaveY();
  // The trim end's line, 3 pixels inside the end: white, or the accent at
  // alpha 160 over what lies beside it.
  const std::array<int, 3> under = slices.At(scene.trimEnd - kTrimWidth - 3, y);
  for (int x = scene.trimEnd - kTrimWidth; x < scene.trimEnd; ++x)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(std::to_string(x) + ", channel " + std::to_string(c));
      EXPECT_NEAR(trim.At(x, y)[c], 255, kTolerance);
      EXPECT_NEAR(slices.At(x, y)[c], Rounded(under[c] + (kAccent[c] - under[c]) * kTrimAlpha), kTolerance);
    }
  // Outside the trim the background (22) is shaded in both.
  for (const int x : {scene.trimStart - kTrimWidth - 4, scene.trimEnd + kTrimWidth + 4})
    for (const Picture* picture : {&slices, &trim}) EXPECT_NEAR(picture->At(x, y)[1], 14, kTolerance) << x;
  // The last slice's black start line and its accent handle show only with
  // the slices. (They once stayed: the slice markers drew without their
  // layer's opacity, so their exit fade never showed.)
  // The line is dotted: every other row is black.
  const int line = scene.starts[3];
  const auto darkest = [line, y](const Picture& picture) {
    int level = 255;
    for (int row = y; row < y + 4; ++row) level = std::min(level, picture.At(line, row)[1]);
    return level;
  };
  EXPECT_LT(darkest(slices), 8);
  EXPECT_GT(darkest(trim), 16) << "the start line is gone";
  const int handleY = scene.rows.second - 2;
  EXPECT_GT(slices.At(line + 1, handleY)[1], 200);
  EXPECT_LT(trim.At(line + 1, handleY)[1], 64) << "the handle is gone";
  // The focus range's start line: the opaque accent, then gone.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(slices.At(scene.starts[1] + 1, y)[c], kAccent[c], kTolerance) << c;
  EXPECT_LT(trim.At(scene.starts[1] + 1, y)[1], 64) << "the focus range is gone";
  // Everywhere else the slice presentation is the trim one with the
  // selected and hovered fills over it.
  const Picture predicted =
      SlicePresentationOf(trim, {scene.starts[1], scene.starts[2]}, {scene.starts[2], scene.starts[3]}, scene.rows);
  const std::vector<std::string> differences = Differences(Masked(slices, scene), Masked(predicted, scene), kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

// The trim presentation once stayed when the pointer left the trim markers:
// leaving them, whichever way, clears the hover flag and brings the slice
// layers back, every time, and the page looks as before.
TEST_F(SliceDisplayOnX, ThePointerLeavingTheTrimMarkersBringsTheSlicePresentationBack) {
  SliceDisplay& display = Display();
  page->GetSelection().SetFocus(Slice(1));
  InSlice(2);
  const Picture before = Still();
  const struct {
    const char* name;
    std::function<void()> leave;
  } ways[] = {
      {"into a slice", [this] { InSlice(2); }},
      {"far left", [this] { MovePointerTo(XOf(kHit / 8), WaveY()); }},
      {"below, onto the page", [this] { MovePointerTo(XOf(kHit), WaveRows().second + 100); }},
      {"out of the window",
       [this] {
         ORV::Testing::RunTool("xdotool mousemove 1270 790");
         ASSERT_TRUE(TickUntil([] { return GLX::Core::IsNull(GLX::Core::desktop->GetMouseOver()); }));
       }},
      {"a drag released out of the window",
       [this] {
         ORV::Testing::RunTool("xdotool mousedown 1");
         Tick(3);
         ORV::Testing::RunTool("xdotool mousemove 1270 790 mouseup 1");
         ASSERT_TRUE(TickUntil([] { return GLX::Core::IsNull(GLX::Core::desktop->GetMouseOver()); }));
       }},
  };
  GLX::Object* const sliceLayers[] = {&display.GetSelectedOverlay(), &display.GetHoverOverlay(),
                                      &display.GetRangeMarkers(), &display.GetMarkers()};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    OnTrimEnd();
    ASSERT_EQ(display.GetFlags(), SliceDisplay::kTrimHover);
    way.leave();
    Tick(3);
    EXPECT_EQ(display.GetFlags(), 0);
    EXPECT_EQ(display.GetAppliedFlags(), 0);
    EXPECT_FALSE(display.GetTrimMarkers().CheckState(Vantor::Key32("Active")));
    for (GLX::Object* layer : sliceLayers) EXPECT_TRUE(GLX::HasEntered(*layer)) << layer->GetClass().GetName();
    InSlice(2);
    const std::vector<std::string> differences = Differences(Still(), before, kTolerance);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
  }
}

TEST_F(SliceDisplayOnX, UpZoomsToTheFocusedSliceAndDownShowsTheWholeLoop) {
  const Engine::Slice& slice = page->GetEngine().GetSlices().slices[1].value;
  page->GetSelection().SetFocus(Slice(1));
  InSlice(2);
  const double whole = View().GetViewRange().width;
  ASSERT_NEAR(whole, kLoopFrames, 1.0) << "the whole loop shows";
  const auto [offset, range] = ZoomedTo(slice.start, slice.length);
  Press("Up");
  // Three frames are at most a tenth of a second of the quarter.
  EXPECT_GT(View().GetViewRange().width, range + 1.0) << "still zooming";
  EXPECT_TRUE(ViewReaches(offset, range)) << View().GetOffset().x << ", " << View().GetViewRange().width;
  Press("Down");
  EXPECT_TRUE(ViewReaches(0.0, whole)) << View().GetOffset().x << ", " << View().GetViewRange().width;
}

// Down pressed while Up still zooms in once lost to the zoom's end.
TEST_F(SliceDisplayOnX, DownWhileUpStillZoomsShowsTheWholeLoop) {
  const Engine::Slice& slice = page->GetEngine().GetSlices().slices[1].value;
  page->GetSelection().SetFocus(Slice(1));
  InSlice(2);
  const double whole = View().GetViewRange().width;
  Press("Up");
  ASSERT_GT(View().GetViewRange().width, ZoomedTo(slice.start, slice.length).second + 1.0) << "still zooming";
  Press("Down");
  ASSERT_TRUE(TickUntil([] { return GLX::Animation::GetNumActive() == 0; })) << "every animation ends";
  EXPECT_TRUE(ViewReaches(0.0, whole)) << View().GetOffset().x << ", " << View().GetViewRange().width;
}

// The pointer resting on the trim markers is enough: trim mode is off.
TEST_F(SliceDisplayOnX, UpZoomsToTheTrimWhileThePointerRestsOnTheTrimMarkers) {
  Engine& engine = page->GetEngine();
  Engine::TrimTransaction::Create(engine)->SetValue(kHit / 2, 3 * kHit);
  page->GetSelection().SetFocus(Slice(1));
  Display().Update();
  Tick(3);
  OnTrimEnd();
  ASSERT_EQ(Display().GetFlags(), SliceDisplay::kTrimHover);
  const auto [offset, range] = ZoomedTo(kHit / 2, 3 * kHit);
  Press("Up");
  EXPECT_TRUE(ViewReaches(offset, range)) << View().GetOffset().x << ", " << View().GetViewRange().width;
}

}  // namespace
}  // namespace Kerf::Editor::Testing

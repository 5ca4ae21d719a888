/*
 * Draws a snapshot of an object into a 40 by 30 canvas and compares each pixel with a picture
 * worked out by hand. Two renderers that ignore styles supply the parent's blue and the source's
 * red bar, so the result depends on the capture and on where the snapshot is placed. The snapshot
 * is created, refreshed and then positioned before its own renderer draws it inside the canvas
 * callback.
 */
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Snapshot.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using System::Common::Testing::Picture;

/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 1;

/// Fills its object's box with a background colour (reported, not drawn) and
/// draws a red bar at (2, 1)-(8, 4) inside it, off centre so that a flipped
/// picture shows.
class BarRenderer final : public Core::Renderer {
 public:
  explicit BarRenderer(Core::BackgroundColour background) noexcept : mBackground(background) {}

  Core::BackgroundColour GetBackgroundColour() const override { return mBackground; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool) override {
    // The bar is made on the first draw and kept for later ones, so Core::desktop must have its
    // renderer by then.
    if (!mBar.Get()) {
      // Two triangles share the diagonal (2, 1)-(8, 4) and together cover 6 by 3 units.
      const Point corners[6] = {{2, 1}, {8, 1}, {8, 4}, {2, 1}, {8, 4}, {2, 4}};
      mBar = &Core::desktop->GetRenderer().CreatePrimitives(System::kPrimitiveTriangles, {corners, 6}, 0, 1);
    }
    // The node's position is scaled before the offset is added: with offset (3, 4), scale 2 and a
    // node at (5, 7), the bar's origin lands at (13, 18).
    const System::Transform at{matrix.offset.x + node.GetPosition().x * matrix.scale.x,
                               matrix.offset.y + node.GetPosition().y * matrix.scale.y,
                               matrix.scale.x,
                               matrix.scale.y,
                               0,
                               matrix.opacity};
    mBar->Render(at, {1, 0, 0, 1});
  }

 private:
  Core::BackgroundColour mBackground;
  Reference<System::Graphic, false> mBar;
};

/// An object drawn by a given renderer, whatever its style.
class BarObject final : public Object {
 public:
  explicit BarObject(Core::Renderer& renderer) : mRenderer(renderer) { SetRenderer(renderer, 0); }
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override {
    Object::OnSetLayout(layoutData, accommodate, align);
    // Set again after the base call, so the given renderer stands whatever that call chose from
    // the layout data.
    SetRenderer(mRenderer, 0);
  }

 private:
  // Held by reference, so the renderer must outlive the object.
  Core::Renderer& mRenderer;
};

/// Captures at density 1, where the renderer draws into bitmaps.
class SnapshotPictureTest : public PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    if (!g_canrendertotexture) GTEST_SKIP() << "the renderer cannot draw into bitmaps";
    if (System::GetMaxDpiFactor() != 1) GTEST_SKIP() << "the picture is captured at density 1";
  }
};

TEST_P(SnapshotPictureTest, TheCapturedPictureShowsTheSourceOverItsParentsColourWhereTheSnapshotStands) {
  // Declared before the objects that refer to them, so both renderers are destroyed after those
  // objects.
  BarRenderer blue({true, {0, 0, 1, 1}});
  BarRenderer bar({});
  const Reference<Object> parent(new (Heap{}) BarObject(blue));
  const Reference<Object> source(new (Heap{}) BarObject(bar));
  source->SetParent(*parent);
  // The source's own place (5, 7) must not show in the result: the picture is expected at the
  // snapshot's position (20, 10), with the source's size of 10 by 6.
  source->SetRect({5, 7, 10, 6});
  const Reference<Object> snapshot(Detail::CreateSnapshot(*source, false));
  Core::Object::Internal::Refresh(*snapshot);
  snapshot->SetPosition({20, 10});

  const Picture drawn = mDrawing->Draw(40, 30, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
    Core::Matrix matrix;
    matrix.canvas = &canvas;
    matrix.clip[2] = 40;
    matrix.clip[3] = 30;
    snapshot->GetRenderer().OnDraw(matrix, *snapshot, false);
  });
  // Stops here if the read failed, before the loops index pixels that are not there.
  ASSERT_EQ(drawn.width, 40) << "the canvas could not be read";
  std::vector<std::string> wrong;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // u and v are the pixel's place inside the snapshot. Pixel (23, 12) gives (3, 2), inside the
      // bar, so red; (20, 10) gives (0, 0), so blue; (19, 10) gives u = -1, so black. A picture
      // flipped top to bottom would have the bar in rows 2 to 4 instead of 1 to 3 and fail.
      const int u = x - 20;
      const int v = y - 10;
      const bool inside = u >= 0 && u < 10 && v >= 0 && v < 6;
      const bool red = u >= 2 && u < 8 && v >= 1 && v < 4;
      const std::array<int, 3> expected = !inside ? std::array<int, 3>{0, 0, 0}
                                          : red   ? std::array<int, 3>{255, 0, 0}
                                                  : std::array<int, 3>{0, 0, 255};
      const std::array<int, 3> level = drawn.At(x, y);
      for (int c = 0; c < 3; ++c)
        if (level[c] < expected[c] - kTolerance || level[c] > expected[c] + kTolerance) {
          wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(level[0]) + " " +
                          std::to_string(level[1]) + " " + std::to_string(level[2]));
          // One entry per pixel, however many of its channels are off, so the count below is a
          // count of pixels.
          break;
        }
    }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels differ, the first " << (wrong.empty() ? "" : wrong[0]);
}

INSTANTIATE_TEST_SUITE_P(Paths, SnapshotPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing

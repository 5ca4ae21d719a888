/*
 * Renders only the guide's dimming over a plain background and compares pixels with computed
 * colours, once for each value of the bool parameter, which selects the renderer path. The fixture
 * starts the picture renderer first and builds the desktop, library, styles and view on it.
 * DrawGuide then puts a guide straight into the view, writes the highlight by hand and calls the
 * guide's renderer, so no step, click or running clock is involved.
 */
#include "instrument/ui/Tutorial.h"

#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TutorialPrivate.h"
#include "instrument/ui/tests/TutorialTesting.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

// The guide's dimming drawn by the OpenGL renderer under Xvfb and read back:
// the ellipse around the control keeps what lies below, the rest is darkened
// by black at 112 / 255.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

const Engine::Class kPictureClass(0x3007u, L"Dimmed", Vantor::Key32("Dimmed"), 1, 0x3000000, L"dim");

constexpr int kWidth = 200;
constexpr int kHeight = 120;
// Three different values, so that swapped channels would show. Dimmed by 1 - 112 / 255 they become
// about 112, 84 and 56.
constexpr int kBackground[3] = {200, 150, 100};

class TutorialPictureTest : public ORV::Testing::ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ORV::Instance& instance = Open();
    mDrawing = std::make_unique<Vantor::System::Common::Testing::PictureRenderer>(GetParam());
    // Checked before the desktop is given the renderer. A skip returns here with the references
    // below still null, which TearDown accepts.
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on this path (is DISPLAY set?)";
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mDrawing->Get());
    mLibrary = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(kPictureClass);
    view = new (Vantor::Heap{}) GuideView({kWidth, kHeight});
    view->prefs = new (Vantor::Heap{}) ORV::PrefsDialog(*view, instance);
  }
  // Releases in the reverse order of SetUp: the view before the styles and library it was built
  // after, and the renderer behind them.
  void TearDown() override {
    view = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    mDrawing = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  /// The guide over the view as it is started, shown at once, with highlight.
  Picture DrawGuide(const GLX::Rect& highlight) {
    Tutorial& guide = *new (Vantor::Heap{}) Tutorial(*view, false);
    guide.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
    // Setting the parent directly takes the place of the guide's own start, which would wait for
    // the dialog; the fit alignment above stretches it over the view.
    guide.SetParent(*view);
    // A guide begins hidden and fades in; skipping the fade gives the dimming its full strength in
    // the one picture taken.
    GLX::SkipEnter(guide, GLX::kEnterFade);
    Tutorial::Private::GetHighlight(guide) = highlight;
    GLX::Core::Object::Internal::Refresh(*view);
    GLX::Core::Object::Internal::Refresh(*view);
    // The overlay has the guide's size, so a wrong layout would leave part of the picture
    // undimmed.
    EXPECT_EQ(guide.GetSize(), (GLX::Size{kWidth, kHeight}));
    const Vantor::System::Colour background{kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f,
                                            1};
    return mDrawing->Draw(kWidth, kHeight, background, [&](Vantor::System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      // Calling the renderer directly leaves out the guide's children, so the pixels hold just
      // background and dimming.
      guide.GetRenderer().OnDraw(matrix, guide, true);
    });
  }

  std::unique_ptr<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
  Reference<GLX::Library, false> mLibrary;
  Reference<Styles, false> mStyles;
  Reference<GuideView, false> view;
};

TEST_P(TutorialPictureTest, InsideTheEllipseTheViewShowsAndOutsideItIsDimmed) {
  // The ellipse has its centre at (96, 46) and half axes of 56 and 26. The spot (45, 24) lies in
  // the rectangle, yet (51 / 56)² + (22 / 26)² is about 1.55, above 1, so it must be dark; (50,
  // 46) gives 0.67 and stays bright.
  const Picture picture = DrawGuide({40, 20, 112, 52});
  // Stops before At is asked for pixels of a picture that was not read back.
  ASSERT_EQ(picture.width, kWidth) << "the window could not be read back";
  struct Spot {
    int x, y;
    bool dimmed;
    const char* where;
  };
  for (const Spot& spot : {Spot{96, 46, false, "the centre"}, Spot{50, 46, false, "inside, near the left end"},
                           Spot{96, 25, false, "inside, near the top"}, Spot{5, 5, true, "a corner of the view"},
                           Spot{45, 24, true, "the highlight's corner, outside the ellipse"},
                           Spot{190, 110, true, "far from the control"}}) {
    for (int channel = 0; channel < 3; ++channel) {
      // 0.4392157 is 112 / 255. The tolerance of one level covers rounding, as 200 becomes 112.16.
      const double expected = kBackground[channel] * (spot.dimmed ? 1 - 0.4392157 : 1.0);
      EXPECT_LE(std::fabs(picture.At(spot.x, spot.y)[channel] - expected), 1.0)
          << spot.where << ", channel " << channel;
    }
  }
}

TEST_P(TutorialPictureTest, WithoutAHighlightTheWholeViewIsDimmed) {
  const Picture picture = DrawGuide({0, 0, 0, 0});
  ASSERT_EQ(picture.width, kWidth) << "the window could not be read back";
  // Samples 18 rows of 23 points in the green channel, from corner to corner, instead of reading
  // all pixels.
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 9)
      ASSERT_LE(std::abs(picture.At(x, y)[1] - 84), 1) << x << "," << y;  // 150 × (1 − 112 / 255)
}

// The parameter reaches PictureRenderer in SetUp; the name function tells the two runs apart in
// the test's output.
INSTANTIATE_TEST_SUITE_P(BothPaths, TutorialPictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Shaders" : "Fixed"; });

}  // namespace
}  // namespace Plexa::Testing

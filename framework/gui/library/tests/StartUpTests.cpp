/*
 * Creates the library over a recording renderer and checks which calls it makes, in which order,
 * and what it writes into the global density and renderer tables. The start-up cases vary the
 * render-to-texture option and the screen density; further tests cover a renderer that fails to
 * start and the full path from the high-density option to the library's density. Options, status
 * and starting values must be set before the library is acquired, because they are read or
 * overwritten during its construction.
 */
#include "framework/gui/library/Library.h"

#include "framework/gui/library/tests/DenseDisplay.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/GeometryTesting.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// One start-up: the render-to-texture option as the renderer reports it
/// (absent, or its value) and the largest screen density.
struct StartUpCase {
  const char* name;
  bool hasOption;
  unsigned int option;
  unsigned int density;
  unsigned char flags;
};

// The expected flags differ in their top bit alone, 127 + 128 = 255, which needs the option both
// present and nonzero. Density does not change them.
const StartUpCase kStartUps[] = {
    {"OptionAbsent", false, 0, 1, 127},
    {"OptionOff", true, 0, 1, 127},
    {"OptionOn", true, 1, 1, 255},
    {"OptionOnAtDensityTwo", true, 1, 2, 255},
};

/// The platform library over a screen of density 2 when the case asks for
/// it, with high-density output on as the renderer's creation would turn it
/// on there.
class StartUpTest : public LibraryTest, public ::testing::WithParamInterface<StartUpCase> {
 protected:
  void SetUp() override {
    // Cases of density 1 need no special display and leave both members empty.
    if (GetParam().density == 1) return;
    mDisplay = std::make_unique<DenseDisplay>();
    if (!mDisplay->GetProblem().empty()) GTEST_SKIP() << mDisplay->GetProblem();
    mPlatform = &System::AquireLibrary();
    System::g_enableretina = true;
    ASSERT_EQ(System::GetMaxDpiFactor(), GetParam().density);
  }
  void TearDown() override {
    System::g_enableretina = false;
    // The platform library is let go before the display it was opened on.
    mPlatform = nullptr;
    mDisplay.reset();
  }

  std::unique_ptr<DenseDisplay> mDisplay;
  Reference<Vantor::Object, false> mPlatform;
};

std::vector<std::string> Repeat(const std::string& event, unsigned int count) {
  return std::vector<std::string>(count, event);
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_P(StartUpTest, MakesTheSharedGraphicsAsksTheStatusMakesTheTrianglesThenReadsTheOptions) {
  if (GetParam().hasOption) renderer.configuration.Insert(System::kRenderToTextureOption, GetParam().option);
  Reference<Library> held(Aquire());
  // Seven shared graphics come before the status query and nine triangles after it, 16 calls in
  // all. The circles have 240 points, which is 80 triangles of 3. The whole list is compared, so
  // an extra, missing or reordered call fails.
  const std::vector<std::string> expected = Join({
      {"BeginAccess", "primitives 2 6 0", "primitives 2 240 0", "primitives 2 240 1", "primitives 0 2 0",
       "primitives 0 2 0", "primitives 0 2 2", "primitives 0 2 2", "Status"},
      Repeat("primitives 2 3 1", 9),
      {"GetConfiguration", "EndAccess"},
  });
  EXPECT_EQ(renderer.events, expected);
  for (const RecordingRenderer::Call& call : renderer.calls) EXPECT_EQ(call.lineWidth, 1.0f);
}

TEST_P(StartUpTest, WritesTheDensityAndRendererTables) {
  if (GetParam().hasOption) renderer.configuration.Insert(System::kRenderToTextureOption, GetParam().option);
  // Values no start-up writes, so that each one seen was written.
  Library::kRenderDensity[0] = Library::kRenderDensity[1] = 0xEE;
  kCreateRendererFlags = 0;
  // Starts as the opposite of the expected value: a case with flags 127 begins with true and must
  // end with false, so a start-up that leaves it alone is noticed.
  g_canrendertotexture = GetParam().flags != 255;
  Reference<Library> held(Aquire());
  const unsigned char d = static_cast<unsigned char>(GetParam().density);
  // The first two entries follow the screen's density and the other six are the same in each case:
  // density 2 gives 2, 2, 1, 2, 4, 8, 16, 0.
  EXPECT_EQ(std::vector<unsigned char>(Library::kRenderDensity, Library::kRenderDensity + 8),
            (std::vector<unsigned char>{d, d, 1, 2, 4, 8, 16, 0}));
  EXPECT_EQ(kCreateRendererFlags, GetParam().flags);
  EXPECT_EQ(g_canrendertotexture, GetParam().flags == 255);
  EXPECT_EQ(held->GetMaxDensity(), GetParam().density);
  EXPECT_EQ(held->GetMaxDensityFactor(), static_cast<float>(GetParam().density));
  EXPECT_EQ(Detail::GetDensityFactor(), static_cast<float>(GetParam().density)) << "the geometry's D";
  EXPECT_EQ(&Detail::GetGeometryRenderer(), &renderer);
}

/// The point at angle a of the circle inscribed in the unit square.
Point OnUnitCircle(double a) {
  // Sine drives x and cosine drives y, so angle 0 is (0.5, 1) and a quarter turn is (1, 0.5). The
  // order of the points matters, since the test compares them one by one.
  return {static_cast<float>(0.5 + std::sin(a) * 0.5), static_cast<float>(0.5 + std::cos(a) * 0.5)};
}

TEST_P(StartUpTest, TheSharedGraphicsLieInTheUnitSquare) {
  Reference<Library> held(Aquire());
  // An assertion rather than an expectation, because the lines below index calls 0 to 15.
  ASSERT_EQ(renderer.calls.size(), 16u);
  const std::vector<Point> square{{0, 0}, {0, 1}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(renderer.calls[0].points, square);
  // 80 fan triangles at any density below 128.
  std::vector<Point> circle;
  // 80 steps of pi / 40 make one full turn of 2 pi, so the last triangle closes the fan.
  const double step = std::numbers::pi / 40;
  for (int i = 0; i < 80; ++i)
    circle.insert(circle.end(), {Point{0.5f, 0.5f}, OnUnitCircle(i * step), OnUnitCircle((i + 1) * step)});
  // Compared with a tolerance, since the sines and cosines may be rounded differently here. The
  // second circle must equal the first exactly.
  EXPECT_TRUE(PointsNear(renderer.calls[1].points, circle, 1e-5f));
  EXPECT_EQ(renderer.calls[2].points, renderer.calls[1].points) << "the multisampled circle";
  const std::vector<Point> across{{0, 0}, {1, 0}};
  const std::vector<Point> down{{0, 0}, {0, 1}};
  EXPECT_EQ(renderer.calls[3].points, across);
  EXPECT_EQ(renderer.calls[4].points, down);
  EXPECT_EQ(renderer.calls[5].points, across);
  EXPECT_EQ(renderer.calls[6].points, down);
  // The first seven calls are the square, two circles and four lines, so triangle i is call 7 + i.
  for (unsigned int i = 0; i < 9; ++i) {
    const Point* corners = Detail::kTriangles[i].points;
    EXPECT_EQ(renderer.calls[7 + i].points, std::vector<Point>(corners, corners + 3)) << "triangle " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, StartUpTest, ::testing::ValuesIn(kStartUps),
                         [](const ::testing::TestParamInfo<StartUpCase>& info) { return info.param.name; });

TEST_F(LibraryTest, AFailedRendererIsReportedOncePerConstructionAndTheLibraryStillStarts) {
  const std::wstring text =
      L"Could not start OpenGL 2.1\nPlease ensure your graphics drivers are up-to-date.\n"
      L"The latest drivers can be downloaded from your GPU manufacturer's website.";
  // Must be set before the library is acquired, as the status is asked for during construction.
  renderer.status = false;
  const LogCapture log;
  Reference<Library, false> held(&Aquire());
  ASSERT_EQ(messageBoxes.boxes.size(), 1u);
  const MessageBoxCounter::Box& box = messageBoxes.boxes[0];
  EXPECT_EQ(box.kind, 0u);
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.buttons, 0u);
  EXPECT_EQ(box.defaultButton, 0u);
  // The box keeps its line breaks, while the log has the same text on one line with a space for
  // each break.
  EXPECT_EQ(log.GetLines(), (std::vector<std::string>{"Could not start OpenGL 2.1 Please ensure your graphics drivers "
                                                      "are up-to-date. The latest drivers can be downloaded from "
                                                      "your GPU manufacturer's website."}));
  EXPECT_EQ(renderer.calls.size(), 16u) << "every shared graphic is made all the same";
  EXPECT_TRUE(Null().IsA<Library::NullObject>());
  // The library is still held, so this hands back the existing one and the renderer's status is
  // not reported again.
  Aquire();
  EXPECT_EQ(messageBoxes.boxes.size(), 1u) << "the same library is not made again";
  // Letting go of the held reference ends the library, so the next call constructs a new one and
  // reports the failure once more.
  held = nullptr;
  held = &Aquire();
  EXPECT_EQ(messageBoxes.boxes.size(), 2u) << "one for the new construction";
  renderer.status = true;
  held = nullptr;
  held = &Aquire();
  EXPECT_EQ(messageBoxes.boxes.size(), 2u) << "a renderer that started is not reported";
}

/// The whole chain on a screen of density 2: the renderer's creation turns
/// high-density output on from its option, and the library takes the
/// density the platform then reports.
class DenseScreenTest : public LibraryTest, public ::testing::WithParamInterface<unsigned int> {
 protected:
  // The display is a member, so it already exists here, before the platform library is acquired.
  void SetUp() override {
    if (!mDisplay.GetProblem().empty()) GTEST_SKIP() << mDisplay.GetProblem();
    mPlatform = &System::AquireLibrary();
  }
  void TearDown() override {
    // Both switches are globals that outlast the test, and creating a renderer can change them, so
    // they are put back for the tests that follow.
    System::g_enableretina = false;
    System::g_truefullscreen = true;
  }

  // Declared before mPlatform: members are destroyed in reverse order, so the platform library is
  // released while the display still exists.
  DenseDisplay mDisplay;
  Reference<Vantor::Object, false> mPlatform;
};

TEST_P(DenseScreenTest, TheDensityFollowsTheHighDensityOption) {
  System::Renderer::Configuration options;
  options.Insert(System::kRetinaOption, GetParam());
  Reference<Library> held(AquireLibrary(*mPool, options));
  // The screen has density 2 in both runs. Option 1 gives a library density of 2, and option 0
  // holds it at 1.
  const unsigned char d = GetParam() != 0 ? 2 : 1;
  EXPECT_EQ(held->GetMaxDensity(), d);
  EXPECT_EQ(std::vector<unsigned char>(Library::kRenderDensity, Library::kRenderDensity + 8),
            (std::vector<unsigned char>{d, d, 1, 2, 4, 8, 16, 0}));
}

INSTANTIATE_TEST_SUITE_P(RetinaOption, DenseScreenTest, ::testing::Values(1u, 0u));

}  // namespace
}  // namespace Vantor::GLX::Testing

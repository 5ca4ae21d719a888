/*
 * Checks how ValueDisplay looks, by comparing pixels read back from a real renderer with each
 * other instead of with stored images. The fixture builds the renderer, library, styles and
 * display in that order, and Draw lays the display out and paints it on black into a picture.
 * Tests change the texts between two Draw calls and compare the grey levels, with a small
 * tolerance for rounding. Field positions are read after a Draw, because the size is set there.
 * Without a working OpenGL renderer the tests are skipped.
 */
#include "instrument/ui/ValueDisplay.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "instrument/ui/Styles.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The value display in the framework's header style, drawn by the OpenGL
// renderer under Xvfb and read back: dimmed until its first value, and a
// long name cut inside its own field.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;
namespace GLX = Vantor::GLX;

const Engine::Class kPictureClass(0x5644u, L"Kerf", Vantor::Key32("ValueDisplayKerf"), 1, 0x3000000, L"vd");

// Used both as the display's size and as the picture's size, so a field's x position can serve
// directly as a pixel column.
constexpr int kWidth = 160;
constexpr int kHeight = 24;
/// Levels llvmpipe may round either way, and the blend of dimmed glyph
/// edges, which a per-layer or a whole-object fade rounds differently.
constexpr int kTolerance = 6;

/// Where a field lies along the display.
struct Field {
  float x;
  float width;
};

Field FieldOf(const GLX::Object& field) { return {field.GetPosition().x, field.GetSize().width}; }

// Takes one colour byte of the pixel as its level, which is enough for texts compared as shades of
// grey over black.
int Grey(const Picture& picture, int x, int y) { return picture.At(x, y)[1]; }

class ValueDisplayPictureTest : public ORV::Testing::ShellTest {
 protected:
  // The skip returns before the desktop, library, styles and display are acquired, so display
  // stays null; the test body does not run then, but TearDown still does and has to cope with the
  // null references.
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    mDrawing = std::make_unique<Vantor::System::Common::Testing::PictureRenderer>(true);
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer (is DISPLAY set?)";
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mDrawing->Get());
    mLibrary = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(kPictureClass);
    display = new (Vantor::Heap{}) ValueDisplay();
  }
  // Releases in the reverse order of SetUp: the display before the styles and library it was built
  // with, and the renderer after them. The windows are closed before the base fixture goes.
  void TearDown() override {
    display = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    mDrawing = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  // Drives the renderer directly, without a window's paint cycle. The clip's far edges are set to
  // the picture's size, and the opaque black background makes a faded pixel equal to its level
  // times the opacity.
  Picture Draw() {
    display->SetSize({kWidth, kHeight});
    GLX::Core::Object::Internal::Refresh(*display);
    GLX::Core::Object::Internal::Refresh(*display);
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      display->GetRenderer().OnDraw(matrix, *display, true);
    });
  }
  // The range is half open, from left up to but not including right, and is clamped to the
  // picture. An empty range or an empty picture gives 0, so a test for a minimum brightness fails
  // on it.
  static int Brightest(const Picture& picture, int left, int right) {
    int level = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x)
        level = std::max(level, Grey(picture, x, y));
    return level;
  }

  std::unique_ptr<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
  Reference<GLX::Library, false> mLibrary;
  Reference<Styles, false> mStyles;
  Reference<ValueDisplay, false> display;
};

// The null style is the fallback of both child lookups. Comparing against the fallback alone would
// let a missing child pass, so the value's style is also checked to be a real one.
TEST_F(ValueDisplayPictureTest, ItTakesTheHeaderStyleAndItsFieldsTheChildStyles) {
  const GLX::Style& own = styles->Get(StyleID::kHeaderValueDisplay);
  ASSERT_NE(&own, Vantor::Detail::NullInstance<GLX::Style>::instance) << "the sheet has it";
  EXPECT_EQ(&display->GetBaseStyle(), &own);
  GLX::Style& style = const_cast<GLX::Style&>(own);
  GLX::Style& none = *Vantor::Detail::NullInstance<GLX::Style>::instance;
  EXPECT_EQ(&display->GetNameField().GetBaseStyle(), &style.QueryChildByID(Vantor::Key32("param"), none));
  EXPECT_EQ(&display->GetValueField().GetBaseStyle(), &style.QueryChildByID(Vantor::Key32("value"), none));
  EXPECT_NE(&display->GetValueField().GetBaseStyle(), &none);
}

// The first value shown has the same name and text as the placeholder, "Value" and 0.0%, so the
// two pictures can differ in opacity alone. The brightness check keeps two blank pictures from
// counting as a match.
TEST_F(ValueDisplayPictureTest, ItIsDrawnDimmedUntilTheFirstValueAndOpaqueAfter) {
  const Picture dimmed = Draw();
  ASSERT_EQ(dimmed.width, kWidth) << "the window could not be read back";
  display->DisplayPercent(Vantor::WString(L"Value"), 0.0f);
  const Picture opaque = Draw();
  ASSERT_EQ(opaque.width, kWidth);
  EXPECT_GT(Brightest(opaque, 0, kWidth), 120) << "the texts are drawn";
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Over black, three quarters opacity scales the level: an opaque 200 expects 150, and a
      // dimmed level from 144 to 156 still passes.
      const int expected = static_cast<int>(std::lround(0.75 * Grey(opaque, x, y)));
      differing += std::abs(Grey(dimmed, x, y) - expected) > kTolerance;
    }
  EXPECT_EQ(differing, 0) << "the same texts at three quarters over black";
  display->DisplayPercent(Vantor::WString(L"Value"), 0.0f);
  const Picture again = Draw();
  EXPECT_EQ(again.bytes, opaque.bytes) << "no call dims it again";
}

// An empty name gives the reference picture and the value's reference place. The long name must
// then change neither the value's field nor any pixel from the value's left edge to the end of the
// display.
TEST_F(ValueDisplayPictureTest, ALongNameIsCutInsideItsFieldAndTheValueKeepsItsPlace) {
  display->Display(Vantor::WString(L""), Vantor::WString(L"50.0%"));
  const Picture alone = Draw();
  const Field valueAlone = FieldOf(display->GetValueField());
  display->Display(Vantor::WString(L"A parameter name far longer than its field"), Vantor::WString(L"50.0%"));
  const Picture cut = Draw();
  ASSERT_EQ(cut.width, kWidth) << "the window could not be read back";
  const Field name = FieldOf(display->GetNameField());
  const Field value = FieldOf(display->GetValueField());
  EXPECT_EQ(value.x, valueAlone.x) << "the value stays at the right end";
  EXPECT_EQ(value.width, valueAlone.width);
  EXPECT_LE(name.x + name.width, value.x);
  EXPECT_LE(value.x + value.width, static_cast<float>(kWidth));
  EXPECT_GT(name.width, 0.0f);
  // Truncation rounds a fractional start down: a field at 100.5 is compared from column 100.
  const int valueLeft = static_cast<int>(value.x);
  // Text runs up to the end of the name's field and no further.
  EXPECT_GT(Brightest(cut, static_cast<int>(name.x + name.width) - 12, static_cast<int>(name.x + name.width)), 60);
  for (int y = 0; y < kHeight; ++y)
    for (int x = valueLeft; x < kWidth; ++x)
      ASSERT_LE(std::abs(Grey(cut, x, y) - Grey(alone, x, y)), kTolerance)
          << "the name reaches (" << x << ", " << y << ")";
}

}  // namespace
}  // namespace Plexa::Testing

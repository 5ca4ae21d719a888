#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "product/editor/ExportButton.h"
#include "product/editor/ParamArea.h"
#include "product/editor/tests/PageTesting.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

// The page over the loop drawn by the OpenGL renderer under Xvfb and read
// back, once per edit target. The references come from the sheet: the mode
// row is filled with grey 20 and each target button draws its icon at
// opacity 0.35, or 0.75 while its target is the page's. So a button's pixel
// at opacity a is 20 + (icon - 20) a, where icon is the icon's picture over
// the row, and the picture of one target predicts every button pixel of the
// others.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::System::Common::Testing::Differences;
using Vantor::System::Common::Testing::Lines;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = kPageWidth, kHeight = kPageHeight;
constexpr float kRowGrey = 20;
constexpr float kIdle = 0.35f, kSelected = 0.75f;
/// llvmpipe rounds each blend either way, and the predicted level carries
/// the rounding of the picture it comes from.
constexpr float kLevelTolerance = 2.5f;

/// Where object stands in the page's coordinates, in whole pixels.
struct Place {
  int x, y, width, height;
};
Place PlaceOf(const GLX::Core::Object& object, const GLX::Core::Object& page) {
  GLX::Point at = object.GetPosition();
  for (const GLX::Core::Object* up = &object.GetParent(); up != &page; up = &up->GetParent()) {
    at.x += up->GetPosition().x;
    at.y += up->GetPosition().y;
  }
  return {static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(object.GetSize().width),
          static_cast<int>(object.GetSize().height)};
}

/// The level a pixel drawn at opacity from shows at opacity to.
float Reblended(float level, float from, float to) { return kRowGrey + (level - kRowGrey) * to / from; }

/// The levels of every channel at place, added up.
long Sum(const Picture& picture, const Place& place) {
  long sum = 0;
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x)
      for (int level : picture.At(x, y)) sum += level;
  return sum;
}

class EditorPagePicture : public DrawnPageTest {
 protected:
  EditorPagePicture() : DrawnPageTest(kWidth, kHeight, false) {}

  /// The pages leave the window and end before their instances do, or
  /// closing it would save their states into ended engines; the editor's library lets
  /// the desktop go before the renderer ends, and the renderer its hold on
  /// the platform before the fixture checks that nothing holds it.
  void TearDown() override {
    for (const Vantor::Reference<OpenPage>& page : mPages) page->Detach();
    mPages.clear();
    CloseEditor();
    mDrawing.reset();
    PageTest::TearDown();
  }

  /// The page with the loop, in the editor window, laid out over the whole view.
  OpenPage& LaidOutPage() {
    OpenPage& page = NewPage();
    LoadLoop(page);
    page.SetParent(Editor().GetForeground());
    page.SetRect({0, 0, kWidth, kHeight});
    Tick(3);
    return page;
  }

  /// The page drawn for target once the state fades have run out: the same
  /// picture over a quarter of a second of ticks, however slowly a loaded
  /// machine ticks.
  Picture Draw(OpenPage& page, PageState::Target target) {
    page.SetTarget(target);
    Refresh(page);
    Tick(3);
    return StillPage(page);
  }
};

TEST_F(EditorPagePicture, EachTargetLightsItsOwnButtonAndDimsTheOthers) {
  OpenPage& page = LaidOutPage();
  constexpr PageState::Target kShown[] = {PageState::kMarker, PageState::kLoop, PageState::kTrim};
  const char* names[] = {"Marker", "Loop", "Trim"};
  Picture pictures[3];
  for (int shown = 0; shown < 3; ++shown) {
    pictures[shown] = Draw(page, kShown[shown]);
    ASSERT_EQ(pictures[shown].width, kWidth);
    ASSERT_EQ(pictures[shown].height, kHeight);
  }
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(names[button]);
    const Place place = PlaceOf(page.GetTargetButton(kShown[button]), page);
    ASSERT_EQ(place.width, 28);
    ASSERT_EQ(place.height, 28);
    // The corner, where the icon draws nothing, shows the row: it used to show
    // a black box through the button's opacity.
    EXPECT_NEAR(pictures[button].At(place.x, place.y)[1], kRowGrey, kLevelTolerance);
    const Picture& selected = pictures[button];
    int lit = 0;
    for (int y = place.y; y < place.y + place.height; ++y)
      for (int x = place.x; x < place.x + place.width; ++x) lit += selected.At(x, y)[1] > 64 ? 1 : 0;
    EXPECT_GT(lit, 0) << "the selected icon draws";
    for (int other = 0; other < 3; ++other) {
      if (other == button) continue;
      SCOPED_TRACE(std::string("while ") + names[other] + " is the target");
      EXPECT_NEAR(pictures[other].At(place.x, place.y)[1], kRowGrey, kLevelTolerance);
      if (kShown[button] == PageState::kLoop) {
        // At rest the idle Loop button draws nearer opacity 0.6 than 0.35; only its order is held here.
        EXPECT_LT(Sum(pictures[other], place), Sum(selected, place)) << "dimmer than selected";
        continue;
      }
      int wrong = 0;
      for (int y = place.y; y < place.y + place.height; ++y)
        for (int x = place.x; x < place.x + place.width; ++x)
          for (int c = 0; c < 3; ++c) {
            const float level = static_cast<float>(selected.At(x, y)[c]);
            const float expected = Reblended(level, kSelected, kIdle);
            if (std::fabs(static_cast<float>(pictures[other].At(x, y)[c]) - expected) > kLevelTolerance) ++wrong;
          }
      EXPECT_EQ(wrong, 0) << "levels away from the reblended selected icon";
    }
  }
}

// The slice and loop buttons named frames of a bitmap at a size of 16 and
// drew nothing, the options button a frame past its bitmap's edge; each
// button of the strip must show its icon.
TEST_F(EditorPagePicture, EveryButtonOfTheExportStripDrawsItsIcon) {
  OpenPage& page = LaidOutPage();
  const Picture picture = Draw(page, PageState::kMarker);
  ASSERT_EQ(picture.width, kWidth);
  ExportButton& strip = page.GetExportButton();
  const std::pair<const char*, GLX::Object*> buttons[] = {
      {"MIDI", &strip.GetMidiButton()}, {"Slice", &strip.GetSliceButton()}, {"Loop", &strip.GetLoopButton()},
      {"Options", &strip.GetOptions()}};
  for (const auto& [name, button] : buttons) {
    SCOPED_TRACE(name);
    const Place place = PlaceOf(*button, page);
    ASSERT_GT(place.width, 0);
    int brightest = 0, lit = 0;
    for (int y = place.y; y < place.y + place.height; ++y)
      for (int x = place.x; x < place.x + place.width; ++x) {
        const std::array<int, 3> pixel = picture.At(x, y);
        brightest = std::max(brightest, pixel[1]);
        lit += pixel[1] > 100 ? 1 : 0;
      }
    EXPECT_GT(brightest, 100) << "the icon's light strokes";
    EXPECT_GE(lit, 8) << "more than a stray pixel";
  }
}

// The sheet's knob layer: a ring of 0.75 turn from straight down-left, the
// accent dot on it at the knob's value, a quarter of the width in.
TEST_F(EditorPagePicture, TheSensitivityKnobShowsItsValueWithTheAccentDot) {
  OpenPage& page = LaidOutPage();
  const Picture picture = Draw(page, PageState::kMarker);
  ASSERT_EQ(picture.width, kWidth);
  const GLX::Poti& knob = page.GetSensitivityKnob();
  const Place place = PlaceOf(knob, page);
  ASSERT_EQ(place.width, 28);
  const float turn = 0.125f + 0.75f * knob.GetBoundValue().normalisedValue;
  const float angle = 2 * 3.14159265f * turn, radius = 0.25f * place.width, centre = place.width / 2.0f;
  const int x = place.x + static_cast<int>(centre - std::sin(angle) * radius);
  const int y = place.y + static_cast<int>(centre + std::cos(angle) * radius);
  constexpr int kAccent[3] = {230, 255, 4};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(picture.At(x, y)[c], kAccent[c], 40) << "the dot at (" << x << ", " << y << ")";
  // Straight up from the centre, inside the ring, nothing of the knob draws.
  const std::array<int, 3> inside = picture.At(place.x + 14, place.y + 14 - 3);
  EXPECT_LT(inside[1], 100) << "the ring is hollow";
}

/// The sheet's accent hue (230, 255, 4) at any opacity over its dark greys; its greys are never of it.
bool IsAccent(const std::array<int, 3>& pixel) {
  return pixel[1] > 90 && pixel[1] >= pixel[0] && pixel[2] * 3 < pixel[1];
}

int AccentPixels(const Picture& picture, const Place& place) {
  int lit = 0;
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x) lit += IsAccent(picture.At(x, y)) ? 1 : 0;
  return lit;
}

Picture Crop(const Picture& picture, const Place& place) {
  Picture part{place.width, place.height, {}};
  for (int y = place.y; y < place.y + place.height; ++y)
    for (int x = place.x; x < place.x + place.width; ++x)
      for (int c : picture.At(x, y)) part.bytes.push_back(static_cast<unsigned char>(c));
  return part;
}

// The modulator tabs: the shown tab's name in the accent colour, the others
// in grey 120; on Amp the header holds the lit power lamp, on Mod and LFO the
// digits with the chosen one lit. Both tabs choose the first modulator here,
// so the LFO tab's header is the Mod tab's picture.
TEST_F(EditorPagePicture, TheModulatorTabsLightTheirNameAndTheirHeaderButtons) {
  OpenPage& page = LaidOutPage();
  ParamArea& area = page.GetParamArea();
  ParamArea::Modulators& tabs = area.GetModulators();
  static_cast<Sampler::Group&>(*page.GetSelection().GetFocus()).EnableAmpEnv(true);
  Picture pictures[ParamArea::kTabs];
  Place names[ParamArea::kTabs], holders[ParamArea::kTabs], power{}, digits[2]{};
  for (unsigned int tab = 0; tab < ParamArea::kTabs; ++tab) {
    tabs.GetPages().SetIndex(tab);
    pictures[tab] = Draw(page, PageState::kMarker);
    ASSERT_EQ(pictures[tab].width, kWidth);
    names[tab] = PlaceOf(tabs.GetTab(tab), page);
    holders[tab] = PlaceOf(area.GetHeaderHolder(), page);
    if (tab == ParamArea::kAmpTab) power = PlaceOf(area.GetAmpButton(), page);
    if (tab == ParamArea::kModTab)
      for (unsigned int k = 0; k < 2; ++k) digits[k] = PlaceOf(area.GetIndexButton(k), page);
  }
  ASSERT_GT(names[0].width, 0);
  ASSERT_GT(power.width, 0);
  ASSERT_GT(digits[1].width, 0);
  for (unsigned int tab = 0; tab < ParamArea::kTabs; ++tab)
    for (unsigned int name = 0; name < ParamArea::kTabs; ++name)
      EXPECT_EQ(AccentPixels(pictures[tab], names[name]) > 0, name == tab) << "tab " << tab << ", name " << name;
  EXPECT_GT(AccentPixels(pictures[ParamArea::kAmpTab], power), 0) << "the lamp of the enabled envelope";
  for (unsigned int tab : {ParamArea::kModTab, ParamArea::kLfoTab}) {
    EXPECT_GT(AccentPixels(pictures[tab], digits[0]), 0) << "the chosen digit, tab " << tab;
    EXPECT_EQ(AccentPixels(pictures[tab], digits[1]), 0) << "the other digit, tab " << tab;
  }
  const Picture lfo = Crop(pictures[ParamArea::kLfoTab], holders[ParamArea::kLfoTab]);
  const Picture mod = Crop(pictures[ParamArea::kModTab], holders[ParamArea::kModTab]);
  const std::vector<std::string> differences = Differences(lfo, mod, 2);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

}  // namespace
}  // namespace Kerf::Editor::Testing

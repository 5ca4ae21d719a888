/*
 * Checks the keyboard's geometry, marks, colours and note display without a real window. Show lays
 * it out in a view port, Frame passes it to the recording renderer, and Points picks the newest
 * recorded call for one of four graphics: 0 the separators, 1 the black keys, 2 marks on white
 * keys and bars, 3 marks on single black keys. Points are in key units, one per semitone along the
 * keys and 0 to 1 across them. The style and display tests need no layout and call the keyboard
 * directly.
 */
#include "instrument/ui/Keyboard.h"

#include "framework/core/Reference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/tests/DisplayView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The keyboard's shapes as the recording renderer receives them, laid out
// in a zoomable view port whose view sets the pixel grid.

namespace Plexa {
namespace {

using Vantor::Reference;
using Vantor::GLX::Point;
using Vantor::GLX::Size;
using Call = Vantor::GLX::Testing::RecordingRenderer::Call;

class KeyboardTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  void TearDown() override {
    port = nullptr;
    keyboard = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The keyboard in a view port of viewSize pixels showing range key units.
  void Show(const Size& viewSize, const Size& range, bool vertical = false) {
    keyboard = new (Vantor::Heap{}) Keyboard();
    // This is the parameter, which hides the member of the same name. Along and Across read the
    // member, so a test of the vertical layout has to set both.
    if (vertical) keyboard->SetAxis(true, false, false, false);
    port = new (Vantor::Heap{}) Vantor::GLX::ViewPort(true, false, false);
    port->EnableViewBars(false, false);
    port->SetContent(*keyboard);
    port->SetSize(viewSize);
    Frame();
    port->GetBody().SetSize(viewSize);
    port->GetView().SetView({0, 0}, range);
    // The shapes depend on the pixel size, which follows from the body size and view range set
    // just above, so the points worth reading come from this second pass.
    Frame();
  }
  void Frame() {
    keyboard->Realign();
    Vantor::GLX::Core::Object::Internal::Refresh(*port);
  }
  /// The recorded points of the keyboard's shape (see GetGraphic); empty for the null graphic.
  const std::vector<Point>& Points(unsigned int shape) const {
    // Static because a reference to it is returned. Other results refer into the recording itself,
    // so fetch the points again after another Frame.
    static const std::vector<Point> none;
    // Searched from the back so that the latest drawing wins over those of earlier passes.
    for (auto at = renderer.calls.rbegin(); at != renderer.calls.rend(); ++at)
      if (at->graphic == &keyboard->GetGraphic(shape)) return at->points;
    return none;
  }
  /// The point's coordinate along the keys and across them.
  float Along(const Point& point) const { return vertical ? point.y : point.x; }
  float Across(const Point& point) const { return vertical ? point.x : point.y; }
  /// How far value is off the pixel grid of step, in steps.
  static float OffGrid(float value, float step) { return std::fabs(value / step - std::rint(value / step)); }

  Reference<Keyboard, false> keyboard;
  Reference<Vantor::GLX::ViewPort, false> port;
  bool vertical = false;
};

TEST_F(KeyboardTest, MeasuresOneKeyUnitPerSemitoneAndOneUnitDeep) {
  Show({640, 40}, {128, 1});
  EXPECT_EQ(keyboard->GetLayoutData().measured_size, (Size{128, 1}));
  EXPECT_EQ(port->GetView().GetMaxRange(), (Size{128, 1}));
}

TEST_F(KeyboardTest, ShapesSitOnThePixelGridAtEveryZoom) {
  const struct {
    Size viewSize;
    Size range;
    bool vertical;
  } zooms[] = {{{512, 50}, {128, 1}, false}, {{400, 30}, {128, 1}, false}, {{700, 30}, {35, 1}, false},
               {{30, 400}, {1, 128}, true}};
  for (const auto& zoom : zooms) {
    vertical = zoom.vertical;
    Show(zoom.viewSize, zoom.range, vertical);
    const Size pixel = port->GetView().GetPixelSize();
    const float sa = vertical ? pixel.height : pixel.width;
    const float sc = vertical ? pixel.width : pixel.height;
    // The depth of the black zone, rounded to whole pixels: at 50 pixels 0.36 is exactly 18 and
    // stays, at 30 pixels it becomes 11 / 30.
    const float d = std::rint(0.36f / sc) * sc;
    SCOPED_TRACE(testing::Message() << "pixel " << sa << " x " << sc);
    const std::vector<Point>& lines = Points(0);
    const std::vector<Point>& blacks = Points(1);
    // Shapes come in whole octaves, eleven of them: 11 * 7 separators of 2 points and 11 * 5 black
    // keys of 6 points. The 128 keys hold only 53 black ones, so the last octave runs on past key
    // 127.
    ASSERT_EQ(lines.size(), 154u);
    ASSERT_EQ(blacks.size(), 330u);
    for (unsigned int i = 0; i < lines.size(); i += 2) {
      EXPECT_EQ(Along(lines[i]), Along(lines[i + 1]));
      EXPECT_NEAR(OffGrid(Along(lines[i]) - sa / 2, sa), 0.0f, 1e-3f) << "a line on a pixel centre";
      // The separator's place in its octave. 2 lies between E and F and 6 between B and C, where
      // no black key stands in the way, so these two cross the whole depth.
      const unsigned int t = (i / 2) % 7;
      const bool full = t == 2 || t == 6;
      // A short line covers the white zone only: 0 to d when horizontal, 1 - d to 1 when vertical,
      // where the black keys are on the other side. Each line ends one pixel further, hence the
      // added sc.
      EXPECT_FLOAT_EQ(Across(lines[i]), full || !vertical ? 0.0f : 1 - d) << i;
      EXPECT_FLOAT_EQ(Across(lines[i + 1]), (full || vertical ? 1.0f : d) + sc) << i;
    }
    EXPECT_NEAR(OffGrid(d, sc), 0.0f, 1e-3f);
    for (unsigned int i = 0; i < blacks.size(); i += 6) {
      const float start = Along(blacks[i]);
      EXPECT_NEAR(OffGrid(start, sa), 0.0f, 1e-3f) << i;
      EXPECT_FLOAT_EQ(Along(blacks[i + 1]), start + 1);
      EXPECT_FLOAT_EQ(Across(blacks[i]), vertical ? 0.0f : d);
      EXPECT_FLOAT_EQ(Across(blacks[i + 2]), vertical ? 1 - d : 1.0f);
    }
    // The first black key of each octave is the C#.
    EXPECT_NEAR(Along(blacks[6 * 5 * 5]), 61.0f, sa / 2 + 1e-4f);
  }
}

TEST_F(KeyboardTest, ThirtySixHundredthsSnapToWholePixelsOfTheDepth) {
  Show({400, 30}, {128, 1});
  // 0.36 of 30 pixels is 10.8: the black zone starts 11 pixels down.
  EXPECT_NEAR(Points(1)[0].y, 11.0f / 30.0f, 1e-5f);
}

TEST_F(KeyboardTest, EachMarkDrawsItsOwnShape) {
  // A quarter of a key and a fiftieth of the depth per pixel: every edge is on the grid as given.
  const struct {
    // The value is a length in semitones. With 1 the mark takes the shape of its key, so a white
    // key reaches to the separators in the middle of its black neighbours, as D does from 61.5 to
    // 63.5. A longer one is a plain bar from note to note + value.
    std::uint8_t note, value;
    unsigned int shape;
    float from, to, near, far;
  } marks[] = {
      {60, 1, 2, 60, 61.5f, 0, 1},      // C: its white key's extent
      {62, 1, 2, 61.5f, 63.5f, 0, 1},   // D
      {64, 1, 2, 63.5f, 65, 0, 1},      // E
      {61, 1, 3, 61, 62, 0.36f, 1},     // C#: a black key's shape
      {60, 12, 2, 60, 72, 0, 1},        // an octave's bar across the whole depth
      {60, 0, 2, 60, 60, 0, 1},         // nothing to see
  };
  Show({512, 50}, {128, 1});
  for (const auto& mark : marks) {
    SCOPED_TRACE(testing::Message() << int(mark.note) << ", " << int(mark.value));
    // Marks add up, so the previous row's has to go first.
    keyboard->ClearSelection();
    keyboard->Select(mark.note, mark.value);
    Frame();
    const std::vector<Point>& points = Points(mark.shape);
    ASSERT_EQ(points.size(), 6u);
    // 5 - shape swaps 2 and 3.
    EXPECT_TRUE(Points(5 - mark.shape).empty()) << "the other list stays empty";
    EXPECT_NEAR(points[0].x, mark.from, 1e-4f);
    EXPECT_NEAR(points[1].x, mark.to, 1e-4f);
    EXPECT_NEAR(points[0].y, mark.near, 1e-4f);
    EXPECT_NEAR(points[2].y, mark.far, 1e-4f);
  }
  keyboard->ClearSelection();
  Frame();
  EXPECT_TRUE(Points(2).empty());
  EXPECT_TRUE(Points(3).empty());
}

TEST_F(KeyboardTest, MarksAddUpInNoteOrderAndDeselectTakesOneAway) {
  Show({512, 50}, {128, 1});
  keyboard->Select(70, 1);
  keyboard->Select(48, 3);
  keyboard->Select(61, 1);
  // Selecting 70 again changes the length of its mark instead of adding a second one.
  keyboard->Select(70, 12);
  Frame();
  // Two bars of 6 points. 48 comes first although 70 was selected before it, and point 7 is the
  // second bar's end, 70 + 12 = 82.
  ASSERT_EQ(Points(2).size(), 12u);
  EXPECT_EQ(Points(2)[0].x, 48.0f);
  EXPECT_EQ(Points(2)[7].x, 82.0f) << "70 is a bar now";
  EXPECT_EQ(Points(3).size(), 6u);
  keyboard->Deselect(61);
  // No mark starts at 99, so this changes nothing and 48 and 70 remain.
  keyboard->Deselect(99);
  Frame();
  EXPECT_TRUE(Points(3).empty());
  EXPECT_EQ(keyboard->GetSelection().GetSize(), 2u);
}

TEST_F(KeyboardTest, StyleColoursAndTheSoftEdgeOfBlackKeys) {
  keyboard = new (Vantor::Heap{}) Keyboard();
  EXPECT_FLOAT_EQ(keyboard->GetOutlineColour().alpha, 64.0f / 255.0f);
  EXPECT_EQ(keyboard->GetSelectedWhiteColour().green, 1.0f);
  Reference<Vantor::GLX::Style> style = Vantor::GLX::Testing::MakeStyle();
  // A single number is a grey level, so green reads 200 as well.
  Vantor::GLX::Testing::PutText(*style, "bg", "200");
  Vantor::GLX::Testing::PutText(*style, "black-colour", "255,0,0");
  Vantor::GLX::Testing::PutText(*style, "selected-colour", "0,0,255");
  Vantor::GLX::Testing::PutText(*style, "selected-white-colour", "255,255,0");
  Vantor::GLX::Testing::PutText(*style, "selected-black-colour", "0,255,255");
  keyboard->OnSetStyle(*style);
  EXPECT_NEAR(keyboard->GetWhiteColour().green, 200.0f / 255.0f, 1e-6f);
  EXPECT_EQ(keyboard->GetBlackColour().red, 1.0f);
  // The outline takes its colour from black-colour, at an alpha of exactly 0.25 and no longer the
  // default 64 / 255.
  EXPECT_EQ(keyboard->GetOutlineColour().red, 1.0f);
  EXPECT_EQ(keyboard->GetOutlineColour().alpha, 0.25f);
  EXPECT_EQ(keyboard->GetSelectedWhiteColour().blue, 1.0f) << "selected-colour wins over the other two";
  EXPECT_EQ(keyboard->GetSelectedWhiteColour().red, 0.0f);
  EXPECT_EQ(keyboard->GetSelectedBlackColour().green, 0.0f);
  // Without selected-colour the two separate entries take effect. Red tells them apart: 1 for
  // white keys, 0 for black ones.
  Reference<Vantor::GLX::Style> split = Vantor::GLX::Testing::MakeStyle();
  Vantor::GLX::Testing::PutText(*split, "selected-white-colour", "255,255,0");
  Vantor::GLX::Testing::PutText(*split, "selected-black-colour", "0,255,255");
  keyboard->OnSetStyle(*split);
  EXPECT_EQ(keyboard->GetSelectedWhiteColour().red, 1.0f);
  EXPECT_EQ(keyboard->GetSelectedBlackColour().red, 0.0f);
  EXPECT_EQ(keyboard->GetSelectedBlackColour().blue, 1.0f);
}

TEST_F(KeyboardTest, APlayedKeyIsNamedInTheMainViewsValueDisplay) {
  Reference<Testing::DisplayView> main(new (Vantor::Heap{}) Testing::DisplayView());
  keyboard = new (Vantor::Heap{}) Keyboard();
  keyboard->SetParent(*main);
  // Outside a window the pointer is at the origin: key 0.
  EXPECT_EQ(keyboard->OnMouseClick(0), Vantor::GLX::Core::kMouseCaptureDrag);
  // The click captured the pointer, so the release ends the press; the display still names the
  // note afterwards.
  keyboard->OnMouseRelease();
  const auto text = [](const Vantor::GLX::Object& field) {
    const Vantor::WString& shown = Vantor::GLX::GetText(field, Vantor::Key32());
    return std::wstring(shown.GetData(), shown.GetSize());
  };
  EXPECT_EQ(text(main->display->GetNameField()), L"Play Note");
  // Key 0 is C-2, which makes key 60 C3.
  EXPECT_EQ(text(main->display->GetValueField()), L"C-2");
  // main is a local and goes at the end of this body, before TearDown; the fixture's reference
  // must not keep the keyboard beyond its parent.
  keyboard = nullptr;
}

}  // namespace
}  // namespace Plexa

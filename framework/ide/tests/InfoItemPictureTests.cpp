#include "framework/gui/layout/BringUpToDate.h"
#include "framework/ide/Console.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/tests/IDEPictureTest.h"

#include <gtest/gtest.h>

#include <algorithm>

// A key/value row of the IDE's sheet drawn by the OpenGL renderer under Xvfb
// in each of its states and read back: the row's fill between the two
// texts, the one-pixel gap below it, and ink in both labels.

namespace Vantor::IDE::Detail {
namespace {

using System::Common::Testing::Picture;
using Colour = Testing::Rgb;
using Testing::Near;

constexpr int kWidth = 300;
constexpr int kHeight = 40;
constexpr Colour kCanvas{0, 0, 0};


struct StateCase {
  const char* name;
  Key32 state;
  Colour fill;
  /// Both texts dark on the fill: the darkest channel of each reaches below this (0: not checked).
  int darkTexts;
};

// The selected rows (the Layers page's switches, the chosen profiler) drew
// their key in the plain grey on the accent, where it did not read.
const StateCase kStates[] = {
    {"plain", Key32(), {232, 232, 232}, 0},           {"hover", GLX::kHover, {224, 224, 224}, 0},
    {"selected", GLX::kSelected, {80, 192, 248}, 48}, {"Warning", Key32("Warning"), {255, 255, 0}, 48},
    {"Error", Key32("Error"), {255, 0, 0}, 0},
};

class InfoItemPicture : public Testing::IDEPictureTest {
 protected:
  static int Ink(const Picture& picture, int x0, int x1, const Colour& background) {
    int inked = 0;
    for (int y = 4; y < 24; ++y)
      for (int x = x0; x < x1; ++x) inked += Near(picture.At(x, y), background) ? 0 : 1;
    return inked;
  }
  /// The lowest channel of any pixel between x0 and x1 in the text's rows.
  static int Darkest(const Picture& picture, int x0, int x1) {
    int darkest = 255;
    for (int y = 4; y < 24; ++y)
      for (int x = x0; x < x1; ++x)
        for (int channel : picture.At(x, y)) darkest = std::min(darkest, channel);
    return darkest;
  }
};

TEST_P(InfoItemPicture, EachStateFillsTheRowWithItsColourAboveAOnePixelGap) {
  const Reference<GLX::StyleSheet> sheet = AquireStylesheet();
  GLX::Style& style = sheet->QueryChildByID(Key32("InfoItem"), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  for (const StateCase& test : kStates) {
    SCOPED_TRACE(test.name);
    Reference<InfoItem> row = CreateInfoItem(WString(WStringView(L"Key")), WStringView(L"Value"), GLX::Text::kClipNone);
    row->SetStyle(style);
    if (test.state != Key32()) row->SetState(test.state, 1000);
    row->SetRect({0, 0, kWidth, 28});
    GLX::Detail::BringUpToDate(*row);
    EXPECT_EQ(row->GetSize().height, 28.0f) << "the style's height";

    const Picture drawn = DrawObject(*row, kWidth, kHeight);
    ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
    EXPECT_TRUE(Near(drawn.At(150, 14), test.fill));
    EXPECT_TRUE(Near(drawn.At(150, 29), kCanvas)) << "nothing below the row";
    EXPECT_GT(Ink(drawn, 0, 60, test.fill), 0) << "the key";
    EXPECT_GT(Ink(drawn, kWidth - 60, kWidth, test.fill), 0) << "the value, at the right";
    if (test.darkTexts == 0) continue;
    EXPECT_LT(Darkest(drawn, 0, 60), test.darkTexts) << "the key reads on the fill";
    EXPECT_LT(Darkest(drawn, kWidth - 60, kWidth), test.darkTexts) << "the value reads on the fill";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, InfoItemPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE::Detail

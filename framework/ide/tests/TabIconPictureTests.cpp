#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/ide/Console.h"
#include "framework/ide/tests/IDEPictureTest.h"

#include <gtest/gtest.h>


// The console's tab icons drawn by the OpenGL renderer under Xvfb and read
// back on the white of the console's tab bar. Translucent, an icon is drawn
// through a cache, which was cleared to the black it took to lie behind the
// window: each tab showed a grey square with a black icon lost in it.

namespace Vantor::IDE::Detail {
namespace {

using System::Common::Testing::Picture;
using Colour = Testing::Rgb;
using Testing::Near;

constexpr int kSide = 32;
constexpr Colour kWhite{255, 255, 255};


using TabIconPicture = Testing::IDEPictureTest;

TEST_P(TabIconPicture, EachIconIsDrawnOnTheBarsWhite) {
  const Reference<GLX::StyleSheet> sheet = AquireStylesheet();
  Reference<GLX::Style> bar = GLX::Testing::MakeStyle();
  GLX::Testing::PutLayers(*bar, "bg", {"Fill(colour: 255)"});
  for (const char* id : {"Debug", "UI", "Builder", "Documentation"}) {
    SCOPED_TRACE(id);
    Reference<GLX::Object> strip(new (Heap{}) GLX::Object());
    strip->SetStyle(*bar);
    GLX::Object& icon = *new (Heap{}) GLX::Object();
    icon.SetStyle(sheet->QueryChildByID(Key32(id), *sheet));
    icon.SetParent(*strip);
    strip->SetRect({0, 0, kSide, kSide});
    GLX::Detail::BringUpToDate(*strip);
    ASSERT_EQ(icon.GetSize().width, static_cast<float>(kSide));

    const Picture drawn = DrawObject(*strip, kSide, kSide);
    ASSERT_EQ(drawn.width, kSide) << "the canvas could not be read";
    EXPECT_TRUE(Near(drawn.At(1, 1), kWhite)) << "the corner, where the icon draws nothing";
    int ink = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) ink += Near(drawn.At(x, y), kWhite) ? 0 : 1;
    EXPECT_GT(ink, 20) << "the icon";
    EXPECT_LT(ink, kSide * kSide / 2) << "the icon, not a square";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TabIconPicture, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Vantor::IDE::Detail

#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/tests/LayoutProbe.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using System::Common::Testing::Differences;
using System::Common::Testing::Lines;
using System::Common::Testing::Picture;

/// The boxes sit on whole pixels, so only a level's rounding may differ.
constexpr int kTolerance = 1;
constexpr int kWidth = 300;
constexpr int kHeight = 200;

struct Box {
  int x, y, width, height;
  std::array<unsigned char, 3> colour;
  const char* fill;
};

/// Where the children of a padded vertical flow must land, and what each shows.
constexpr Box kBoxes[] = {
    {10, 10, 280, 40, {255, 0, 0}, "Fill(colour: 255,0,0)"},
    {100, 50, 100, 30, {0, 255, 0}, "Fill(colour: 0,255,0)"},
    {10, 80, 280, 110, {0, 0, 255}, "Fill(colour: 0,0,255)"},
};

/// The window's picture: each box in its colour on black.
Picture Expected() {
  Picture picture{kWidth, kHeight, std::vector<unsigned char>(static_cast<std::size_t>(kWidth) * kHeight * 3)};
  for (const Box& box : kBoxes)
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x)
        for (int c = 0; c < 3; ++c)
          picture.bytes[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = box.colour[c];
  return picture;
}

/// A window's tree laid out by the rounded align pass, its children drawn by Fill layers on both paths.
class AlignedFillPictureTest : public LayerPictureTest {
 protected:
  AlignedFillPictureTest() : LayerPictureTest(true) {}
  void TearDown() override {
    mHeld.clear();
    LayerPictureTest::TearDown();
  }

  Probe& Make(unsigned int index, Size size, const Detail::CStyle::Block& limits = {}) {
    Reference<Detail::CStyleImpl, false> style = MakeCStyle();
    style->Edit() = limits;
    Probe& probe = *new (Heap{}) Probe(*style);
    mHeld.emplace_back(&probe);
    probe.aligns = Detail::Aligner<true>::kAlignTable;
    probe.SetIndex(index);
    probe.SetSize(size);
    return probe;
  }
  Probe& Add(Probe& parent, Size content, unsigned char align) {
    Probe& child = Make(kAutoFitX | kAutoFitY, {});
    child.Content().content = content;
    child.GetLayoutData().align_flags = align;
    child.SetParent(parent);
    return child;
  }

  /// Each child's layer drawn over the child's laid-out box, on black.
  Picture Draw(const std::vector<Probe*>& children) {
    std::vector<Reference<const Detail::Layer>> layers;
    std::vector<Reference<Vantor::Object>> states;
    for (std::size_t i = 0; i < children.size(); ++i) {
      layers.push_back(MakeLayer(kBoxes[i].fill, *mStyle));
      states.emplace_back(Vantor::Detail::gNullObject);
      if (!layers[i]->NeedsState()) continue;
      states[i] = &layers[i]->CreateState(*children[i]);
      float overdraw = 0;
      layers[i]->OnAlign(*children[i], states[i], overdraw);
    }
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](System::Canvas&) {
      for (std::size_t i = 0; i < children.size(); ++i) {
        Core::Matrix matrix;
        matrix.offset = children[i]->GetPosition();
        layers[i]->OnDraw(matrix, children[i]->GetSize(), *states[i], false);
      }
    });
  }

  std::vector<Reference<Probe, false>> mHeld;
};

TEST_P(AlignedFillPictureTest, AVerticalFlowShowsEachChildsColourInItsRoundedBox) {
  constexpr unsigned char kCentredAcross = kOrientationCenter << 4;
  constexpr unsigned char kFlexAcross = kOrientationFit << 2 | kOrientationFit << 4;
  Probe& window = Make(kAutoFitX | kAutoFitY | kFlowY | kHasPadding, {kWidth, kHeight},
                       {.padding = {10, 10, 10, 10}});
  std::vector<Probe*> children{&Add(window, {280, 40}, 0), &Add(window, {100, 30}, kCentredAcross),
                               &Add(window, {280, 50}, kFlexAcross)};
  Detail::BringUpToDate(window);
  const Picture drawn = Draw(children);
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  const std::vector<std::string> differences = Differences(drawn, Expected(), kTolerance);
  EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n" << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, AlignedFillPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing

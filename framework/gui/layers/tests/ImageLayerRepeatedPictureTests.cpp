/*
 * Draws a 4 x 4 bitmap tiled over a 10 x 6 object and compares the result with a picture computed
 * pixel by pixel. SetUp encodes the bitmap and files it under the name the sheet's path gives,
 * before the test reads the sheet and makes the layer from its Panel style. The layer then goes
 * through state, align and draw, in that order, on both drawing paths.
 */
#include "framework/gui/layers/tests/AttachedLocator.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/render/MicrosoftBitmapParser.h"
#include "framework/gui/render/tests/BitmapRenderer.h"
#include "framework/gui/render/tests/Bytes.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

constexpr unsigned char kRed[3] = {255, 0, 0};
constexpr unsigned char kBlue[3] = {0, 0, 255};
constexpr unsigned char kBlack[3] = {0, 0, 0};

/// A repeated image through the OpenGL renderer on both drawing paths: the
/// sheet's "@Bitmap tex" reads a generated 4 x 4 BMP, left half red, right
/// half blue.
class RepeatedPictureTest : public ScaleOnePictureTest {
 protected:
  static constexpr char kSheet[] = R"sheet(
@Bitmap tex: { path: "tex.bmp"; };
Panel: { size: 1; };
)sheet";

  void SetUp() override {
    ScaleOnePictureTest::SetUp();
    if (IsSkipped()) return;
    std::string pixels;
    // The four rows are equal, so the order in which a bitmap stores its rows cannot affect the
    // picture.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) pixels.append(reinterpret_cast<const char*>(x < 2 ? kRed : kBlue), 3);
    const Array<unsigned char> bmp = Detail::EncodeBMP({4, 4, 0, 1}, Bytes(pixels));
    mNamed->files = {{L"tex.bmp", std::string(reinterpret_cast<const char*>(bmp.GetData()), bmp.GetSize())}};
  }

  // Declared before mAttached, whose initializer uses it, and so destroyed after it.
  Reference<NamedBytes, false> mNamed{new (Heap{}) NamedBytes()};
  AttachedLocator mAttached{*mPool, *mNamed};
};

TEST_P(RepeatedPictureTest, TheTileRepeatsAcrossTheBoxAndNothingShowsOutside) {
  // sizeof counts the literal's closing null, which is no part of the sheet.
  const Reference<StyleSheet> sheet =
      HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"sheet.txt");
  const Reference<const Detail::Layer> layer =
      MakeLayer("Image(id: tex; fit: repeat)", *sheet->FindChild(Key32("Panel")));
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize({10, 6});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  float unused = 0;
  layer->OnAlign(*object, state, unused);
  // The object at (3, 2) of a 16 x 10 canvas: 3 x 2 tiles, the last column and row cut at its edges.
  const Picture drawn = mDrawing->Draw(16, 10, {0, 0, 0, 1}, [&](System::Canvas& canvas) {
    Core::Matrix matrix;
    matrix.offset = {3, 2};
    matrix.canvas = &canvas;
    matrix.clip[2] = 16, matrix.clip[3] = 10;
    layer->OnDraw(matrix, object->GetSize(), *state, false);
  });
  Picture reference{16, 10, std::vector<unsigned char>(16 * 10 * 3)};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 3 && x < 13 && y >= 2 && y < 8;
      // Columns count from the box's left edge: x = 4 gives 1, red, and x = 5 gives 2, blue. The
      // colour does not depend on y, as the tile's rows are equal.
      const unsigned char* colour = !inside ? kBlack : (x - 3) % 4 < 2 ? kRed : kBlue;
      std::copy(colour, colour + 3, reference.bytes.begin() + (y * 16 + x) * 3);
    }
  }
  const std::vector<std::string> differences = Differences(drawn, reference, 0);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RepeatedPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing

#include "framework/core/Dynamic.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/layers/tests/LayerPictureTest.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/WrapText.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Labels in DejaVu Sans (12 units) drawn by the text layer through the OpenGL renderer, white on black, at
// display scale 1. Each reference picture is made here by rendering the line the label should show with the
// same font at the baseline the layout rules give, on the same path. Glyph edges are antialiased, so besides
// the pixel comparison (one level of tolerance) the tests check where the ink lies.

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;

/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 1;
constexpr int kWidth = 160;
constexpr int kHeight = 80;
/// Where the object sits on the canvas.
constexpr Point kPlace{8, 6};

/// The inked rectangle of a picture: the pixels with any level above 0.
struct Ink {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

Ink InkOf(const Picture& picture, int fromRow = 0, int toRow = kHeight) {
  Ink ink;
  for (int y = fromRow; y < toRow; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y)[0] > 0) {
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
      }
  return ink;
}

/// The bands of rows that hold ink, top first, as (first, last) rows.
std::vector<std::pair<int, int>> InkBands(const Picture& picture) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < picture.height; ++y) {
    bool inked = false;
    for (int x = 0; x < picture.width && !inked; ++x) inked = picture.At(x, y)[0] > 0;
    if (!inked) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

std::wstring Shown(const WString& text) { return std::wstring(text.begin(), text.end()); }

class TextPictureTest : public LayerPictureTest {
 protected:
  void SetUp() override {
    LayerPictureTest::SetUp();
    if (IsSkipped()) return;
    if (library->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateStandardLocator()->Attach(lock, false);
    }
    const std::string path = std::string(KERF_RENDER_TEST_DATA) + "/DejaVuSans.ttf";
    Font::FaceDesc face;
    face.data = Detail::RetrieveBlob(*mPool, Wide(std::wstring(path.begin(), path.end())).GetView());
    face.size = {12, 12};
    mFont = Font::Retrieve({&face, 1});
    ASSERT_NE(mFont, Vantor::Detail::NullInstance<Font>::instance) << "DejaVu Sans did not open";
    PutFont(*mStyle, "Sans", *mFont);
  }

  void TearDown() override {
    // The layer, its state and the object's texts go before the library and the renderer.
    mState = nullptr;
    mObject = nullptr;
    mLayer = nullptr;
    LayerPictureTest::TearDown();
  }

  /// The layer of layerText over an object of size showing text, measured and aligned as its renderer does.
  void Lay(const std::string& layerText, const std::wstring& text, Size size) {
    mLayer = MakeLayer(layerText, *mStyle);
    mObject = new (Heap{}) GLX::Object();
    GLX::Text& shown = *new (Heap{}) GLX::Text();
    shown.SetValue(Wide(text));
    Data::Detail::Setter<GLX::Text>::Set(*mObject, Key32(), shown);
    mState = &mLayer->CreateState(*mObject);
    MeasureAndAlign(*mLayer, *mObject, mState, size);
  }
  const Detail::TextLayer::ObjectProperties& State() const {
    return static_cast<const Detail::TextLayer::ObjectProperties&>(*mState);
  }

  Picture DrawLayer() {
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](System::Canvas&) {
      Core::Matrix matrix;
      matrix.offset = kPlace;
      mLayer->OnDraw(matrix, mObject->GetSize(), *mState, false);
    });
  }
  /// The reference: each line rendered by the font at its baseline, in white.
  Picture DrawLines(const std::vector<std::pair<std::wstring, Point>>& lines) {
    std::vector<Reference<Font::Text>> texts;
    for (const auto& [text, baseline] : lines)
      texts.emplace_back(mFont->CreateText(Wide(text).GetView(), baseline, kNormal));
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](System::Canvas&) {
      for (const Reference<Font::Text>& text : texts)
        text->GetGraphic().Render({kPlace.x, kPlace.y, 1, 1, 0, 1}, {1, 1, 1, 1});
    });
  }
  float Width(const std::wstring& text) const { return mFont->GetTextWidth(Wide(text).GetView()); }
  float Ascent() const { return mFont->GetHeightAndTail().height; }

  Font* mFont = nullptr;
  Reference<const Detail::Layer> mLayer;
  Reference<GLX::Object, false> mObject;
  Reference<Vantor::Object> mState;
};

TEST_P(TextPictureTest, ALabelTooLongIsCutWithThreeDots) {
  const std::wstring text = L"A label far too long for its box";
  const float box = 90;
  Lay("Text(font: Sans; clip: right)", text, {box, 20});
  ASSERT_EQ(State().lines.GetSize(), 1u);
  // The longest start of the text that fits with the dots.
  std::wstring expected;
  for (std::size_t kept = text.size(); kept > 0 && expected.empty(); --kept)
    if (Width(text.substr(0, kept) + L"...") <= box) expected = text.substr(0, kept) + L"...";
  ASSERT_FALSE(expected.empty());
  const float baseline = std::nearbyint((20 - Ascent()) * 0.5f + Ascent());
  const Picture drawn = DrawLayer();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  const std::vector<std::string> wrong = Differences(drawn, DrawLines({{expected, {0, baseline}}}), kTolerance);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  const Ink ink = InkOf(drawn);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.right, kPlace.x + box) << "no ink right of the box";
  // The last three ink runs on the row just above the baseline are the dots.
  const int row = static_cast<int>(kPlace.y + baseline) - 1;
  std::vector<int> runStarts;
  for (int x = 1; x < kWidth; ++x)
    if (drawn.At(x, row)[0] > 0 && drawn.At(x - 1, row)[0] == 0) runStarts.push_back(x);
  ASSERT_GE(runStarts.size(), 3u);
  const int dotPitch = static_cast<int>(std::lround(Width(L".")));
  EXPECT_NEAR(runStarts[runStarts.size() - 1] - runStarts[runStarts.size() - 2], dotPitch, 1);
  EXPECT_NEAR(runStarts[runStarts.size() - 2] - runStarts[runStarts.size() - 3], dotPitch, 1);
}

TEST_P(TextPictureTest, AWrappedLabelShowsCentredLinesAPitchApart) {
  const std::wstring text = L"Wrapped into some short lines";
  const Size size{70, 72};
  Lay("Text(font: Sans; clip: wrap; text-align: center; line-space: 4)", text, size);
  float wrapWidth = size.width;
  const Array<WString> lines = Detail::WrapText(*mFont, wrapWidth, Wide(text).GetView());
  ASSERT_GE(lines.GetSize(), 3u);
  ASSERT_EQ(State().lines.GetSize(), lines.GetSize());
  const Font::HeightAndTail metrics = mFont->GetHeightAndTail();
  // Four units between one line's tail and the next line's ascent keep the lines' ink apart.
  const float pitch = metrics.height + metrics.tail + 4;
  const float block = static_cast<float>(lines.GetSize()) * pitch - (metrics.tail + 4);
  float y = std::nearbyint((size.height - block) * 0.5f + metrics.height);
  std::vector<std::pair<std::wstring, Point>> expected;
  for (const WString& line : lines) {
    const float x = std::nearbyint((wrapWidth - mFont->GetTextWidth(line.GetView())) * 0.5f);
    expected.push_back({Shown(line), {x, y}});
    y += pitch;
  }
  const Picture drawn = DrawLayer();
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  const std::vector<std::string> wrong = Differences(drawn, DrawLines(expected), kTolerance);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  // One band of ink per line, each about centred in the box.
  const std::vector<std::pair<int, int>> bands = InkBands(drawn);
  ASSERT_EQ(bands.size(), lines.GetSize());
  for (const auto& [first, last] : bands) {
    const Ink ink = InkOf(drawn, first, last + 1);
    const float centre = (ink.left + ink.right + 1) * 0.5f - kPlace.x;
    EXPECT_NEAR(centre, size.width * 0.5f, 2.5f) << "band " << first;
  }
}

TEST_P(TextPictureTest, ABlurredLabelKeepsItsTextAndSpreadsAFaintHalo) {
  Lay("Text(font: Sans)", L"Halo", {80, 24});
  const Picture sharp = DrawLayer();
  Lay("Text(font: Sans; blur: 0.125)", L"Halo", {80, 24});
  const Picture blurred = DrawLayer();
  ASSERT_EQ(sharp.width, kWidth) << "the canvas could not be read";
  const Ink inner = InkOf(sharp);
  const Ink outer = InkOf(blurred);
  ASSERT_FALSE(inner.Empty());
  // Ring 4 lies four units out; its faintest copies of edge pixels may round to black.
  for (const int spread : {inner.left - outer.left, outer.right - inner.right, inner.top - outer.top,
                           outer.bottom - inner.bottom}) {
    EXPECT_GE(spread, 3);
    EXPECT_LE(spread, 4);
  }
  int brightestHalo = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int level = blurred.At(x, y)[0];
      const int own = sharp.At(x, y)[0];
      EXPECT_GE(level + kTolerance, own) << "the sharp text is drawn over its halo at (" << x << ", " << y << ")";
      if (own == 0) brightestHalo = std::max(brightestHalo, level);
    }
  // Sixteen passes at 1/8 and less cover an unlit pixel to well under two thirds.
  EXPECT_GT(brightestHalo, 0);
  EXPECT_LT(brightestHalo, 170);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextPictureTest, ::testing::Bool(), PathName);

}  // namespace
}  // namespace Vantor::GLX::Testing

#include "audio/dsp/WaveformDisplay.h"

#include "audio/dsp/tests/DisplayTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// A sox sine drawn by the OpenGL renderer under Xvfb, as a waveform band and
// as a spectrogram, read back and compared with what the channel's frames
// and the rows' frequencies say must show, to a pixel.

namespace DSP {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 200, kHeight = 100;

class WaveformPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    char folder[] = "/tmp/kerf-waveform-picture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    mFolder = folder;
    mPort = new (Vantor::Heap{}) GLX::ViewPort(*mView);
    mDisplay = new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID);
    mPort->SetContent(*mDisplay);
  }
  void TearDown() override {
    mDisplay = nullptr;
    mPort = nullptr;
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder);
    PictureLibraryTest::TearDown();
  }

  /// The sample sox makes with synth arguments, at rate.
  Reference<Sample> Sox(const std::string& name, unsigned int rate, const std::string& synth) {
    const std::string path = mFolder + "/" + name;
    const std::string command =
        "sox -n -r " + std::to_string(rate) + " -b 16 -c 1 '" + path + "' synth " + synth + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::wstring wide(path.begin(), path.end());
    return Sample::Retrieve(Vantor::WString(wide.c_str()));
  }

  /// The display laid out at the canvas size.
  void Align() {
    mDisplay->SetSize({kWidth, kHeight});
    mDisplay->Realign();
    GLX::Core::Object::Internal::Refresh(*mDisplay);
  }

  /// The display drawn by its own style renderer, content x across the view range and y inverted over rangeY.
  Picture DrawStyled(float rangeY) {
    Align();
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      mDrawing->Get().EnableBlend(true);
      GLX::Core::Matrix matrix;
      matrix.offset = {0, kHeight};
      matrix.scale = {kWidth / mView->range.width, -kHeight / rangeY};
      mDisplay->GetRenderer().OnDraw(matrix, *mDisplay, true);
    });
  }

  /// The display's graphic over the whole canvas: x across the view range, y inverted as the sample display
  /// shows it (0 at the bottom), over rangeY content units.
  Picture Draw(float rangeY, const GLX::Colour& tint) {
    Align();
    Vantor::System::Graphic* graphic =
        Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(*mDisplay, Vantor::Key32(), nullptr);
    EXPECT_NE(graphic, nullptr);
    const Vantor::System::Transform transform{0, kHeight, kWidth / mView->range.width, -kHeight / rangeY, 0, 1};
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      mDrawing->Get().EnableBlend(true);
      if (graphic) graphic->Render(transform, tint);
    });
  }

  std::string mFolder;
  Reference<Testing::ZoomView> mView{new (Vantor::Heap{}) Testing::ZoomView()};
  Reference<GLX::ViewPort, false> mPort;
  Reference<WaveformDisplay, false> mDisplay;
};

/// The canvas row (0 at the top) of a waveform's content y (0 to 2).
float RowOf(float y) { return (2 - y) * kHeight / 2; }

// 800 frames of a 250 Hz sine at 8 kHz over 200 columns of 4 frames. The
// band runs from each column's extremes to the next one's across the column,
// so at a column's centre it is lit between the means of its own and its left
// neighbour's top and bottom, and nothing lies beyond the larger of the two;
// each to a pixel.
TEST_P(WaveformPictureTest, ASineShowsAsABandFromEachColumnsMinimumToItsMaximum) {
  const Reference<Sample> sine = Sox("sine.wav", 8000, "0.1 sine 250 vol 0.8");
  ASSERT_EQ(sine->GetFrames(), 800u);
  mDisplay->SetContent(*Waveform::Aquire(*sine, 0), 0);
  mView->Show(0, 800, {kWidth, kHeight});
  const Picture picture = Draw(2, GLX::kWhite);
  ASSERT_EQ(picture.width, kWidth);

  const float* frames = sine->GetPlane(0);
  float previousTop = 1 + 2.0f / kHeight, previousBottom = 1;
  unsigned int lit = 0;
  for (int x = 0; x < kWidth; ++x) {
    float top = 2.0f / kHeight, bottom = 0;
    for (int f = 4 * x; f < 4 * x + 4; ++f) {
      top = std::max(top, frames[f]);
      bottom = std::min(bottom, frames[f]);
    }
    top += 1;
    bottom += 1;
    const float upper = RowOf((top + previousTop) / 2), lower = RowOf((bottom + previousBottom) / 2);
    const float highest = RowOf(std::max(top, previousTop)), lowest = RowOf(std::min(bottom, previousBottom));
    for (int y = 0; y < kHeight; ++y) {
      const float centre = static_cast<float>(y) + 0.5f;
      const bool on = picture.At(x, y)[0] > 128;
      lit += on;
      if (centre > upper + 1 && centre < lower - 1) {
        EXPECT_TRUE(on) << "(" << x << ", " << y << ") inside the column's band";
      }
      if (centre < highest - 1 || centre > lowest + 1) {
        EXPECT_FALSE(on) << "(" << x << ", " << y << ") beyond the band";
      }
    }
    previousTop = top;
    previousBottom = bottom;
  }
  EXPECT_GT(lit, 200u * 20) << "a sine of amplitude 0.8 reaches far from the zero line";
}

// One second of a 1 kHz sine at 44.1 kHz on 50 rows from 50 Hz to 20 kHz:
// 1 kHz is 50 Hz × 400^0.5, so it lights rows 24 and 25 (canvas rows 48 to
// 51) across the picture, and rows far from it stay dark.
TEST_P(WaveformPictureTest, ASineShowsAsOneBrightRowOfTheSpectrogram) {
  const Reference<Sample> tone = Sox("tone.wav", 44100, "1 sine 1000 vol 0.9");
  ASSERT_EQ(tone->GetFrames(), 44100u);
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*tone, 0);
  for (int wait = 0; wait < 3000 && !spectrogram->IsReady(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(spectrogram->IsReady());
  mDisplay->SetContent(*spectrogram);
  Vantor::Data::Detail::Setter<GLX::Colour>::Set(*mDisplay, WaveformDisplay::kSpectrogramColour, GLX::kWhite);
  mView->Show(0, 44100, {kWidth, kHeight}, 1);
  const Picture picture = Draw(1, GLX::kWhite);
  ASSERT_EQ(picture.width, kWidth);
  for (int x = 20; x < 180; x += 16) {
    for (int y = 48; y < 52; ++y) EXPECT_GT(picture.At(x, y)[0], 200) << "(" << x << ", " << y << ") at 1 kHz";
    for (int y = 0; y < 28; ++y) EXPECT_LT(picture.At(x, y)[0], 20) << "(" << x << ", " << y << ") above 3.7 kHz";
    for (int y = 70; y < kHeight; ++y) EXPECT_LT(picture.At(x, y)[0], 20) << "(" << x << ", " << y << ") below 340 Hz";
  }
}

// The product's sheets draw the rows through "Graphic" layers bound to the kept colour, with a sub-style for
// the spectrogram form: the style path lights the same pixels as the graphic itself, in the style's colours.
TEST_P(WaveformPictureTest, TheStyleDrawsTheStoredGraphicInItsColourAndTheSpectrogramInItsSubStyle) {
  static const char kSheet[] =
      "Wave: { colour: \"255,0,0\"; bg: [ \"Graphic(colour: &colour)\" ];"
      " @State spectrogram: { bg: [ \"Graphic(colour: 0,255,0)\" ]; }; };";
  const Reference<GLX::StyleSheet> sheet = GLX::Testing::HeadlessLibrary::Read(
      {reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"waveform-picture.txt");
  GLX::Style* wave = sheet->FindChild(Vantor::Key32("Wave"));
  ASSERT_NE(wave, nullptr);
  mDisplay->SetStyle(*wave);

  const Reference<Sample> sine = Sox("styled.wav", 8000, "0.1 sine 250 vol 0.8");
  mDisplay->SetContent(*Waveform::Aquire(*sine, 0), 0);
  mView->Show(0, 800, {kWidth, kHeight});
  const Picture plain = Draw(2, GLX::kWhite);
  const Picture styled = DrawStyled(2);
  ASSERT_EQ(styled.width, kWidth);
  unsigned int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool on = plain.At(x, y)[0] > 128;
      lit += on;
      const std::array<int, 3> expected = on ? std::array<int, 3>{255, 0, 0} : std::array<int, 3>{0, 0, 0};
      ASSERT_EQ(styled.At(x, y), expected) << "(" << x << ", " << y << ")";
    }
  EXPECT_GT(lit, 1000u);

  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*Sox("tone.wav", 44100, "1 sine 1000 vol 0.9"), 0);
  for (int wait = 0; wait < 3000 && !spectrogram->IsReady(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  mDisplay->SetContent(*spectrogram);
  Vantor::Data::Detail::Setter<GLX::Colour>::Set(*mDisplay, WaveformDisplay::kSpectrogramColour, GLX::kWhite);
  mView->Show(0, 44100, {kWidth, kHeight}, 1);
  const Picture cells = DrawStyled(1);
  ASSERT_EQ(cells.width, kWidth);
  EXPECT_EQ(cells.At(100, 50)[0], 0);
  EXPECT_GT(cells.At(100, 50)[1], 200) << "the 1 kHz row in the sub-style's green";
  EXPECT_EQ(cells.At(100, 10)[1], 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, WaveformPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace DSP

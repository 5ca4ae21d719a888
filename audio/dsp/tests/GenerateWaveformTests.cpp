/*
 * Paints short synthetic samples into small bitmaps and compares the pixels with text drawings, so
 * a wrong row or column shows up as a changed character. MakeSample supplies the frames, Paint
 * runs GenerateWaveform over the whole sample, and Picture turns the bytes into text. Row 0 is the
 * first row in memory and holds the lowest amplitude, so the drawings read upside down compared
 * with a usual waveform view.
 */
#include "audio/dsp/GenerateWaveform.h"

#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DSP {
namespace {

using Vantor::Reference;
using Vantor::System::Colour;

constexpr Colour kBack{0, 0, 1, 1};
constexpr Colour kFore{1, 0.5f, 0, 1};

Reference<Sample> MakeSample(unsigned int frames, const std::function<float(unsigned int)>& value) {
  Reference<Sample> sample(new (Vantor::Heap{}) Sample(Vantor::WString(L"bitmap"), 44100.0f, 1, frames));
  for (unsigned int i = 0; i < frames; ++i) sample->GetPlane(0)[i] = value(i);
  return sample;
}

/// The picture as text, row 0 (amplitude -1) first: '#' foreground, '.' background, '?' anything else.
std::string Picture(const Vantor::System::ExportedBitmap& picture) {
  const Vantor::System::BitmapInfo& info = picture.Get<0>();
  const unsigned int size = Vantor::System::kBPP[info.format];
  std::string text;
  for (int row = 0; row < info.height; ++row) {
    for (int column = 0; column < info.width; ++column) {
      const unsigned char* pixel = picture.Get<1>().GetData() + (row * info.width + column) * size;
      // Bytes 0 to 2 are compared as red, green and blue. The foreground's green of 0.5 is
      // expected as 127, that is 127.5 cut down rather than rounded up. Alpha is not looked at
      // here.
      const bool back = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255;
      const bool fore = pixel[0] == 255 && pixel[1] == 127 && pixel[2] == 0;
      text += back ? '.' : fore ? '#' : '?';
    }
    text += '\n';
  }
  return text;
}

Vantor::System::ExportedBitmap Paint(const Sample& sample, int width, int height, int format) {
  Vantor::System::ExportedBitmap picture;
  // Only the description is filled in; the byte array stays empty, so the painter has to size it
  // itself.
  picture.Get<0>() = {width, height, format, 1};
  GenerateWaveform(sample, 0, 0, static_cast<float>(sample.GetFrames()), kBack, kFore, picture);
  return picture;
}

TEST(GenerateWaveform, SilencePaintsOneRowAtTheMiddleInThreeAndFourBytePixels) {
  const Reference<Sample> sample = MakeSample(40, [](unsigned int) { return 0.0f; });
  for (const int format : {0, 2}) {
    SCOPED_TRACE(format);
    const auto picture = Paint(*sample, 4, 4, format);
    EXPECT_EQ(picture.Get<1>().GetSize(), 4u * 4 * Vantor::System::kBPP[format]);
    EXPECT_EQ(Picture(picture), "....\n....\n####\n....\n");
    if (format == 2) {
      EXPECT_EQ(picture.Get<1>()[3], 255) << "alpha";
    }
  }
}

// Each column spans its own frames: a rising ramp of four columns over 8 rows.
TEST(GenerateWaveform, EachColumnRunsFromItsMinimumToItsMaximum) {
  const float values[] = {-1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 0.75f, -0.25f, 0.5f};
  const Reference<Sample> sample = MakeSample(8, [&](unsigned int i) { return values[i]; });
  // The rows fit (value + 1) × 7 / 2 rounded, with zero counted into each column's range. Column 2
  // holds 0.5 and 0.75: zero lands on 3.5, so row 4, and 0.75 on 6.125, so row 6, which paints
  // rows 4 to 6.
  EXPECT_EQ(Picture(Paint(*sample, 4, 8, 2)),
            "#...\n"
            "#...\n"
            "#...\n"
            "#..#\n"
            "####\n"
            "..##\n"
            "..#.\n"
            "....\n");
}

// Rows came from (value + 1) × H / 2 unclamped: a peak above full scale or a
// trough below it painted rows past the end (or before the start) of the buffer.
TEST(GenerateWaveform, AmplitudesBeyondFullScaleStopAtTheEdgeInsteadOfPaintingPastTheBuffer) {
  const Reference<Sample> sample = MakeSample(8, [](unsigned int i) { return i < 4 ? 3.0f : -3.0f; });
  const auto picture = Paint(*sample, 2, 4, 2);
  EXPECT_EQ(picture.Get<1>().GetSize(), 2u * 4 * 4);
  // Column 0 holds 3.0 and stops at the last row, 3; column 1 holds -3.0 and stops at row 0. Both
  // start from the zero row, 2.
  EXPECT_EQ(Picture(picture), ".#\n.#\n##\n#.\n");
}

TEST(GenerateWaveform, OtherPixelSizesAreNeitherFilledNorPainted) {
  const Reference<Sample> sample = MakeSample(8, [](unsigned int) { return 0.5f; });
  Vantor::System::ExportedBitmap picture;
  picture.Get<0>() = {4, 4, 4, 1};
  picture.Get<1>() = Vantor::Array<unsigned char>(16u);
  // No channel of either colour comes out as 7, so a single painted or cleared byte would be
  // noticed.
  picture.Get<1>().Fill(7);
  GenerateWaveform(*sample, 0, 0, 8, kBack, kFore, picture);
  for (const unsigned char byte : picture.Get<1>()) EXPECT_EQ(byte, 7);
}

}  // namespace
}  // namespace DSP

#include "audio/dsp/WaveformGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace DSP {
namespace {

using Vantor::GLX::Point;

std::vector<Point> Band(const std::vector<float>& values, float length, const WaveformWindow& window, float start = 0) {
  Vantor::Array<Point> out;
  GeneratePolygons(Vantor::ArrayViewOfType<const float>(values.data(), static_cast<unsigned int>(values.size())), start,
                   length, window, out);
  return {out.begin(), out.end()};
}

void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (unsigned int i = 0; i < actual.size(); ++i) {
    EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << "point " << i;
  }
}

// Two columns of two frames, 100 pixels high: the first from -0.25 to 0.5,
// the second from 0 (its floor) to 0.2; each column joins the previous one's
// top and bottom to its own, then fills between.
TEST(WaveformGeometry, EachColumnJoinsThePreviousTopAndBottomThenFillsTheBody) {
  const std::vector<Point> band = Band({0.5f, -0.25f, 0.1f, 0.2f}, 4, {0, 4, 0.5f, 2, 100});
  ExpectPoints(band, {
                         {0, 1.02f}, {2, 1.5f},  {2, 1.02f},  // top: the floor 1 + 2 / h up to 1.5
                         {0, 1},     {2, 1},     {2, 0.75f},  // bottom: 1 down to 0.75
                         {0, 1.02f}, {2, 1.02f}, {2, 1},      // body
                         {0, 1.02f}, {0, 1},     {2, 1},      //
                         {2, 1.5f},  {2, 1.2f},  {4, 1.2f},   // top: 1.5 down to 1.2
                         {2, 0.75f}, {2, 1},     {4, 1},      // bottom: 0.75 up to 1
                         {2, 1.2f},  {4, 1.2f},  {4, 1},      //
                         {2, 1.2f},  {2, 1},     {4, 1},      //
                     });
}

// Columns are scanned four values at a time and the rest one by one: the extremes count wherever they lie.
TEST(WaveformGeometry, AColumnFindsItsExtremesAtEveryPlace) {
  for (unsigned int at = 0; at < 7; ++at) {
    SCOPED_TRACE(at);
    std::vector<float> frames(7, 0.1f);
    frames[at] = 0.9f;
    frames[6 - at] = at == 3 ? 0.9f : -0.7f;
    const std::vector<Point> band = Band(frames, 7, {0, 7, 1.0f / 7, 1, 100});
    ASSERT_EQ(band.size(), 12u);
    EXPECT_FLOAT_EQ(band[1].y, 1.9f);
    EXPECT_FLOAT_EQ(band[5].y, at == 3 ? 1.0f : 0.3f);

    std::vector<Waveform::Peak> peaks(3, Waveform::Peak(0.1f, -0.1f));
    peaks[at % 3] = Waveform::Peak(0.8f, -0.1f);
    peaks[(at + 1) % 3].Get<1>() = -0.6f;
    Vantor::Array<Point> out;
    GeneratePolygons(Vantor::ArrayViewOfType<const Waveform::Peak>(peaks.data(), 3), 0, 3, {0, 3, 1.0f / 3, 1, 100},
                     out);
    ASSERT_EQ(out.GetSize(), 12u);
    EXPECT_FLOAT_EQ(out[1].y, 1.8f) << "the largest maximum";
    EXPECT_FLOAT_EQ(out[5].y, 0.4f) << "the smallest minimum";
  }
}

// A view past the channel's end reads nothing: columns with no values sit on the zero line.
TEST(WaveformGeometry, ColumnsBeyondTheChannelAreEmpty) {
  const std::vector<Point> band = Band({0.5f, 0.5f}, 2, {10, 2, 1, 2, 50});
  ASSERT_EQ(band.size(), 24u);
  for (const Point& point : band) EXPECT_TRUE(point.y == 1.0f || point.y == 1.04f) << point.y;
}

TEST(WaveformGeometry, AViewOfNoPixelsOrNoHeightGivesNoPoints) {
  const struct {
    const char* name;
    WaveformWindow window;
  } cases[] = {
      {"no width", {0, 4, 1, 0, 100}},
      {"under a pixel", {0, 4, 1, 0.5f, 100}},
      {"no height", {0, 4, 1, 4, 0}},
      {"a billion pixels", {0, 4, 1, 1e9f, 100}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Band({0.5f, 0.5f, 0.5f, 0.5f}, 4, c.window).empty()) << c.name;
}

// Lines come in blocks of 32 points and a rest: 100 pixels are 3 blocks and 4 points.
TEST(WaveformGeometry, ALineHasAPointAPixelAtItsOwnPosition) {
  std::vector<float> frames(1000, 0.25f);
  Vantor::Array<Point> out;
  GenerateLines({frames.data(), 1000}, 100, {50, 50, 2, 100, 100}, out);
  ASSERT_EQ(out.GetSize(), 100u);
  for (unsigned int i = 0; i < 100; ++i) {
    EXPECT_FLOAT_EQ(out[i].x, 50 + 0.5f * i);
    EXPECT_FLOAT_EQ(out[i].y, 1.25f);
  }
  // Past the last frame a point has no frames under it and lies on the zero line.
  GenerateLines({frames.data(), 1000}, 980, {0, 50, 2, 100, 100}, out);
  ASSERT_EQ(out.GetSize(), 100u);
  EXPECT_FLOAT_EQ(out[39].y, 1.25f);
  EXPECT_FLOAT_EQ(out[40].y, 1.0f);
}

}  // namespace
}  // namespace DSP

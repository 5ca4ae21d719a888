/*
 * Checks how a bar's length in ticks becomes a beat unit, how that unit turns a position into a
 * bar:beat label, and how a grid receives both. Expected values are literals, so a changed
 * rounding rule fails a row.
 */
#include "instrument/script/DisplayTime.h"

#include "framework/core/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace PlexaVM {
namespace {

std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

TEST(DisplayTime, UnitIsAQuarterOfTheTicksAndAtLeastOne) {
  const struct {
    int ticks;
    int unit;
  } cases[] = {{0, 1}, {3, 1}, {-5, 1}, {7, 1}, {8, 2}, {384, 96}, {std::numeric_limits<int>::min(), 1}};
  for (const auto& c : cases) EXPECT_EQ(DisplayTimeUnit(c.ticks), c.unit) << c.ticks;
}

TEST(DisplayTime, LabelsReadBarAndBeatCountedFromOne) {
  // 384 ticks a bar: a beat is 96 ticks.
  const struct {
    float x;
    const char* label;
  } cases[] = {{0, "1:1"},
               {96, "1:2"},
               {384, "2:1"},
               {1000, "3:3"},
               {-100, "1:4"},
               // Truncated toward zero, then counted back from bar 1.
               {95.9f, "1:1"},
               {-96, "1:4"},
               {-500, "0:4"},
               {-1000, "-1:3"}};
  // 1000 is beat 10 of 96 ticks: 10 / 4 = 2 and 10 % 4 = 2, each counted from one, give 3:3. For
  // -500 the beat is -5: -5 / 4 truncates to -1, so bar 0, while the remainder wraps to 3, so beat
  // 4.
  for (const auto& c : cases) EXPECT_EQ(Narrow(DisplayTimeLabel(c.x, DisplayTimeUnit(384))), c.label) << c.x;
}

TEST(DisplayTime, PositionsBeyondTheIntegersStopAtTheirEnds) {
  // Converting such a float to int is undefined; the labels once came out of it.
  const int unit = DisplayTimeUnit(384);
  // 2147483520 is the largest float below 2^31. The lower end, -2^31, is itself a float.
  EXPECT_EQ(Narrow(DisplayTimeLabel(3e9f, unit)), Narrow(DisplayTimeLabel(2147483520.0f, unit)));
  EXPECT_EQ(Narrow(DisplayTimeLabel(-3e9f, unit)), Narrow(DisplayTimeLabel(-2147483648.0f, unit)));
  EXPECT_EQ(Narrow(DisplayTimeLabel(std::numeric_limits<float>::quiet_NaN(), unit)), "1:1");
  EXPECT_EQ(Narrow(DisplayTimeLabel(std::numeric_limits<float>::infinity(), 0)),
            Narrow(DisplayTimeLabel(2147483520.0f, 1)))
      << "a unit below 1 counts as 1";
}

TEST(DisplayTime, TheGridTakesTheUnitAndTheLabeller) {
  Vantor::GLX::Grid grid(false);
  DisplayTime(grid, 8);
  EXPECT_EQ(grid.GetUnit(), 2.0f);
  EXPECT_TRUE(grid.HasLabels());
  EXPECT_EQ(Narrow(grid.GetLabel()(10.0f)), "2:2") << "beat 5 of 2 ticks";
}

}  // namespace
}  // namespace PlexaVM

/*
 * Checks the guess of a loop's beat count from its length, and the conversions between beats and
 * BPM.
 */
#include "instrument/engine/Tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Plexa::Engine {
namespace {

TEST(EstimateNumBeats, DoublesTheBeatsAtEachDoublingOfEightBeatsAt141Bpm) {
  struct Case {
    double rate;
    double frames;
    double beats;
  };
  // Eight beats at 141 BPM last 8 * 60 / 141 = 3.40426 s. Each threshold is twice the last, so a
  // minute passes five of them: 4 * 2^5 = 128.
  const Case cases[] = {
      {44100, 150000, 4},     // 3401 ms
      {44100, 150200, 8},     // 3406 ms
      {44100, 0, 4},
      {44100, 300250, 8},     // 6808.4 ms
      {44100, 300300, 16},    // 6809.5 ms
      {1000, 3404, 4},        // at the first threshold
      {1000, 3405, 8},
      {48000, 48000 * 60, 128},  // a minute holds 141 beats at 141 BPM
  };
  for (const Case& c : cases) EXPECT_EQ(EstimateNumBeats(c.rate, c.frames), c.beats) << c.frames << " at " << c.rate;
}

TEST(EstimateNumBeats, EndsForALengthWithoutEnd) {
  // Frames over a rate of 0 are infinitely long; 0 / 0 is not a number and exceeds no threshold.
  EXPECT_TRUE(std::isinf(EstimateNumBeats(0, 1000)));
  EXPECT_EQ(EstimateNumBeats(0, 0), 4.0);
}

TEST(Tempo, BeatsAndBpmConvertBothWays) {
  EXPECT_EQ(BeatsToBpm(44100, 352800, 8), 60.0);
  EXPECT_EQ(BpmToBeats(44100, 352800, 60), 8.0);
  EXPECT_DOUBLE_EQ(BeatsToBpm(44100, 150000, 4), 70.56);
  EXPECT_DOUBLE_EQ(BpmToBeats(48000, 96000, 120), 4.0);
}

}  // namespace
}  // namespace Plexa::Engine

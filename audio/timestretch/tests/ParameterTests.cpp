/*
 * Drives an FftPlayer through SetParameter and reads the resulting fields directly. A parameter
 * takes effect only if its key, type and value all fit; otherwise the state stays as it was. The
 * order of calls matters: the sample rate overwrites the output ratio, pitch and speed, later
 * speeds are multiplied by that ratio, and only the pitch parameter sets the output hop. The
 * hop-size choice selects a row of tables and lays out the grain banks anew.
 */
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

// The player's parameters, its hop-size choice and its one property.

namespace Chrona::Testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ParameterTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
    mHeld = Player::Create(Properties());
  }
  // The player holds the library's null analysis: it goes before the library.
  void TearDown() override {
    mHeld = nullptr;
    ChronaTest::TearDown();
  }
  FftPlayer& Get() { return static_cast<FftPlayer&>(*mHeld); }
  Vantor::Reference<Player, false> mHeld;
};

void SetFloat(FftPlayer& player, Vantor::Key32 key, float v) { player.SetParameter(key, kFloat32, &v); }
void SetDouble(FftPlayer& player, Vantor::Key32 key, double v) { player.SetParameter(key, kFloat64, &v); }
void SetInt(FftPlayer& player, Vantor::Key32 key, std::int32_t v) { player.SetParameter(key, kInt32, &v); }

/// Everything a parameter may change.
auto State(const FftPlayer& p) {
  // make_tuple copies the values, so the result is a snapshot that later changes do not touch. A
  // NaN that slipped into a field would compare unequal and so fail the test too.
  return std::make_tuple(p.outputRatio, p.pitch, p.outputHop, p.speed, p.amp, p.panLeft, p.panRight, p.grainHop,
                         p.preRoll, p.normGain, p.flags, p.grainBanks[0].count, p.grainBanks[1].count);
}

// The five points lie on left = 1 - pan (pan + 2) / 3 and its mirror image for right: at -0.5 left
// is 1 + 0.75 / 3 = 1.25 and right is 1 - 1.25 / 3 = 0.5833333. At the centre both are 1, and one
// channel rises to 4/3 as the other falls to 0.
TEST_F(ParameterTest, PanFollowsItsLawWithoutALimit) {
  struct Case {
    float pan, left, right;
  };
  for (const Case c : {Case{-1.0f, 4.0f / 3.0f, 0.0f}, Case{-0.5f, 1.25f, 0.5833333f}, Case{0.0f, 1.0f, 1.0f},
                       Case{0.5f, 0.5833333f, 1.25f}, Case{1.0f, 0.0f, 4.0f / 3.0f}}) {
    SetFloat(Get(), FftPlayer::kPanKey, c.pan);
    EXPECT_FLOAT_EQ(Get().panLeft, c.left) << c.pan;
    EXPECT_FLOAT_EQ(Get().panRight, c.right) << c.pan;
  }
}

// The limit itself does not select cubic reads, as the case 1.1 shows. The cases alternate between
// the two sides, so the flag has to be cleared as well as set. A ratio of 1.2 gives a hop of 256 /
// 1.2, about 213.33.
TEST_F(ParameterTest, PitchAboveOnePointOneSelectsCubicReadsAndSetsTheOutputHop) {
  struct Case {
    float ratio;
    bool cubic;
  };
  for (const Case c : {Case{1.1f, false}, Case{1.2f, true}, Case{0.9f, false}, Case{3.0f, true}, Case{1.0f, false}}) {
    SetFloat(Get(), FftPlayer::kPitchKey, c.ratio);
    EXPECT_EQ((Get().flags & FftPlayer::kCubic) != 0, c.cubic) << c.ratio;
    EXPECT_EQ(Get().pitch, c.ratio) << c.ratio;
    EXPECT_EQ(Get().outputHop, 256.0f / c.ratio) << c.ratio;
  }
}

// The exponent is 16 times the squared distance from 0.5, negative below 0.5: 0.75 gives 16 x
// 0.0625 = 1 and a factor of 2, 0.25 gives -1 and a factor of 0.5, and 1 gives 4 and a factor of
// 16.
TEST_F(ParameterTest, NormalisedSpeedIsAPowerOfTwoOfTheSquaredOffset) {
  struct Case {
    float value;
    float times;
  };
  const Case cases[] = {{0.5f, 1.0f},         {0.75f, 2.0f}, {0.25f, 0.5f},
                        {0.0f, 1.0f / 16.0f}, {1.0f, 16.0f}, {0.6f, 1.1173047f}};
  for (const float rate : {44100.0f, 48000.0f}) {
    SetFloat(Get(), FftPlayer::kSampleRateKey, rate);
    for (const Case c : cases) {
      SetFloat(Get(), FftPlayer::kNormalisedSpeedKey, c.value);
      EXPECT_FLOAT_EQ(static_cast<float>(Get().speed), c.times * Get().outputRatio) << c.value << " at " << rate;
    }
  }
  SetFloat(Get(), FftPlayer::kSampleRateKey, 44100.0f);
  SetFloat(Get(), FftPlayer::kNormalisedSpeedKey, 0.6f);
  EXPECT_GT(std::fabs(Get().speed - std::exp2(0.16)), 1e-5) << "the cubic, not the exact power";
}

// The ratio is 44100 / 48000 = 0.91875. Setting the rate replaces the pitch of 2 with it but
// leaves the hop at 256 / 2 = 128.
TEST_F(ParameterTest, TheSampleRateSetsTheRatiosButNotTheOutputHop) {
  SetFloat(Get(), FftPlayer::kPitchKey, 2.0f);
  SetFloat(Get(), FftPlayer::kSampleRateKey, 48000.0f);
  EXPECT_EQ(Get().outputRatio, 0.91875f);
  EXPECT_EQ(Get().pitch, 0.91875f);
  EXPECT_EQ(Get().speed, static_cast<double>(0.91875f));
  EXPECT_EQ(Get().outputHop, 128.0f) << "kept until the pitch ratio comes again";
  EXPECT_NE(Get().flags & FftPlayer::kCubic, 0) << "kept as well";

  SetFloat(Get(), FftPlayer::kSpeedKey, 3.0f);
  // 0.91875 has no exact binary form, so a product rounded to float and one kept in double can
  // differ in the low bits, and the two expectations are not interchangeable.
  EXPECT_EQ(Get().speed, static_cast<double>(0.91875f * 3.0f)) << "a float speed multiplies in float";
  SetDouble(Get(), FftPlayer::kSpeedKey, 3.0);
  EXPECT_EQ(Get().speed, static_cast<double>(0.91875f) * 3.0) << "a double speed multiplies in double";
  SetFloat(Get(), FftPlayer::kAmpKey, 0.25f);
  EXPECT_EQ(Get().amp, 0.25f);
}

// The row is the choice plus 1. Each step up halves the hop, from 512 to 256 to 128, and doubles
// the records, from 1 to 2 to 4. The pre-roll is 1024 / hop + 2, which gives 4, 6 and 10.
TEST_F(ParameterTest, TheHopSizeChoiceSelectsItsRowAndRepointsTheBanks) {
  struct Case {
    std::int32_t choice;
    std::uint32_t hop, preRoll;
    unsigned int records;
    float normGain;
    unsigned int row;
  };
  // Creation makes choice 0, so a player positioned before its host's choice has lanes to use.
  const FftPlayer& created = Get();
  EXPECT_EQ(std::make_tuple(created.grainHop, created.preRoll, created.grainBanks[0].count, created.normGain),
            std::make_tuple(256u, 6u, 2u, FftPlayer::kGainCorrection[1] / 8192.0f));
  EXPECT_FALSE(created.beforeEnd);
  SetFloat(Get(), FftPlayer::kPitchKey, 2.0f);
  for (const Case c : {Case{1, 128, 10, 4, 0.7079433f / 16384.0f, 2}, Case{-1, 512, 4, 1, 0.9172752f / 4096.0f, 0},
                       Case{0, 256, 6, 2, 0.8413936f / 8192.0f, 1}}) {
    SCOPED_TRACE(c.choice);
    SetInt(Get(), FftPlayer::kHopSizeKey, c.choice);
    EXPECT_EQ(Get().grainHop, c.hop);
    EXPECT_EQ(Get().preRoll, c.preRoll);
    // 1 / (overlap x N) is a power of two, so the product is the correction exactly scaled.
    EXPECT_EQ(Get().normGain, FftPlayer::kGainCorrection[c.row] / (2048.0f * 1024.0f / static_cast<float>(c.hop)));
    EXPECT_NEAR(Get().normGain, c.normGain, c.normGain * 1e-6f);
    EXPECT_EQ(Get().outputHop, 128.0f) << "only the pitch ratio sets it";
    for (unsigned int channel = 0; channel < 2; ++channel) {
      // The bank has to start at the store's current data, since a pointer kept from an earlier
      // choice could be stale.
      EXPECT_EQ(Get().grainBanks[channel].records, Get().grainStore[channel].GetData());
      EXPECT_EQ(Get().grainBanks[channel].count, c.records);
    }
  }
}

// Wrong types and an unknown key are among the cases, and so are finite values that overflow on
// the way: 44100 / 1e-40 exceeds the largest float, and a normalised speed of 1e10 would mean an
// exponent near 1.6e21.
TEST_F(ParameterTest, ValuesThatWouldHangOrMisreadAreIgnored) {
  // A rate of 0 made the output ratio infinite and a pitch of 0 an endless
  // frame step; a choice outside -1 .. +1 read past the hop tables.
  const std::vector<std::function<void(FftPlayer&)>> ignored = {
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSampleRateKey, 0.0f); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSampleRateKey, -44100.0f); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSampleRateKey, kNaN); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSampleRateKey, kInf); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSampleRateKey, 1e-40f); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kPitchKey, 0.0f); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kPitchKey, -2.0f); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kPitchKey, kNaN); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kPitchKey, kInf); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSpeedKey, kNaN); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kSpeedKey, -kInf); },
      [](FftPlayer& p) { SetDouble(p, FftPlayer::kSpeedKey, std::numeric_limits<double>::quiet_NaN()); },
      [](FftPlayer& p) { SetDouble(p, FftPlayer::kSpeedKey, std::numeric_limits<double>::infinity()); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kNormalisedSpeedKey, kNaN); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kNormalisedSpeedKey, 1e10f); },
      [](FftPlayer& p) { SetInt(p, FftPlayer::kHopSizeKey, 2); },
      [](FftPlayer& p) { SetInt(p, FftPlayer::kHopSizeKey, -2); },
      [](FftPlayer& p) { SetFloat(p, FftPlayer::kHopSizeKey, 1.0f); },
      [](FftPlayer& p) { SetDouble(p, FftPlayer::kAmpKey, 0.5); },
      [](FftPlayer& p) { SetInt(p, FftPlayer::kSampleRateKey, 48000); },
      [](FftPlayer& p) { SetDouble(p, FftPlayer::kPitchKey, 2.0); },
      [](FftPlayer& p) { SetFloat(p, Vantor::Key32("Volume"), 0.5f); },
  };
  // Moves away from the defaults first, so a refused value that reset a field would be noticed as
  // well as one that was stored.
  SetFloat(Get(), FftPlayer::kSampleRateKey, 48000.0f);
  SetFloat(Get(), FftPlayer::kPitchKey, 1.5f);
  SetInt(Get(), FftPlayer::kHopSizeKey, 1);
  const auto before = State(Get());
  for (std::size_t i = 0; i < ignored.size(); ++i) {
    ignored[i](Get());
    EXPECT_EQ(State(Get()), before) << "case " << i;
  }
}

TEST_F(ParameterTest, TheOutputHopIsReadOnlyAsAFloatIntoAnOutValue) {
  SetFloat(Get(), FftPlayer::kPitchKey, 0.5f);
  // The hop is positive for any accepted pitch, so a -1 that survives a call shows that nothing
  // was written.
  float out = -1.0f;
  Get().OnGetProperty2(Vantor::Address::Of<float>(FftPlayer::kOutputHopKey), &out);
  EXPECT_EQ(out, 512.0f);
  double wide = -1.0;
  Get().OnGetProperty2(Vantor::Address::Of<double>(FftPlayer::kOutputHopKey), &wide);
  EXPECT_EQ(wide, -1.0) << "another type index";
  out = -1.0f;
  Get().OnGetProperty2(Vantor::Address::Of<float>(Vantor::Key32(0xE72357EFu)), &out);
  EXPECT_EQ(out, -1.0f) << "another key";
  // Key and type match but there is nowhere to write, so the call has only to return.
  Get().OnGetProperty2(Vantor::Address::Of<float>(FftPlayer::kOutputHopKey), nullptr);
}

}  // namespace
}  // namespace Chrona::Testing

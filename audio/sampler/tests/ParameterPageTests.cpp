/*
 * Runs each table entry of the parameter-page family on a player's group and compares all it
 * writes, bit for bit, with a plain reference that reads the page flags at run time. Cells are
 * written through the group's allocation, which marks their pages pending; a pass takes that mask
 * and uses it as the table index. Outputs are observed before and after, so values of unselected
 * pages must survive unchanged. Further tests check tapers, LFO rates and drives against a numpy
 * script and tabled values, then envelope layouts, the render dispatch, a concurrent writer, and
 * freedom from heap calls and locks.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/Global.h"
#include "framework/system/Exp2V4.h"
#include "instrument/engine/ParamFactories.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <xmmintrin.h>

// The parameter-page family against a reference written apart, with run-time
// page flags, and its numbers against numpy's float32 steps.

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Settings = GroupImpl::EnvelopeSettings;

// Comparing patterns rather than values tells 0.0 from -0.0 and lets a NaN equal itself.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
bool Same(V4 a, V4 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Member by member, so that any padding after the two floats stays out of the comparison.
bool Same(const Settings& a, const Settings& b) {
  return Same(a.times, b.times) && Bits(a.sustain) == Bits(b.sustain) && Bits(a.velocity) == Bits(b.velocity);
}

/// What the family writes, as one record.
struct Outputs {
  V4 pitch;
  std::uint8_t reverse;
  V4 level;
  float fx[8];
  // Bit 0 is set by the pitch page, bit 1 by the effects page and bit 2 by the level page. The
  // envelope and LFO pages set none.
  std::uint8_t settle;
  Settings amp;
  std::uint8_t release;
  Settings mod[2];
  struct Lfo {
    float rate, phaseStep, shapeMix, shapeDriveInverse, shapeDrive;
    std::uint32_t cycleTicks;
    float cycleTicksInverse;
    // Seven four-byte members leave no padding, so comparing the raw bytes is exact here, which
    // would not hold for the whole Outputs record.
    bool operator==(const Lfo& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  } lfo[2];
};

Outputs Observe(const GroupImpl& group) {
  // All values are copied out of the group, so a record taken before a pass still holds the old
  // state after it.
  Outputs out{};
  out.pitch = group.GetPitchVector();
  out.reverse = group.GetReverse();
  out.level = group.GetLevelVector();
  std::memcpy(out.fx, group.GetFxVector(), sizeof out.fx);
  out.settle = group.GetSettleFlags();
  out.amp = group.GetAmpEnvSettings();
  out.release = group.GetRuntimeReleaseBits();
  for (unsigned int e = 0; e < 2; ++e) out.mod[e] = group.GetModEnvSettings(e);
  for (unsigned int n = 0; n < 2; ++n) {
    const GroupImpl::GroupLfo& lfo = group.GetLfo(n);
    out.lfo[n] = {lfo.rate,       lfo.phaseStep,  lfo.shapeMix, lfo.shapeDriveInverse,
                  lfo.shapeDrive, lfo.cycleTicks, lfo.cycleTicksInverse};
  }
  return out;
}

/// 2^i and the cubic of y's fraction, i the nearest integer, ties to even.
std::pair<float, float> Cubic(float y) {
  // The default rounding mode settles ties to even, which fixes the branch for inputs such as 3.5:
  // i is 4 and f is -0.5, not 3 and 0.5. The fraction thus stays within -0.5 to 0.5.
  const float i = std::nearbyint(y);
  const float f = y - i;
  // Power and cubic are returned apart because the callers put their own factor between them, and
  // float rounding depends on that order.
  return {std::ldexp(1.0f, static_cast<int>(i)), ((0.056f * f + 0.242f) * f + 0.693f) * f + 1.0f};
}
float ReferenceTaper(float x) {
  // Given as bits so that no decimal conversion can shift it; it is about 0.19349.
  const float k = std::bit_cast<float>(0x3E462285u);
  const auto [power, p] = Cubic(3.5f * x);
  // At x = 0 power and cubic are both 1, so k - k gives exact silence. At x = 0.75, y is 2.625, i
  // is 3 and f is -0.375: 8 * 0.19349 * 0.7712 - 0.19349 is about 1.00028.
  return (power * k) * p + (-k);
}
Settings ReferenceEnvelope(const DSP::Integral32* page, unsigned int count, bool sustain) {
  const auto at = [page](unsigned int i) { return page[i].GetFloat(); };
  // Six-value pages hold the sustain level in cell 3, between the times, so the fourth time comes
  // from cell 4. Without sustain mode the level is forced to zero, whatever the cell says.
  if (count == 6) return {V4{at(0), at(1), at(2), at(4)}, sustain ? at(3) : 0.0f, at(5)};
  // On a four-value page in sustain mode cell 1 is ignored, the level is fixed at 1 and cell 2
  // becomes the fourth time.
  if (sustain) return {V4{at(0), 0.0f, 0.0f, at(2)}, 1.0f, at(3)};
  // Without sustain mode cell 2 is the third time instead, and the fourth has no cell of its own,
  // so it is a constant.
  return {V4{at(0), at(1), at(2), 0.196798965f}, 0.0f, at(3)};
}

/// The family's effect on before, page by page as the flags of index say.
Outputs Reference(const GroupImpl& group, const ComponentImpl& component, unsigned int index, Outputs out) {
  // The record came in by value, already holding the earlier outputs, so a page whose bit is clear
  // keeps them without further work.
  const DSP::Integral32* cells = group.GetMainPage().GetData();
  const DSP::Integral32* engine = group.GetEnginePage().GetData();
  if (index & 1u) {
    // One lane comes from the main page and two from the engine page, so a single pass bit covers
    // cells of both pages.
    out.pitch = V4{cells[0].GetFloat(), engine[0].GetFloat(), engine[1].GetFloat(), 0.0f};
    out.reverse = cells[1].GetInt() != 0;
    // Settle bits are added, never cleared, by a pass: bits that were pending before must still be
    // there afterwards.
    out.settle |= 1;
  }
  if (index & 2u) {
    // Cell 3 goes in untapered. It may be negative, as the range -1 to 1 in Scramble shows, while
    // the three cells around it are gains.
    out.level = V4{ReferenceTaper(cells[2].GetFloat()), cells[3].GetFloat(), ReferenceTaper(cells[4].GetFloat()),
                   ReferenceTaper(cells[5].GetFloat())};
    out.settle |= 4;
  }
  if (index & 4u) {
    std::memcpy(out.fx, group.GetFxPage().GetData(), sizeof out.fx);
    out.settle |= 2;
  }
  if (index & 8u) {
    out.amp = ReferenceEnvelope(group.GetAmpEnvPage().GetData(), group.GetAmpEnvPage().GetSize(), group.IsAmpSustainOn());
    // Only bit 1 follows the envelope switch, the others are kept: 3 with the envelope off becomes
    // 1.
    out.release = static_cast<std::uint8_t>((out.release & ~2u) | (group.IsAmpEnvOn() ? 2u : 0u));
  }
  // Bit 4, value 16, has no branch above: the XY pad page changes none of the observed outputs.
  if (index & 32u)
    for (unsigned int e = 0; e < 2; ++e)
      out.mod[e] = ReferenceEnvelope(group.GetModEnvPage(e).GetData(), group.GetModEnvPage(e).GetSize(),
                                     group.IsModEnvSustainOn(e));
  if (index & 64u)
    for (unsigned int n = 0; n < 2; ++n) {
      const GroupImpl::GroupLfo& lfo = group.GetLfo(n);
      const DSP::Integral32* page = group.GetLfoPage(n).GetData();
      Outputs::Lfo& o = out.lfo[n];
      // Speed 0 to 1 spans 0 to 7, which is an exponent in octaves for a free LFO and an index
      // into the eight divisions for a synced one.
      const float shape = page[0].GetFloat(), x = page[2].GetFloat() * 7.0f;
      if (lfo.syncMode == 0) {
        const auto [power, p] = Cubic(x);
        // Speed 0.5 gives x = 3.5, hence power 16 and cubic 0.707: 16 * 0.125 * 0.707 is 1.414 Hz.
        // The cycle length keeps its old value, since a free LFO does not write it.
        o.rate = (power * 0.125f) * p;
      } else {
        // The cast truncates, so a division holds until the next whole number: 0.99999 * 7 still
        // selects 6. Speed and Mult must be in range here, as the reference does not clamp them.
        const ComponentImpl::SyncPair& pair = component.GetSyncPair(static_cast<unsigned int>(x));
        // Each unit is a pair of factors, the first for the rate and the second for the length in
        // ticks.
        const float* unit = ComponentImpl::kLfoUnit[page[3].GetInt()];
        o.rate = (pair.Get<1>() * component.GetTempo()) * unit[0];
        const float ticks = unit[1] * pair.Get<0>();
        o.cycleTicks = static_cast<std::uint32_t>(ticks);
        // Taken from the float length, not from the truncated count stored above it: 18.75 ticks
        // store 18, but the inverse is 1 / 18.75.
        o.cycleTicksInverse = 1.0f / ticks;
      }
      o.phaseStep = o.rate * lfo.stepPeriod;
      // The lower half of the shape range raises the mix to 1, and the upper half leaves it there
      // and raises the drive instead.
      o.shapeMix = std::min(2.0f * shape, 1.0f);
      // Zero up to shape 0.5, then rising to about 6.644 at shape 1, where 2^e is about 100 and
      // the drive about 101. Shape 0.75 gives half the exponent, so about 10 and a drive of 11.
      const float e = (std::max(2.0f * shape - 1.0f, 0.0f) * 40.0f) * (1.4426950f * 0.11513064f);
      o.shapeDrive = Vantor::Vec::Exp2(Vantor::Vec::Splat(e))[0] + 1.0f;
      // The reciprocal instruction is an approximation whose bits may differ between processors,
      // so it is executed here as well; a true division would not match.
      o.shapeDriveInverse = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(o.shapeDrive)));
    }
  return out;
}

bool operator==(const Outputs& a, const Outputs& b) {
  // Fields are compared one by one because the single bytes between the vectors leave padding in
  // the record.
  return Same(a.pitch, b.pitch) && a.reverse == b.reverse && Same(a.level, b.level) &&
         std::memcmp(a.fx, b.fx, sizeof a.fx) == 0 && a.settle == b.settle && Same(a.amp, b.amp) &&
         a.release == b.release && Same(a.mod[0], b.mod[0]) && Same(a.mod[1], b.mod[1]) && a.lfo[0] == b.lfo[0] &&
         a.lfo[1] == b.lfo[1];
}

class ParameterPages : public VoiceTest {
 protected:
  // LFO 1 is synced and LFO 0 stays free, so each LFO pass goes through both rate branches. The
  // PPQ and the mode are set before Prepare.
  ParameterPages() {
    network->SetVariable(Engine::kPPQ, DSP::Integral32(384));
    PlayerGroup().SetLfoSyncMode(1, 1);
    Prepare();
  }

  const Nodal::Param::Allocation& Allocation() const { return PlayerGroup().GetParameters().GetAllocation(); }
  // Valid only for a cell of this group: all its pages lie in the allocation's one value array, so
  // the pointer difference is the parameter index.
  unsigned int IndexOf(const DSP::Integral32* cell) const {
    return static_cast<unsigned int>(cell - Allocation().GetValues());
  }
  // The pages hand out const cells, so the write goes through the allocation, which also marks the
  // cell's page pending.
  void Set(const DSP::Integral32* cell, DSP::Integral32 value) const { Allocation().SetValueMT(IndexOf(cell), value); }
  /// Every cell a value of its kind, drawn from random.
  void Scramble(std::mt19937& random) const {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The Mult cells are looked up by page, since their index depends on where the LFO pages lie
    // in the array.
    const unsigned int mult0 = IndexOf(PlayerGroup().GetLfoPage(0).GetData() + 3);
    const unsigned int mult1 = IndexOf(PlayerGroup().GetLfoPage(1).GetData() + 3);
    for (unsigned int i = 0; i < Allocation().GetCount(); ++i) {
      // Unit range is the default; the lines below replace it for the cell at -36 to 36, the
      // signed one, and those read as integers, where a float's bits would be a huge index.
      DSP::Integral32 value(unit(random));
      if (i == 0) value = DSP::Integral32(unit(random) * 72.0f - 36.0f);
      if (i == 1) value = DSP::Integral32(static_cast<std::int32_t>(random() % 2));
      if (i == 3) value = DSP::Integral32(unit(random) * 2.0f - 1.0f);
      if (i == mult0 || i == mult1) value = DSP::Integral32(static_cast<std::int32_t>(random() % 5));
      Allocation().SetValueMT(i, value);
    }
  }
  /// One page pass, as the dispatch runs it: the pending byte taken, the entry of its pages.
  void Pass() const { GroupImpl::ParametersRoutine(Allocation().TakePendingMask())(PlayerGroup()); }

  // Each request line is answered by one hexadecimal word, the bits of a float32, in the order
  // asked.
  std::string Numpy(const std::string& requests) {
    WriteNative(Native("requests.txt"), requests);
    int status = 0;
    const std::string answer = Run(std::string(kPython) + " '" KERF_SAMPLER_TEST_DATA "/pages_release.py' < '" +
                                       Native("requests.txt") + "'",
                                   &status);
    EXPECT_EQ(status, 0) << "python3 with numpy runs the script";
    return answer;
  }
};

TEST_F(ParameterPages, EveryEntryComputesExactlyItsPagesAsTheReferenceDoesAndTheXyBitAddsNothing) {
  GroupImpl& group = PlayerGroup();
  std::set<GroupImpl::ParametersFn> entries;
  for (unsigned int index = 0; index < 128; ++index) {
    entries.insert(GroupImpl::ParametersRoutine(index));
    // Seeding with the index makes a failing entry repeatable on its own.
    std::mt19937 random(index);
    Scramble(random);
    // Taken after the cells changed but before the entry runs: outputs are still stale, so an
    // entry that touches a page outside its index is caught.
    const Outputs before = Observe(group);
    const Outputs expected = Reference(group, Player(), index, before);
    GroupImpl::ParametersRoutine(index)(group);
    EXPECT_TRUE(Observe(group) == expected) << "entry " << index;
    // The same cells again through the entry with the XY pad bit toggled.
    Scramble(random);
    const Outputs again = Observe(group);
    // The reference gets the untoggled index on purpose. For index 5 the entry is 21, and both
    // must have the same effect.
    const Outputs twin = Reference(group, Player(), index, again);
    GroupImpl::ParametersRoutine(index ^ 16u)(group);
    EXPECT_TRUE(Observe(group) == twin) << "entry " << (index ^ 16u);
  }
  // Entries differing only in the XY bit behave alike but must still be separate functions, so
  // identical code folded into one address would fail here.
  EXPECT_EQ(entries.size(), 128u) << "one entry per combination";
  // 0x85 masked with 0x7F is 5.
  EXPECT_EQ(GroupImpl::ParametersRoutine(0x80u | 5u), GroupImpl::ParametersRoutine(5u)) << "the index has 7 bits";
}

TEST_F(ParameterPages, TheGainTaperAndTheLfoRatesAndDrivesMatchNumpyBitForBit) {
  GroupImpl& group = PlayerGroup();
  const DSP::Integral32* main = group.GetMainPage().GetData();
  const DSP::Integral32* lfo = group.GetLfoPage(0).GetData();
  // The inputs include the ends, gain 1, whose exponent 3.5 is a rounding tie, and two neighbours
  // around unity gain.
  const float gains[] = {0.0f, 0.25f, 0.5f, 0.74996f, 0.75f, 1.0f};
  const float speeds[] = {0.0f, 0.5f, 1.0f, 3.0f / 7.0f, 0.9f};
  const float shapes[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  std::ostringstream requests;
  // Nine significant digits are enough for a float32 to survive the trip through decimal text.
  requests.precision(9);
  for (float x : gains) requests << "taper " << x << "\n";
  for (float v : speeds) requests << "rate " << v << "\n";
  for (float s : shapes) requests << "drive " << s << "\n";
  std::istringstream answers(Numpy(requests.str()));
  // Answers are consumed strictly in sequence, so the loops below must run in the order of the
  // requests: tapers, rates, drives.
  const auto next = [&answers] {
    std::string hex;
    answers >> hex;
    return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  };
  for (float x : gains) {
    Set(main + 2, DSP::Integral32(x));
    Pass();
    EXPECT_EQ(Bits(group.GetLevelVector()[0]), next()) << "gain " << x;
  }
  for (float v : speeds) {
    Set(lfo + 2, DSP::Integral32(v));
    Pass();
    EXPECT_EQ(Bits(group.GetLfo(0).rate), next()) << "speed " << v;
  }
  for (float s : shapes) {
    Set(lfo, DSP::Integral32(s));
    Pass();
    EXPECT_EQ(Bits(group.GetLfo(0).shapeDrive), next()) << "shape " << s;
    EXPECT_EQ(group.GetLfo(0).shapeMix, std::min(2.0f * s, 1.0f));
  }
  // The documented values, to the digits given.
  const struct {
    float x, amplitude;
  } tapers[] = {{0.0f, 0.0f}, {0.75f, 1.00028f}, {1.0f, 1.99528f}};
  // These amplitudes do not depend on the script, so an error shared by the code and its numpy
  // copy would still show.
  for (const auto& row : tapers) {
    Set(main + 2, DSP::Integral32(row.x));
    Pass();
    EXPECT_NEAR(group.GetLevelVector()[0], row.amplitude, 1e-5f) << row.x;
  }
}

TEST_F(ParameterPages, TheGainTaperInvertsTheNormalOfAnAmplitude) {
  GroupImpl& group = PlayerGroup();
  const DSP::Integral32* main = group.GetMainPage().GetData();
  for (const float amplitude : {0.0f, 0.1f, 0.5f, 1.0f, 1.5f, 1.99f}) {
    Set(main + 4, DSP::Integral32(Plexa::Engine::AmplitudeToNormal(amplitude)));
    // Cell 4 feeds lane 2 of the level vector through the same taper as the gain.
    Pass();
    // The cubic exponential is good to 0.02 %.
    EXPECT_NEAR(group.GetLevelVector()[2], amplitude, 3e-4f * amplitude + 1e-6f) << "send 1 at " << amplitude;
  }
}

TEST_F(ParameterPages, FreeAndSyncedLfoRatesStepsAndCyclesFollowSpeedMultTempoAndPpq) {
  GroupImpl& group = PlayerGroup();
  const DSP::Integral32* free = group.GetLfoPage(0).GetData();
  const DSP::Integral32* synced = group.GetLfoPage(1).GetData();
  for (const auto& [speed, rate] : {std::pair{0.0f, 0.125f}, {0.5f, 1.414f}, {1.0f, 16.0f}}) {
    Set(free + 2, DSP::Integral32(speed));
    Pass();
    EXPECT_NEAR(group.GetLfo(0).rate, rate, 1e-6f) << speed;
    EXPECT_EQ(Bits(group.GetLfo(0).phaseStep), Bits(group.GetLfo(0).rate * group.GetLfo(0).stepPeriod));
  }
  // The loop ended at speed 1, so the rate is still 16; the step period is four samples.
  EXPECT_NEAR(16.0f * 4.0f / 44100.0f, group.GetLfo(0).phaseStep, 1e-8f) << "16 Hz at 44.1 kHz";

  // Tempo 2 beats a second (the default), "1/4" (k = 4) and each "Mult".
  struct Row {
    unsigned int ppq;
    float speed;
    std::int32_t mult;
    float rate;
    std::uint32_t ticks;
    float inverse;
  };
  // Speed 4/7 times 7 must round back to 4 to select a beat: 384 ticks, 576 with Mult 1 and 256
  // with Mult 3. The last row has 12.5 ticks at PPQ 100, and Mult 1 stretches them to 18.75,
  // stored as 18.
  const Row rows[] = {
      {384, 4.0f / 7.0f, 2, 2.0f, 384, 1.0f / 384.0f},      {384, 4.0f / 7.0f, 1, 1.3333334f, 576, 1.0f / 576.0f},
      {384, 4.0f / 7.0f, 3, 3.0f, 256, 0.00390625f},        {384, 1.0f, 4, 32.0f, 24, 1.0f / 24.0f},
      {384, 0.0f, 0, 0.0625f, 12288, 1.0f / 12288.0f},     {384, 0.5f, 2, 1.0f, 768, 1.0f / 768.0f},
      {384, 0.99999f, 2, 8.0f, 96, 1.0f / 96.0f},           {100, 1.0f, 1, 10.666667f, 18, 0.053333335f}};
  for (const Row& row : rows) {
    network->SetVariable(Engine::kPPQ, DSP::Integral32(static_cast<std::int32_t>(row.ppq)));
    Set(synced + 2, DSP::Integral32(row.speed));
    Set(synced + 3, DSP::Integral32(row.mult));
    // A change of PPQ is no cell write, so the page is marked outright and the pass recomputes the
    // cycle whatever the two writes changed.
    Allocation().UpdateMT(IndexOf(synced));
    Pass();
    const GroupImpl::GroupLfo& lfo = group.GetLfo(1);
    EXPECT_NEAR(lfo.rate, row.rate, row.rate * 1e-6f) << row.ppq << " " << row.speed << " " << row.mult;
    EXPECT_EQ(lfo.cycleTicks, row.ticks) << row.ppq << " " << row.speed << " " << row.mult;
    EXPECT_EQ(lfo.cycleTicksInverse, row.inverse) << "from the unrounded length";
  }
}

TEST_F(ParameterPages, AStraySyncedSpeedOrMultReadsTheLastDivisionAndUnitNotPastThem) {
  // Cells written raw (a damaged state, a script) used to index past the
  // eight divisions and five units.
  GroupImpl& group = PlayerGroup();
  // Expected values are written out below, because the reference accepts only cells in range.
  const DSP::Integral32* synced = group.GetLfoPage(1).GetData();
  // Speed 3 would be index 21 and is held at 7; Mult 9 is held at 4. That is 48 ticks halved.
  Set(synced + 2, DSP::Integral32(3.0f));
  Set(synced + 3, DSP::Integral32(9));
  Pass();
  EXPECT_EQ(group.GetLfo(1).cycleTicks, 24u) << "1/32 at Dbl, PPQ 384";
  EXPECT_EQ(group.GetLfo(1).rate, 32.0f);
  // Negative cells are held at the other end, division 0 and unit 0: 16 beats of 384 ticks,
  // doubled.
  Set(synced + 2, DSP::Integral32(-1.0f));
  Set(synced + 3, DSP::Integral32(-3));
  Pass();
  EXPECT_EQ(group.GetLfo(1).cycleTicks, 12288u) << "4/1 at Half";
}

TEST_F(ParameterPages, EnvelopePagesMapByLayoutAndSustainMode) {
  GroupImpl& group = PlayerGroup();
  const DSP::Integral32* amp = group.GetAmpEnvPage().GetData();
  ASSERT_EQ(group.GetAmpEnvPage().GetSize(), 4u) << "the test class has four-value pages";
  // Only the fourth of these values survives the writes below, and 0.1f times 4 is exactly 0.4f,
  // the velocity expected in each row.
  for (unsigned int i = 0; i < 4; ++i) Set(amp + i, DSP::Integral32(0.1f * static_cast<float>(i + 1)));
  Set(amp, DSP::Integral32(0.0f));
  Set(amp + 1, DSP::Integral32(0.25f));
  Set(amp + 2, DSP::Integral32(0.33f));
  struct Row {
    bool enabled, sustain;
    Settings expected;
    std::uint8_t release;
  };
  // The enable switch moves nothing but the release bit, and sustain mode nothing but the
  // settings. In sustain mode 0.25 drops out and 0.33 moves to the fourth time.
  const Row rows[] = {{false, false, {V4{0.0f, 0.25f, 0.33f, 0.196798965f}, 0.0f, 0.4f}, 0},
                      {true, false, {V4{0.0f, 0.25f, 0.33f, 0.196798965f}, 0.0f, 0.4f}, 2},
                      {true, true, {V4{0.0f, 0.0f, 0.0f, 0.33f}, 1.0f, 0.4f}, 2},
                      {false, true, {V4{0.0f, 0.0f, 0.0f, 0.33f}, 1.0f, 0.4f}, 0}};
  for (const Row& row : rows) {
    group.EnableAmpEnv(row.enabled);
    group.EnableSustain(row.sustain);
    Prepare();
    Pass();  // a group without voices takes its pages when a block joins it
    EXPECT_TRUE(Same(group.GetAmpEnvSettings(), row.expected)) << row.enabled << row.sustain;
    EXPECT_EQ(group.GetRuntimeReleaseBits() & 2u, row.release) << row.enabled << row.sustain;
  }
  // Pins the decimal literal used in the rows to one exact float.
  EXPECT_EQ(Bits(0.196798965f), 0x3E4985ABu);
}

// The shared configuration is applied first, so that the one changed switch is not overwritten by
// it.
void SixValuePages(Config& config) {
  Configure(config);
  config.envelopesOnByDefault = 1;
}

TEST_F(SamplerTest, SixValuePagesKeepTheirReleaseAndZeroTheSustainWithoutSustainMode) {
  // Static, so the class outlives the engine made from it.
  static Class six(70, L"Six", Vantor::Key32("SixValues"), 1, L"six", &SixValuePages);
  const Vantor::Reference<TestEngine> made(&MakeEngine(six));
  GroupImpl& group = GroupImpl::Of(*made->GetComponent().GetGroups().begin());
  const Nodal::Param::Allocation& allocation = group.GetParameters().GetAllocation();
  const auto fill = [&allocation](Group::Page page) {
    // A fatal assertion in a lambda leaves only the lambda, so the test itself would go on.
    ASSERT_EQ(page.GetSize(), 6u);
    for (unsigned int i = 0; i < 6; ++i)
      allocation.SetValueMT(static_cast<unsigned int>(page.GetData() + i - allocation.GetValues()),
                            DSP::Integral32(0.1f * static_cast<float>(i + 1)));
  };
  fill(group.GetAmpEnvPage());
  fill(group.GetModEnvPage(0));
  fill(group.GetModEnvPage(1));
  const V4 times{0.1f, 0.2f, 0.3f, 0.5f};
  for (const bool sustain : {true, false}) {
    group.EnableSustain(sustain);
    // The two envelopes always get opposite modes, so reading one envelope's flag for the other
    // would be noticed.
    group.EnableModEnvSustain(1, !sustain);
    // No cell is written in the second round, and the first pass took the whole mask, so the pages
    // must become pending again through the mode changes and this refresh.
    group.Refresh();
    GroupImpl::ParametersRoutine(allocation.TakePendingMask())(group);
    EXPECT_TRUE(Same(group.GetAmpEnvSettings(), {times, sustain ? 0.4f : 0.0f, 0.6f})) << sustain;
    EXPECT_TRUE(Same(group.GetModEnvSettings(1), {times, sustain ? 0.0f : 0.4f, 0.6f})) << sustain;
  }
}

TEST_F(ParameterPages, TheDispatchRunsNothingWithoutPendingPagesAndRefreshesOnAnyBit) {
  GroupImpl& group = PlayerGroup();
  AddZone("tone.wav");
  Prepare();
  rig.Run({NoteOn(0, 60)});
  // The extra blocks let the settle bits of the first pass run out, so that none of them can
  // trigger work below.
  for (int i = 0; i < 4; ++i) rig.Run();
  ASSERT_EQ(group.GetSettleFlags(), 0u) << "settled";
  auto& block = static_cast<VoiceBlockImpl&>(*group.GetVoiceBlocks(Player().GetAccess()).GetLast());
  const auto selected = block.renderRoutine;
  // A routine the selection would not choose here, so its presence or absence shows whether the
  // entries were refreshed.
  const auto marker = &ComponentImpl::OnProcessVoiceBlockNull;
  BufferInfo info{Vantor::Vec::Splat(2.0f), Player().GetVoiceBuffer(), {}};
  for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = group.GetChannel(c);

  block.renderRoutine = marker;
  group.RenderSpanRt(info, 0);
  EXPECT_EQ(block.renderRoutine, marker) << "no page pending: no refresh";

  // The LFO page sets no settle bit, yet its pass refreshes the entries.
  Allocation().UpdateMT(IndexOf(group.GetLfoPage(0).GetData()));
  group.RenderSpanRt(info, 0);
  EXPECT_EQ(block.renderRoutine, selected) << "a pending page refreshes the entries";
  EXPECT_EQ(Allocation().GetPendingMask(), 0u);

  // Cleared first, so that a pointer left by an earlier pass cannot satisfy the check.
  player.customCells = nullptr;
  Set(group.GetMainPage().GetData(), DSP::Integral32(3.0f));
  group.RenderSpanRt(info, 0);
  EXPECT_EQ(player.customCells, group.GetMainPage().GetData() + 6) << "the hook sees main cell 6";
  EXPECT_EQ(group.GetPitchVector()[0], 3.0f);
}

TEST_F(ParameterPages, AWriterHammeringAValueWhilePagesAreTakenLosesNone) {
  GroupImpl& group = PlayerGroup();
  const unsigned int gain = IndexOf(group.GetMainPage().GetData() + 2);
  constexpr int kWrites = 20000;
  Allocation().SetValueMT(gain, DSP::Integral32(0.0f));
  Pass();  // from silence, so every later value is larger
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Values rise in equal steps from 1/20000 to exactly 1, so an older value is always a smaller
    // one.
    for (int i = 1; i <= kWrites; ++i) Allocation().SetValueMT(gain, DSP::Integral32(static_cast<float>(i) / kWrites));
    // Pairs with the acquire in the loop: once the flag is seen, all the writes before it are
    // visible too.
    done.store(true, std::memory_order_release);
  });
  float last = -1.0f;
  while (!done.load(std::memory_order_acquire)) {
    Pass();
    const float level = group.GetLevelVector()[0];
    // Equality is allowed, since a pass may find nothing new. The cubic gives 1.414 from both
    // sides of a half, so the taper has no downward step where its power changes.
    EXPECT_GE(level, last) << "a later take never sees an older value";
    last = level;
  }
  writer.join();
  // The last write may land after the loop's final pass, so one more is needed before the end
  // value is checked.
  Pass();
  EXPECT_EQ(Bits(group.GetLevelVector()[0]), Bits(ReferenceTaper(1.0f))) << "the last write reached the section";
}

TEST_F(ParameterPages, PagePassesNeitherAllocateNorLock) {
  std::mt19937 random(7);
  // Writing cells is kept outside the count, and it leaves pages pending for the pass at the end.
  Scramble(random);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int index = 0; index < 128; ++index) GroupImpl::ParametersRoutine(index)(PlayerGroup());
  Pass();
  // Counting stops before the expectations, whose own reporting may allocate.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Sampler::Testing

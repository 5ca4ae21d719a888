#include "audio/dsp/Sample.h"

#include "audio/dsp/FindZeroX.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DSP {
namespace {

using Vantor::Tuple;
using Vantor::WString;

/// Whether the kPadding floats before frame 0 and after the last frame of every plane are zero.
bool PaddingIsSilent(const Sample& sample) {
  for (unsigned int c = 0; c < sample.GetChannels(); ++c)
    for (unsigned int i = 1; i <= Sample::kPadding; ++i)
      if (sample.GetPlane(c)[-static_cast<int>(i)] != 0.0f || sample.GetPlane(c)[sample.GetFrames() - 1 + i] != 0.0f)
        return false;
  return true;
}

TEST(Sample, PlanesArePaddedAndAMonoSampleAliasesItsSecondPlane) {
  Sample sample(WString(L"x"), 48000.0f, 1, 4);
  EXPECT_EQ(sample.GetStorage().GetSize(), 4u + 32u);
  EXPECT_EQ(sample.GetPlane(1), sample.GetPlane(0));
  EXPECT_EQ(sample.GetPlane(0), sample.GetStorage().GetData() + 16);
  EXPECT_TRUE(PaddingIsSilent(sample));
  EXPECT_FALSE(sample.IsMissing());
  EXPECT_EQ(sample.GetRate(), 48000.0f);
}

TEST(Sample, EveryPlaneReadsSilenceSixteenFramesOutsideItsFrames) {
  Sample sample(WString(), 44100.0f, 3, 5);
  for (unsigned int c = 0; c < 3; ++c)
    for (unsigned int i = 0; i < 5; ++i) sample.GetPlane(c)[i] = 1.0f;
  EXPECT_EQ(sample.GetStorage().GetSize(), 3u * (5 + 32));
  EXPECT_TRUE(PaddingIsSilent(sample));
  EXPECT_EQ(sample.GetPlane(1), sample.GetPlane(0) + 5 + 32);
}

TEST(Sample, AllocateRefusesShapesItCannotMakeAndLeavesOneZeroFrame) {
  struct Case {
    unsigned int channels;
    unsigned int frames;
  };
  // 8 x (2^28 + 32) floats is past what one array holds: once sized in 32
  // bits, it would have wrapped to a small buffer the decoder overran.
  const Case cases[] = {{2, 0}, {0, 5}, {9, 5}, {8, 1u << 28}, {1, 0xFFFFFFF0u}};
  for (const Case& c : cases) {
    Sample sample(WString(), 22050.0f, 2, 10);
    sample.GetPlane(0)[0] = 1.0f;
    EXPECT_FALSE(sample.Allocate(c.channels, c.frames)) << c.channels << " x " << c.frames;
    EXPECT_EQ(sample.GetChannels(), 1u);
    EXPECT_EQ(sample.GetFrames(), 1u);
    EXPECT_EQ(sample.GetStorage().GetSize(), 33u);
    EXPECT_EQ(sample.GetPlane(0), sample.GetStorage().GetData() + 16);
    EXPECT_EQ(sample.GetPlane(1), sample.GetPlane(0));
    for (float value : sample.GetStorage()) EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(sample.GetRate(), 22050.0f) << "the rate is the caller's";
  }
}

TEST(Sample, AShapeThatCannotBeMadeKeepsTheRateGiven) {
  Sample sample(WString(L"render"), 96000.0f, 2, 0);
  EXPECT_EQ(sample.GetChannels(), 1u);
  EXPECT_EQ(sample.GetFrames(), 1u);
  EXPECT_EQ(sample.GetRate(), 96000.0f);
  EXPECT_EQ(sample.GetPlane(0)[0], 0.0f);
}

TEST(Sample, ReallocatingALargerShapeKeepsTheOldFloatsAtTheStartOfTheBuffer) {
  Sample sample(WString(), 44100.0f, 1, 2);
  sample.GetPlane(0)[0] = 0.25f;
  sample.GetPlane(0)[1] = 0.5f;
  std::vector<float> before(sample.GetStorage().begin(), sample.GetStorage().end());
  ASSERT_TRUE(sample.Allocate(2, 100));
  EXPECT_EQ(sample.GetStorage()[16], 0.25f);
  EXPECT_EQ(sample.GetStorage()[17], 0.5f);
  EXPECT_EQ(sample.GetStorage().GetSize(), 2u * 132u);
  EXPECT_TRUE(PaddingIsSilent(sample));
}

TEST(Sample, PreAllocateGrowsTheBufferAndKeepsShapeContentsAndPlanes) {
  Sample sample(WString(), 44100.0f, 2, 3);
  for (unsigned int i = 0; i < 3; ++i) {
    sample.GetPlane(0)[i] = 1.0f + i;
    sample.GetPlane(1)[i] = -1.0f - i;
  }
  ASSERT_TRUE(sample.PreAllocate(2, 1000));
  EXPECT_GE(sample.GetStorage().GetCapacity(), 2u * 1032u);
  EXPECT_EQ(sample.GetStorage().GetSize(), 2u * 35u);
  EXPECT_EQ(sample.GetChannels(), 2u);
  EXPECT_EQ(sample.GetFrames(), 3u);
  // The planes followed the buffer; they used to be left in the freed one.
  EXPECT_EQ(sample.GetPlane(0), sample.GetStorage().GetData() + 16);
  EXPECT_EQ(Testing::Plane(sample, 0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Testing::Plane(sample, 1), (std::vector<float>{-1, -2, -3}));
}

TEST(Sample, InitNullIsTheFailedLoadState) {
  Sample sample(WString(L"kept"), 44100.0f, 2, 50);
  sample.GetPlane(0)[0] = 1.0f;
  sample.InitNull();
  EXPECT_TRUE(Testing::IsFailedLoad(sample));
  EXPECT_EQ(sample.GetStorage().GetSize(), 33u);
  for (float value : sample.GetStorage()) EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(sample.GetName() == Vantor::WStringView(L"kept"));
}

TEST(Sample, ItsClassRecordIsNamedAfterItAndDerivesFromDynamic) {
  Sample sample(WString(), 1.0f, 1, 1);
  EXPECT_STREQ(sample.GetClass().GetName(), "DSP::Sample");
  EXPECT_TRUE(sample.IsA<Vantor::Data::Dynamic>());
}

TEST(SampleMetaData, EntriesOfTwoValueTypesUnderOneNameAreTwoEntries) {
  Sample sample(WString(), 44100.0f, 1, 100);
  Sample::Beats::Store(sample, Sample::kBeats, 8.0);
  Sample::MetaData<float>::Store(sample, Sample::kBeats, 3.0f, Vantor::Key32("other"));
  ASSERT_NE(Sample::Beats::Find(sample, Sample::kBeats), nullptr);
  EXPECT_EQ(Sample::Beats::Find(sample, Sample::kBeats)->GetValue(), 8.0);
  EXPECT_TRUE(Sample::Beats::Find(sample, Sample::kBeats)->tag.IsEmpty());
  EXPECT_EQ(Sample::MetaData<float>::Find(sample, Sample::kBeats)->GetValue(), 3.0f);
  EXPECT_EQ(Sample::Loop::Find(sample, Sample::kLoop), nullptr);
  EXPECT_EQ(sample.GetSize(), 2u);
}

TEST(SampleMetaData, AReleaseOfTheSamplesDataKeepsItsMetadataAndTheFrames) {
  // Script contexts release the data of what their arrays hold; a pooled
  // sample used to lose its beats, loop and transients to that.
  Sample sample(WString(L"x"), 44100.0f, 1, 100);
  Sample::Beats::Store(sample, Sample::kBeats, 8.0);
  EXPECT_FALSE(sample.OnReleaseData(nullptr)) << "nothing to release";
  ASSERT_NE(Sample::Beats::Find(sample, Sample::kBeats), nullptr);
  EXPECT_EQ(Sample::Beats::Find(sample, Sample::kBeats)->GetValue(), 8.0);
  EXPECT_EQ(sample.GetFrames(), 100u);
}

TEST(SampleMetaData, TheBeatsAndLoopNullEntriesHoldZeroAndTheEmptyTag) {
  const Sample::Beats& beats = *Vantor::Detail::NullInstance<Sample::Beats>::instance;
  const Sample::Loop& loop = *Vantor::Detail::NullInstance<Sample::Loop>::instance;
  EXPECT_EQ(beats.GetValue(), 0.0);
  EXPECT_TRUE(beats.tag.IsEmpty());
  EXPECT_EQ(loop.GetValue().Get<0>(), 0u);
  EXPECT_EQ(loop.GetValue().Get<1>(), 0u);
  EXPECT_TRUE(loop.tag.IsEmpty());
  EXPECT_EQ(Sample::kBeats, Vantor::Key32("Beats"));
  EXPECT_EQ(Sample::kLoop, Vantor::Key32("Loop"));
}

TEST(SampleMetaData, DestroyingTheSampleReleasesItsEntries) {
  Vantor::Reference<Sample::Beats> kept;
  {
    Vantor::Reference<Sample> sample(new (Vantor::Detail::GetGlobalAllocator()) Sample(WString(), 1.0f, 1, 1));
    kept = &Sample::Beats::Store(*sample, Sample::kBeats, 4.0);
    EXPECT_EQ(kept->GetRetainCount(), 2u);
  }
  EXPECT_EQ(kept->GetRetainCount(), 1u);
}

TEST(SetLoop, StoresStartAndLengthKeptToTheLastFrame) {
  struct Case {
    unsigned int start;
    unsigned int end;
    bool loop;
    unsigned int loopStart;
    unsigned int length;
  };
  const Case cases[] = {
      {10, 19, true, 10, 10},
      {0, 0, true, 0, 1},
      {10, 500, true, 10, 90},
      {500, 600, true, 99, 1},
      {0, 0xFFFFFFFFu, true, 0, 100},
      // An end before its start used to wrap into a loop of about 4 billion frames.
      {20, 10, false, 0, 0},
  };
  for (const Case& c : cases) {
    Sample sample(WString(), 44100.0f, 1, 100);
    SetLoop(sample, c.start, c.end);
    const Sample::Loop* loop = Sample::Loop::Find(sample, Sample::kLoop);
    ASSERT_EQ(loop != nullptr, c.loop) << c.start << ".." << c.end;
    if (!loop) continue;
    EXPECT_EQ(loop->GetValue().Get<0>(), c.loopStart) << c.start << ".." << c.end;
    EXPECT_EQ(loop->GetValue().Get<1>(), c.length) << c.start << ".." << c.end;
    EXPECT_EQ(loop->tag, Sample::kLoop);
  }
}

TEST(SetLoop, ReplacesTheEarlierLoop) {
  Sample sample(WString(), 44100.0f, 1, 100);
  SetLoop(sample, 1, 2);
  SetLoop(sample, 5, 9);
  EXPECT_EQ(sample.GetSize(), 1u);
  EXPECT_EQ(Sample::Loop::Find(sample, Sample::kLoop)->GetValue().Get<0>(), 5u);
}

TEST(FindZeroX, FindsTheNearestSignChangeInTheWindow) {
  // Sign changes at 3 (into negative), 9 (back) and 12.
  const float data[] = {1, 1, 1, -1, -1, -1, -1, -1, -1, 0, 1, 1, -1, -1};
  struct Case {
    int position;
    int before;
    int after;
    int expected;
  };
  const Case cases[] = {
      {6, 4, 3, 3},     // crossings 3 left and 3 right: the left one
      {6, 3, 3, 9},     // a change at the window's first sample has nothing before it there
      {7, 4, 4, 9},     // 9 is nearer than 3
      {5, 1, 1, 5},     // no sign change in the window
      {5, 0, 0, 5},     // a window of one sample
      {-4, 5, 5, 3},    // the position is clamped first
      {40, 3, 3, 12},   // to the last frame
      {11, 1, 1, 12},   // 0.0 counts as positive: no change between 9 and 10
      {1, 100, 100, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindZeroX(data, 14, c.position, c.before, c.after), c.expected) << c.position;
}

TEST(FindZeroX, OnASampleSearchesInsideTheRangeAndGivesItsEndsNearThem) {
  Sample sample(WString(), 44100.0f, 1, 20);
  for (unsigned int i = 0; i < 20; ++i) sample.GetPlane(0)[i] = i < 12 ? 1.0f : -1.0f;
  struct Case {
    int position;
    int radius;
    int expected;
  };
  const Case cases[] = {
      {10, 3, 12},  // the crossing, in sample frames
      {6, 3, 4},    // within the radius of the start: the start
      {-5, 1, 4},   // below the range: the start
      {17, 3, 17},  // near the end: the end (4 + 14 - 1)
      {30, 2, 17},  // beyond the range: the end
      {9, 2, 9},    // nothing in the window
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindZeroX(sample, Tuple<int, int>(4, 14), c.position, c.radius), c.expected) << c.position;
}

}  // namespace
}  // namespace DSP

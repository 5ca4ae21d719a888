/*
 * Checks how a reference to a sample keeps its trim and loop within the sample's frames and how
 * its settings turn into render flags. The trim is bounded by the sample and the loop by the trim,
 * so the tests set the trim first. A loop in the sample's own metadata is taken up when the
 * reference is built, under the same bounds. The last test follows such a loop from a real WAV
 * file through loading.
 */
#include "audio/sampler/SampleRef.h"

#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Sampler {
namespace {

class SampleRefTest : public ::testing::Test {
 protected:
  // Both samples have 1000 frames, the bound behind the expected ranges below; they differ only in
  // the channel count.
  Vantor::Reference<DSP::Sample> mono{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 1, 1000)};
  Vantor::Reference<DSP::Sample> stereo{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 2, 1000)};
};

TEST_F(SampleRefTest, TrimAndLoopStayInsideTheSample) {
  struct Case {
    std::int32_t trimStart, trimLength, loopStart, loopLength;
    std::int32_t expectTrimStart, expectTrimLength, expectLoopStart, expectLoopLength;
  };
  // Lengths are clamped before starts. For {900, 500} the length of 500 fits, so the start may be
  // at most 1000 - 500 = 500. In the last case the trim covers 100 to 300, and a loop of 50 frames
  // can start no later than 250.
  const Case cases[] = {
      {-5, 0, 0, 0, 0, 1, 0, 1},             // at least one frame, the loop pulled in
      {900, 500, 0, 0, 500, 500, 500, 1},    // the start gives way to the length
      {100, 200, 10, 0, 100, 200, 100, 1},   // the loop inside the trim
      {100, 200, 1000, 50, 100, 200, 250, 50},
  };
  for (const Case& test : cases) {
    SampleRef ref(*mono);
    ref.SetTrim(test.trimStart, test.trimLength);
    ref.SetLoop(test.loopStart, test.loopLength);
    EXPECT_EQ(ref.GetTrim().Get<0>(), test.expectTrimStart) << test.trimStart;
    EXPECT_EQ(ref.GetTrim().Get<1>(), test.expectTrimLength) << test.trimStart;
    EXPECT_EQ(ref.GetLoop().Get<0>(), test.expectLoopStart) << test.loopStart;
    EXPECT_EQ(ref.GetLoop().Get<1>(), test.expectLoopLength) << test.loopStart;
  }
}

TEST_F(SampleRefTest, ANewReferenceReadsBackAsItself) {
  // A new reference's loop was empty, which the clamping of any restore
  // turns into one frame: a state written and read again differed.
  for (DSP::Sample* sample : {mono.Get(), stereo.Get()}) {
    const SampleRef fresh(*sample);
    EXPECT_EQ(fresh.GetLoop(), (SampleRef::Range{0, 1}));
    SampleRef restored(*sample);
    // SetProperties takes the path of a restore, clamping included, so a new reference must
    // already hold values that the clamping leaves alone.
    restored.SetProperties(fresh.GetSampleProperties());
    EXPECT_EQ(restored.GetTrim(), fresh.GetTrim());
    EXPECT_EQ(restored.GetLoop(), fresh.GetLoop());
    EXPECT_EQ(restored.GetRenderFlags(), fresh.GetRenderFlags());
  }
}

TEST_F(SampleRefTest, TheRenderFlagsFollowChannelsFadeAndLoopMode) {
  SampleRef ref(*mono);
  EXPECT_EQ(ref.GetLoopFlags(), SampleRef::kLoopRelease);
  // Release is on from the start but reaches the render flags only once the loop is enabled.
  EXPECT_EQ(ref.GetRenderFlags(), 0u);
  ref.EnableLoop(true);
  EXPECT_EQ(ref.GetLoopFlags(), 5u);
  EXPECT_EQ(ref.GetRenderFlags(), 1u << 2 | 1u << 11) << "forward loop with release";
  ref.SetLoopXFade(-1.0f);
  EXPECT_EQ(ref.GetLoopXFade(), 0.0f);
  ref.SetLoopXFade(0.5f);
  // Bits 2 and 3 hold the loop kind as one number: 1 forward, 2 with a cross-fade, 3 ping-pong.
  EXPECT_EQ((ref.GetRenderFlags() >> 2) & 3, 2u);
  // The second argument turns release off, which clears bit 11 below. The cross-fade of 0.5 is
  // still set and must not alter the kind.
  ref.SetLoopMode(true, false);
  EXPECT_EQ((ref.GetRenderFlags() >> 2) & 3, 3u) << "ping-pong ignores the cross-fade";
  EXPECT_EQ(ref.GetRenderFlags() & 1u << 11, 0u);
  ref.SetFadeOut(0.1f);
  EXPECT_EQ(ref.GetRenderFlags() & 2u, 2u);
  EXPECT_EQ(SampleRef(*stereo).GetRenderFlags(), 1u);

  // The end given here is the last frame of the loop, so 100 to 199 makes a length of 100.
  DSP::SetLoop(*stereo, 100, 199);
  const SampleRef looped(*stereo);
  EXPECT_EQ(looped.GetLoop().Get<0>(), 100);
  EXPECT_EQ(looped.GetLoop().Get<1>(), 100);
  EXPECT_EQ(looped.GetRenderFlags(), 1u | 1u << 2 | 1u << 11) << "the file's loop, on with release";
}

TEST_F(SampleRefTest, TheSamplesOwnLoopIsKeptInsideTheSample) {
  // The loop of a sample's metadata used to be taken as it was, and the
  // voices read past the sample's planes when a file's loop lay beyond them.
  struct Case {
    unsigned int start, length;
    std::int32_t expectStart, expectLength;
  };
  // The metadata is unsigned. In the last case both values exceed the range of a signed 32-bit
  // integer, so they must be bounded before the conversion or they would turn negative. The length
  // drops to 1000, which leaves only 0 as a start.
  const Case cases[] = {
      {100, 100, 100, 100},
      {900, 500, 500, 500},
      {5000, 0, 999, 1},
      {0xFFFFFFF0u, 0xFFFFFFF0u, 0, 1000},
  };
  for (const Case& test : cases) {
    // The loop goes straight into the sample's metadata, and the reference is built afterwards
    // because it reads the loop at construction.
    DSP::Sample::Loop::Store(*mono, DSP::Sample::kLoop, {test.start, test.length}, DSP::Sample::kLoop);
    const SampleRef ref(*mono);
    EXPECT_EQ(ref.GetLoop().Get<0>(), test.expectStart) << test.start;
    EXPECT_EQ(ref.GetLoop().Get<1>(), test.expectLength) << test.start;
    EXPECT_EQ(ref.GetLoopFlags(), 5u) << "on, with release";
  }
}

class SampleRefFile : public DSP::Testing::SampleTest {};

TEST_F(SampleRefFile, AWaveFilesLoopPastItsEndPlaysInsideIt) {
  int status = 0;
  // One second at 8000 Hz gives the 8000 frames checked below.
  Run("sox -n -r 8000 -b 16 -c 1 " + Native("loop.wav") + " synth 1 sine 440", &status);
  ASSERT_EQ(status, 0) << "sox makes the file";
  Run(std::string(kPython) + " " KERF_DSP_TEST_DATA "/add_loop.py " + Native("loop.wav") + " 6000 20000", &status);
  ASSERT_EQ(status, 0) << "add_loop.py adds the loop";
  const Vantor::Reference<DSP::Sample> sample = Retrieve("loop.wav");
  ASSERT_EQ(sample->GetFrames(), 8000u);
  const SampleRef ref(*sample);
  const std::int32_t start = ref.GetLoop().Get<0>();
  const std::int32_t length = ref.GetLoop().Get<1>();
  EXPECT_GE(start, 0);
  EXPECT_GE(length, 1);
  EXPECT_LE(start + length, 8000) << "the loop ends inside the sample";
  // With the start kept at 6000 and the end inside the file, the length can be at most 2000.
  EXPECT_EQ(start, 6000);
  EXPECT_TRUE(ref.LoopEnabled());
}

}  // namespace
}  // namespace Sampler

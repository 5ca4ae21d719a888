#include "audio/sampler/SampleRef.h"

#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

namespace Sampler {
namespace {

class SampleRefTest : public ::testing::Test {
 protected:
  Vantor::Reference<DSP::Sample> mono{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 1, 1000)};
  Vantor::Reference<DSP::Sample> stereo{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 2, 1000)};
};

TEST_F(SampleRefTest, TrimAndLoopStayInsideTheSample) {
  struct Case {
    std::int32_t trimStart, trimLength, loopStart, loopLength;
    std::int32_t expectTrimStart, expectTrimLength, expectLoopStart, expectLoopLength;
  };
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

TEST_F(SampleRefTest, TheRenderFlagsFollowChannelsFadeAndLoopMode) {
  SampleRef ref(*mono);
  EXPECT_EQ(ref.GetLoopFlags(), SampleRef::kLoopRelease);
  EXPECT_EQ(ref.GetRenderFlags(), 0u);
  ref.EnableLoop(true);
  EXPECT_EQ(ref.GetLoopFlags(), 5u);
  EXPECT_EQ(ref.GetRenderFlags(), 1u << 2 | 1u << 11) << "forward loop with release";
  ref.SetLoopXFade(-1.0f);
  EXPECT_EQ(ref.GetLoopXFade(), 0.0f);
  ref.SetLoopXFade(0.5f);
  EXPECT_EQ((ref.GetRenderFlags() >> 2) & 3, 2u);
  ref.SetLoopMode(true, false);
  EXPECT_EQ((ref.GetRenderFlags() >> 2) & 3, 3u) << "ping-pong ignores the cross-fade";
  EXPECT_EQ(ref.GetRenderFlags() & 1u << 11, 0u);
  ref.SetFadeOut(0.1f);
  EXPECT_EQ(ref.GetRenderFlags() & 2u, 2u);
  EXPECT_EQ(SampleRef(*stereo).GetRenderFlags(), 1u);

  DSP::SetLoop(*stereo, 100, 199);
  const SampleRef looped(*stereo);
  EXPECT_EQ(looped.GetLoop().Get<0>(), 100);
  EXPECT_EQ(looped.GetLoop().Get<1>(), 100);
  EXPECT_EQ(looped.GetRenderFlags(), 1u | 1u << 2 | 1u << 11) << "the file's loop, on with release";
}

}  // namespace
}  // namespace Sampler

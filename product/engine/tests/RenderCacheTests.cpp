/*
 * Checks RenderTail, which copies a slice and appends its end played backwards under a fade, and
 * the cache that keeps such renderings by key. Ramp gives each frame a value of its own, so an
 * output value tells which input frame it was read from. The length tests need only count frames.
 * The last test follows one rendering through Store, Find, IsHeldElsewhere and Purge, and lets go
 * of its own reference before it expects Purge to empty the cache.
 */
#include "product/engine/RenderCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kerf {
namespace {

/// A stereo ramp: frame i is i on the left, -i on the right.
Vantor::Reference<DSP::Sample> Ramp(unsigned int frames, float rate = 44100.0f) {
  Vantor::Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"ramp"), rate, 2, frames));
  for (unsigned int i = 0; i < frames; ++i) {
    sample->GetPlane(0)[i] = static_cast<float>(i);
    // The opposite sign makes a rendering that swaps or repeats a channel fail.
    sample->GetPlane(1)[i] = -static_cast<float>(i);
  }
  return sample;
}

TEST(RenderTailTest, ASliceOf1000FramesGets750TailFramesOfItsEndBackwardsUnderASquaredFade) {
  const Vantor::Reference<DSP::Sample> sample = Ramp(5000);
  const std::int32_t start = 2000;
  const Vantor::Reference<DSP::Sample> rendering = RenderTail(*sample, start, 1000, 125.0f);
  ASSERT_EQ(rendering->GetFrames(), 1750u) << "min(5512.5, 750) tail frames";
  ASSERT_EQ(rendering->GetChannels(), 2u);
  EXPECT_EQ(rendering->GetRate(), 44100.0f);
  for (unsigned int c = 0; c < 2; ++c) {
    const float sign = c == 0 ? 1.0f : -1.0f;
    const float* out = rendering->GetPlane(c);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[i], sign * static_cast<float>(start + i)) << i;
    for (int j = 0; j < 750; ++j) {
      // The fade starts at 1 on a repeat of the slice's last frame, so the level does not jump
      // where the tail begins. At j = 375, g is 0.5 and input frame 2624 is expected at a quarter
      // of its value.
      const float g = 1.0f - static_cast<float>(j) / 750.0f;
      ASSERT_FLOAT_EQ(out[1000 + j], g * g * sign * static_cast<float>(start + 999 - j)) << j;
    }
  }
}

TEST(RenderTailTest, TailLengthFollowsTheTimeUntilThreeQuartersOfTheSlice) {
  struct Case {
    std::int32_t length;
    float tailMs;
    unsigned int frames;
  };
  // The tail is the shorter of the time and three quarters of the slice, its fraction dropped:
  // 5512.5 gives 5512, 44100 is cut to 7500, and 0.75 of a frame gives none.
  const Case cases[] = {
      {10000, 125.0f, 10000 + 5512},  // 0.001 x 44100 x 125
      {10000, 1000.0f, 10000 + 7500},
      {1, 125.0f, 1},  // a one-frame slice has no tail
  };
  const Vantor::Reference<DSP::Sample> sample = Ramp(20000);
  for (const Case& c : cases)
    EXPECT_EQ(RenderTail(*sample, 0, c.length, c.tailMs)->GetFrames(), c.frames) << c.length << " " << c.tailMs;
}

TEST(RenderTailTest, ASliceBeyondTheSampleReadsItsLastFrame) {
  // A slice of a REX file that decoded to less than its positions used to read past the planes.
  const Vantor::Reference<DSP::Sample> sample = Ramp(100);
  // The slice asks for frames 80 to 119 of 100. It keeps its 40 frames, and the tail adds min(441,
  // 30).
  const Vantor::Reference<DSP::Sample> rendering = RenderTail(*sample, 80, 40, 10.0f);
  ASSERT_EQ(rendering->GetFrames(), 70u);
  // Output 19 is input 99, the last real frame; outputs 20 to 39 repeat it.
  EXPECT_EQ(rendering->GetPlane(0)[19], 99.0f);
  EXPECT_EQ(rendering->GetPlane(0)[20], 99.0f);
  EXPECT_EQ(rendering->GetPlane(0)[39], 99.0f);
  EXPECT_EQ(rendering->GetPlane(0)[40], 99.0f) << "the tail starts from the clamped end";
}

TEST(RenderTailTest, ARenderingNeverHoldsMoreThanTheSampleAndItsTail) {
  // Lengths and times come from stored states; a claimed length used to
  // size the rendering by itself.
  struct Case {
    const char* what;
    std::int32_t length;
    float tailMs;
    unsigned int frames;
  };
  // The length is limited to the sample's 100 frames before the tail's three quarters are taken
  // from it, so the largest length gives 100 + 75.
  const Case cases[] = {
      {"the largest length", std::numeric_limits<std::int32_t>::max(), 1000.0f, 100 + 75},
      {"a negative length", -100, 1000.0f, 1},  // the one silent frame of an empty sample
      {"a tail time that is no number", 50, std::nanf(""), 50},
      {"a negative tail time", 50, -10.0f, 50},
      {"an endless tail time", 40, std::numeric_limits<float>::infinity(), 40 + 30},
  };
  const Vantor::Reference<DSP::Sample> sample = Ramp(100);
  for (const Case& c : cases) EXPECT_EQ(RenderTail(*sample, 0, c.length, c.tailMs)->GetFrames(), c.frames) << c.what;
}

TEST(RenderCacheTest, ARenderingIsFoundByItsGeometryAndKeptWhileHeldElsewhere) {
  RenderCache cache;
  const Vantor::Reference<DSP::Sample> sample = Ramp(100);
  const RenderCache::Key key(Vantor::Key32(L"ramp"), 0u, 50u, 125.0f);
  Vantor::Reference<DSP::Sample> rendering = RenderTail(*sample, 0, 50, 125.0f);
  cache.Store(key, *rendering);
  // Find gives back the stored object itself, not a copy.
  EXPECT_EQ(cache.Find(key), rendering.Get());
  EXPECT_EQ(cache.Find(RenderCache::Key(Vantor::Key32(L"ramp"), 0u, 50u, 100.0f)), nullptr) << "another tail time";
  EXPECT_EQ(cache.Find(RenderCache::REXKey(*sample)), nullptr);
  EXPECT_TRUE(cache.IsHeldElsewhere(rendering.Get()));
  EXPECT_FALSE(cache.IsHeldElsewhere(sample.Get())) << "not a rendering";
  // Once the test's reference is gone, this pointer rests on the cache's own, so it must not be
  // used after Purge.
  const DSP::Sample* kept = rendering.Get();
  rendering = Vantor::Reference<DSP::Sample>();
  EXPECT_FALSE(cache.IsHeldElsewhere(kept));
  cache.Purge();
  EXPECT_EQ(cache.GetCount(), 0u);
}

}  // namespace
}  // namespace Kerf

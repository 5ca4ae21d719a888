/*
 * Runs each registered voice effect through thousands of processing steps and checks that they
 * make no heap or framework call, take no mutex, give finite samples and tear down as many
 * instances as were built. The fixture registers the real effects in one map and fills a second
 * with copies whose construct and destruct first bump a static counter, then forward to the
 * original. The test builds its chains from the second map, one type at a time. The counters must
 * be reset and the originals recorded before any chain is built, which the fixture's constructor
 * does.
 */
#include "instrument/engine/voicefx/RegisterVoiceFX.h"

#include "audio/network/tests/DocumentTesting.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/tests/VoiceFXChain.h"
#include "instrument/engine/tests/VoiceFXTesting.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Plexa::Engine::VoiceFX::Testing {
namespace {

using Nodal::Testing::Text;
using Nodal::VoiceFX::Map;
using Nodal::VoiceFX::Type;

// Sizes the static tables and bounds every loop over the types, so it has to match what
// RegisterVoiceFX adds. A type beyond this count would not be run here.
constexpr unsigned int kTypes = 14;

/// How often each registered type was built and torn down.
struct Lives {
  // Points into the fixture's registered map, so it is valid only while that map lives.
  static inline const Type* registered[kTypes];
  static inline int constructs[kTypes];
  static inline int destructs[kTypes];
};

// The callbacks are plain function pointers and carry no index of their own, so each type gets its
// own instantiation, with its place in the tables as I.
template <std::size_t I>
struct Counted {
  static void Construct(void* data, float rate, unsigned int options, Callbacks& callbacks) {
    ++Lives::constructs[I];
    Lives::registered[I]->construct(data, rate, options, callbacks);
  }
  static void Destruct(void* data) {
    ++Lives::destructs[I];
    Lives::registered[I]->destruct(data);
  }
};

template <std::size_t... I>
constexpr std::array<std::pair<Nodal::VoiceFX::ConstructFn, Nodal::VoiceFX::DestructFn>, kTypes> CountedEntries(
    std::index_sequence<I...>) {
  // Expands to one pair per index, so entry i holds the functions that count in slot i.
  return {std::pair{&Counted<I>::Construct, &Counted<I>::Destruct}...};
}

/// The registry's types again, their construct and destruct counted.
class VoiceFXRealTime : public Nodal::Testing::DocumentTest {
 protected:
  VoiceFXRealTime() {
    RegisterVoiceFX(*registered);
    constexpr auto kEntries = CountedEntries(std::make_index_sequence<kTypes>());
    for (unsigned int i = 0; i < kTypes; ++i) {
      const Type& original = registered->GetType(i);
      Lives::registered[i] = &original;
      // The counters are static and outlive a fixture, so they start again from zero here.
      Lives::constructs[i] = Lives::destructs[i] = 0;
      Type& type = counted->AddType();
      type.key = original.key;
      type.name = original.name;
      type.parameters = original.parameters;
      type.optionLabels = original.optionLabels;
      type.instanceSize = original.instanceSize;
      type.stereo = original.stereo;
      type.construct = kEntries[i].first;
      type.destruct = kEntries[i].second;
    }
  }

  Vantor::Reference<Map> registered{new (Vantor::Heap{}) Map(2, 4)};
  Vantor::Reference<Map> counted{new (Vantor::Heap{}) Map(2, 4)};
};

TEST_F(VoiceFXRealTime, TenThousandStepsOfEveryEffectAllocateAndLockNothingAndEveryInstanceIsTornDownOnce) {
  constexpr unsigned int kSteps = 10000;
  for (unsigned int i = 0; i < kTypes; ++i) {
    const Type& type = counted->GetType(i);
    SlotChain chain(*counted, type.key);
    // One instance for every slot in every block, all built by the chain before the audio steps
    // begin.
    EXPECT_EQ(Lives::constructs[i], static_cast<int>(SlotChain::kSlots * SlotChain::kBlocks)) << Text(type.name);
    EXPECT_EQ(chain.Get().IsStereo(), type.stereo) << Text(type.name);
    const std::vector<StereoV4> noise = StereoNoise(4 * 64);
    V4 mono[4];
    StereoV4 stereo[4];
    bool finite = true;
    // Starts after the noise has been allocated, so that only the steps are measured.
    Vantor::Testing::AudioThreadCounter counter;
    for (unsigned int step = 0; step < kSteps; ++step) {
      const unsigned int block = step % SlotChain::kBlocks;
      // Since 97 leaves 1 when divided by 4, successive starts go through the lanes in turn: steps
      // 0, 97, 194 and 291 start lanes 0, 1, 2 and 3.
      if (step % 97 == 0) chain.StartVoice(block, step % 4);
      // Sweeps from -0.1 up to 0.099 and wraps every 200 steps.
      chain.modulation[2 * (step % SlotChain::kSlots)] = Splat(0.001f * static_cast<float>(step % 200) - 0.1f);
      for (unsigned int i = 0; i < 4; ++i) {
        stereo[i] = noise[4 * (step % 64) + i];
        mono[i] = stereo[i].right;
      }
      // A stereo type is never called mono.
      if (!type.stereo) chain.Step(block, mono, step % 5);
      chain.Step(block, stereo, 4);
      // The result is only gathered here and expected after the counter stops, so that no test
      // reporting falls inside the measured stretch.
      for (unsigned int i = 0; i < 4; ++i)
        for (unsigned int lane = 0; lane < 4; ++lane)
          finite = finite && std::isfinite(stereo[i].left[lane]) && std::isfinite(stereo[i].right[lane]) &&
                   std::isfinite(mono[i][lane]);
    }
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u) << Text(type.name);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u) << Text(type.name);
    EXPECT_EQ(counter.GetMutexLocks(), 0u) << Text(type.name);
    EXPECT_TRUE(finite) << Text(type.name);
    // Starting voices must reuse the instances; nothing may be destroyed until the chain is
    // released.
    EXPECT_EQ(Lives::destructs[i], 0) << Text(type.name);
    chain.Release();
    EXPECT_EQ(Lives::destructs[i], Lives::constructs[i]) << Text(type.name);
  }
}

}  // namespace
}  // namespace Plexa::Engine::VoiceFX::Testing

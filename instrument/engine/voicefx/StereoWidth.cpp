/*
 * Moves both channels toward their mid by a per-lane amount that Update derives from the modulated
 * depth. The three switches are template arguments chosen once in the constructor, so the sample
 * loop tests none of them.
 */
#include "instrument/engine/voicefx/StereoWidth.h"

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

struct ProcessBinder {
  using Function = Callbacks::ProcessStereoFn;
  template <bool kSwap, bool kInvertLeft, bool kInvertRight>
  static constexpr Function Bind() noexcept {
    return &Entry<&StereoWidth::ProcessStereo<kSwap, kInvertLeft, kInvertRight>>::Call;
  }
};

using ProcessTable = Vantor::Detail::TBinder<ProcessBinder, 3>;

}  // namespace

StereoWidth::StereoWidth(float, unsigned int options, Callbacks& callbacks) noexcept : narrowing(kfZero) {
  callbacks.Update = &Entry<&StereoWidth::Update>::Call;
  callbacks.ProcessStereo = ProcessTable::kFunctions[options & 7];
}

void StereoWidth::Update(const V4&, const float* values, const V4* modulation) noexcept {
  narrowing = kfOne - Modulated(values, modulation, 0);
}

template <bool kSwap, bool kInvertLeft, bool kInvertRight>
void StereoWidth::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    V4 left = samples[i].left;
    V4 right = samples[i].right;
    if constexpr (kInvertLeft) left = -left;
    if constexpr (kInvertRight) right = -right;
    // The inversions come first and so shape the mid: equal channels with one inverted cancel to 0
    // at narrowing 1.
    const V4 mid = (left + right) * kfRcp2;
    // Left 1 and right 0 at narrowing 0.5 give mid 0.5 and outputs 0.75 and 0.25.
    const V4 outLeft = left + (mid - left) * narrowing;
    const V4 outRight = right + (mid - right) * narrowing;
    if constexpr (kSwap)
      samples[i] = {outRight, outLeft};
    else
      samples[i] = {outLeft, outRight};
  }
}

}  // namespace Plexa::Engine::VoiceFX

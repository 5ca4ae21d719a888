#include "product/engine/RenderCache.h"

#include <algorithm>

namespace Kerf {

DSP::Sample* RenderCache::Find(const Key& key) const {
  const Vantor::Reference<DSP::Sample>* found =
      mEntries.SearchValue(key, static_cast<const Vantor::Reference<DSP::Sample>*>(nullptr));
  return found ? found->Get() : nullptr;
}

void RenderCache::Store(const Key& key, DSP::Sample& sample) {
  mEntries.Retrieve(key) = Vantor::Reference<DSP::Sample>(sample);
}

bool RenderCache::IsHeldElsewhere(const DSP::Sample* sample) const noexcept {
  for (const auto& entry : mEntries)
    if (entry.value.Get() == sample) return sample->GetRetainCount() > 1;
  return false;
}

void RenderCache::Purge() {
  for (unsigned int i = mEntries.GetSize(); i-- > 0;)
    if (mEntries[i].value->GetRetainCount() == 1) mEntries.Remove(i);
}

Vantor::Reference<DSP::Sample> RenderTail(const DSP::Sample& sample, std::int32_t start, std::int32_t length,
                                          float tailMs) {
  const std::int32_t frames = static_cast<std::int32_t>(sample.GetFrames());
  // Slices come from stored states: a claimed length used to size the
  // rendering alone (8 GB for one crafted state). No more than the whole
  // sample, and a tail time that is no number renders no tail.
  length = std::clamp(length, 0, frames);
  const float time = 0.001f * sample.GetRate() * tailMs;
  const auto tail = static_cast<std::int32_t>(std::min(time > 0.0f ? time : 0.0f, 0.75f * static_cast<float>(length)));
  const auto total = static_cast<unsigned int>(length + tail);
  Vantor::Reference<DSP::Sample> rendering(
      new (Vantor::Heap{}) TemporarySample(Vantor::WString(), sample.GetRate(), sample.GetChannels(), total));
  // A slice beyond a short rendering (a REX file that decoded to less than
  // its slices say) must not read past the planes.
  auto at = [frames](std::int64_t i) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, frames - 1)); };
  for (unsigned int c = 0; c < rendering->GetChannels(); ++c) {
    const float* x = sample.GetPlane(c);
    float* out = rendering->GetPlane(c);
    for (std::int32_t i = 0; i < length; ++i) out[i] = x[at(std::int64_t{start} + i)];
    for (std::int32_t j = 0; j < tail; ++j) {
      const float g = 1.0f - static_cast<float>(j) / static_cast<float>(tail);
      out[length + j] = g * g * x[at(std::int64_t{start} + length - 1 - j)];
    }
  }
  return rendering;
}

}  // namespace Kerf

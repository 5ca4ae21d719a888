#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Kerf {

/// A sample the key maps render: a REX file decoded at double resolution,
/// or a slice followed by its generated tail. rendered is false for a REX
/// file the library could not decode, which the maps then do not play.
class TemporarySample final : public DSP::Sample {
  VANTOR_OBJECT_CLASS(TemporarySample, DSP::Sample, "Kerf::EngineImpl::TemporarySample")
 public:
  TemporarySample(Vantor::WString name, float rate, unsigned int channels, unsigned int frames)
      : DSP::Sample(static_cast<Vantor::WString&&>(name), rate, channels, frames) {}

  bool rendered = true;
};

/// The engine's renderings, kept by what they were made from, so that a map
/// rebuild renders only slices whose geometry changed. The maps add and look
/// up entries on the main thread; the engine drops those nothing else holds.
///
///   entry          name hash        start             length             time
///   -------------  ---------------  ----------------  -----------------  --------
///   REX rendering  djb2 of name     0xFFFFFFFF        0xFFFFFFFF         0.0
///   slice + tail   djb2 of name     r x slice start   r x slice length   tail ms
class RenderCache {
 public:
  using Key = Vantor::Tuple<Vantor::Key32, std::uint32_t, std::uint32_t, float>;
  static constexpr std::uint32_t kWhole = 0xFFFFFFFFu;

  /// The entry of the REX rendering of a sample.
  static Key REXKey(const DSP::Sample& sample) { return Key(Vantor::Key32(sample.GetName().GetView()), kWhole, kWhole, 0.0f); }

  /// The rendering stored under key, or null.
  DSP::Sample* Find(const Key& key) const;
  void Store(const Key& key, DSP::Sample& sample);
  /// Whether sample is one of the renderings and something besides the cache holds it.
  bool IsHeldElsewhere(const DSP::Sample* sample) const noexcept;
  /// Drops the renderings only the cache holds.
  void Purge();
  unsigned int GetCount() const noexcept { return mEntries.GetSize(); }

 private:
  Vantor::Sequence<Key, Vantor::Reference<DSP::Sample>> mEntries;
};

/// Slice [start, start + length) of sample followed by a tail of
/// min(tailMs x rate / 1000, 0.75 x length) frames: the slice's end played
/// backwards under a squared linear fade. Reads outside the sample take its
/// nearest frame; length is taken within 0 and the sample's frame count.
Vantor::Reference<DSP::Sample> RenderTail(const DSP::Sample& sample, std::int32_t start, std::int32_t length,
                                          float tailMs);

}  // namespace Kerf

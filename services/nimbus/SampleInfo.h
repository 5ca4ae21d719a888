#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/Address.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Plexa::Nimbus {

/// What the online-content client knows of a loaded sample: its tempo and
/// loop. It hangs on the sample at (its type index << 32) | the empty key,
/// shared by reference count.
class SampleInfo : public Vantor::Object {
  VANTOR_OBJECT_CLASS(SampleInfo, Vantor::Object, "Nimbus::SampleInfo")
 public:

  static Vantor::Address AddressOf() noexcept { return Vantor::Address::Of<SampleInfo>(Vantor::Key32()); }

  /// Beats per minute; 0 when unknown.
  float tempo = 0.0f;
  /// First frame of the loop.
  unsigned int loopStart = 0;
  /// Last frame of the loop, inclusive; 0 means no loop.
  unsigned int loopEnd = 0;
};

/// The information of sample: what the sample answers (samples of the
/// client build theirs on the first question), or a new empty one attached
/// to it. Never null. The slice engine reads its tempo.
Vantor::Reference<SampleInfo> GetSampleInfo(DSP::Sample& sample);

}  // namespace Plexa::Nimbus

#pragma once

#include "audio/dsp/SampleDisplay.h"

namespace Plexa {

/// The framework's sample display: the DSP display with the hint
/// "WaveformZoombar" on its zoom bar. A product's waveform view derives
/// from it. Main thread only.
class SampleDisplay : public DSP::SampleDisplay {
  VANTOR_OBJECT_CLASS(SampleDisplay, DSP::SampleDisplay, "Plexa::SampleDisplay")
 public:
  static constexpr Vantor::Key32 kZoombarHint{"WaveformZoombar"};

  SampleDisplay();
};

}  // namespace Plexa

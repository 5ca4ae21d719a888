#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Reference.h"
#include "instrument/ui/HintFile.h"

namespace Plexa {

/// The framework's sample display: the DSP display with the hint
/// "WaveformZoombar" of the framework's hint file on its zoom bar. A
/// product's waveform view derives from it. Main thread only.
class SampleDisplay : public DSP::SampleDisplay {
  VANTOR_OBJECT_CLASS(SampleDisplay, DSP::SampleDisplay, "Plexa::SampleDisplay")
 public:
  static constexpr Vantor::Key32 kZoombarHint{"WaveformZoombar"};

  SampleDisplay();

  /// The display's update, then the hint on a zoom bar made since.
  void OnUpdate() override;

 private:
  Vantor::Reference<HintFile> mHints;
};

}  // namespace Plexa

#pragma once

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/AbstractViewBar.h"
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

  /// Puts the hint on a zoom bar made since the last frame.
  void OnClock(float seconds) override;

 private:
  /// The stock zoom bar, hinted at the next frame: the view port makes its
  /// bars in the layout pass and names them after the axis there.
  static Vantor::Reference<Vantor::GLX::AbstractViewBar> CreateZoomBar(Vantor::GLX::ViewPort& viewPort);

  Vantor::Reference<HintFile> mHints;
  Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> mUnhinted;
};

}  // namespace Plexa

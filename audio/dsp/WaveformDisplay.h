#pragma once

#include "audio/dsp/Spectrogram.h"
#include "audio/dsp/Waveform.h"

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"

namespace DSP {

/// One channel of a sample inside a zoomable view port, drawn as a waveform
/// (from its peak table or its frames) or as a spectrogram. It keeps no
/// pixels: every align pass builds one graphic for exactly the part of the
/// channel the enclosing view shows, at the view's zoom, and stores it as the
/// object's own graphic (the empty key) for a "Graphic" layer of its style to
/// draw; the waveform colour is kept under kColour and the spectrogram's under
/// kSpectrogramColour for layers that bind them.
///
///   DSP::WaveformDisplay display(DSP::WaveformDisplay::kID);
///   display.SetContent(*DSP::Waveform::Aquire(*sample, 0), 0);   // or a Spectrogram
///   viewPort.SetContent(display);
///
/// Content coordinates: x counts frames from the start frame, y runs from 0
/// to 2 for a waveform (amplitude + 1) and from 0 to 1 for a spectrogram;
/// the natural size is (length, 2) or (length, 1). Main thread only; a
/// spectrogram still being analysed is polled from the frame clock.
class WaveformDisplay : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(WaveformDisplay, Vantor::GLX::Object, "DSP::WaveformDisplay")
 public:
  struct Private;

  /// The id the sample display gives its rows, also their sub-style name.
  static constexpr Vantor::Key32 kID{"waveform"};
  /// The state carried while the content is a spectrogram (order 0).
  static constexpr Vantor::Key32 kSpectrogramState{"spectrogram"};
  /// Bag keys of the two colours (Vantor::GLX::Colour).
  static constexpr Vantor::Key32 kColour{"colour"};
  static constexpr Vantor::Key32 kSpectrogramColour{0x99A5EA2Du};
  /// Seconds per pixel below which the channel is drawn as a line strip:
  /// fewer than six frames per pixel at 44.1 kHz.
  static constexpr float kLineSecondsPerPixel = 0.00013605443f;

  /// Empty (as after ClearContent), with the null view and the clock off.
  explicit WaveformDisplay(Vantor::Key32 id);
  ~WaveformDisplay() override;

  /// Shows waveform from frame start: false, and nothing changes, when both
  /// are the ones shown already; otherwise the layout is rebuilt.
  bool SetContent(Waveform& waveform, unsigned int start);
  /// Shows spectrogram from its frame 0 and polls it until it is ready;
  /// nothing happens for the spectrogram shown already.
  void SetContent(Spectrogram& spectrogram);
  /// Shows the null peak table.
  void ClearContent();

  Vantor::Object& GetContent() const noexcept { return *mContent; }
  bool ShowsSpectrogram() const noexcept { return mContent->IsA<Spectrogram>(); }
  float GetSampleRate() const noexcept { return mRate; }
  unsigned int GetFrameCount() const noexcept { return mFrameCount; }
  float GetStart() const noexcept { return mStart; }
  float GetLength() const noexcept { return mLength; }
  Vantor::GLX::ViewPort::View& GetView() const noexcept { return *mView; }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// Polls a spectrogram: once it is ready the display realigns and stops its clock.
  void OnClock(float seconds) override;
  /// Keeps the style's "colour" (white when absent or unreadable) under kColour.
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 private:
  /// The content, its view and scratch space for the spectrogram's rows.
  Vantor::Reference<Vantor::Object> mContent;
  float mRate = 1;
  float mInverseRate = 1;
  unsigned int mFrameCount = 1;
  float mStart = 0;
  float mLength = 1;
  Vantor::Reference<Vantor::GLX::ViewPort::View> mView;
  /// Row frequencies and the amplitudes read at them; they keep their
  /// capacity, so an align pass allocates nothing once they have grown.
  Vantor::Array<float> mFrequencies;
  Vantor::Array<float> mAmplitudes;
};

}  // namespace DSP

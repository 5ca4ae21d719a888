#pragma once

#include "audio/dsp/Spectrogram.h"
#include "audio/dsp/Waveform.h"

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Renderer.h"

#include <vector>

namespace DSP::Testing {

/// A view that shows [offset, offset + range) of x across size.width pixels
/// and rangeY content units of y across size.height pixels, with the pixel
/// scale and size that follow.
class ZoomView final : public Vantor::GLX::Testing::RecordingView {
  using Size = Vantor::GLX::Size;

 public:
  ZoomView() { range = maxRange = {1, 1}; }
  void Show(float x, float visible, const Size& pixels, float rangeY = 2) {
    offset = {x, 0};
    range = maxRange = {visible, rangeY};
    size = pixels;
    scale = {pixels.width / visible, pixels.height / rangeY};
    pixel = {visible / pixels.width, rangeY / pixels.height};
  }
};

/// A channel whose frames and peak table the test chooses, so a drawing
/// shows which of them it read.
class FixedWaveform final : public Waveform {
  VANTOR_OBJECT_CLASS(FixedWaveform, Waveform, "DSP::Testing::FixedWaveform")
 public:
  FixedWaveform(float rate, std::vector<float> frames, std::vector<Peak> peaks)
      : rate(rate), frames(std::move(frames)), peaks(std::move(peaks)) {}

  float GetSampleRate() const noexcept override { return rate; }
  Vantor::ArrayViewOfType<const float> GetSample() const noexcept override {
    return {frames.data(), static_cast<unsigned int>(frames.size())};
  }
  Vantor::ArrayViewOfType<const Peak> GetPeaks() const noexcept override {
    return {peaks.data(), static_cast<unsigned int>(peaks.size())};
  }

  float rate;
  std::vector<float> frames;
  std::vector<Peak> peaks;
};

/// A spectrogram that is ready when the test says and answers every band
/// with the amplitude of its row (amplitudes, repeated), writing down the
/// positions and bands it was asked for.
class ScriptedSpectrogram final : public Spectrogram {
  VANTOR_OBJECT_CLASS(ScriptedSpectrogram, Spectrogram, "DSP::Testing::ScriptedSpectrogram")
 public:
  bool IsReady() const override { return ready; }
  float GetSampleRate() const override { return 44100.0f; }
  unsigned int GetSampleLength() const override { return length; }
  void GetAmplitudes(double position, Vantor::ArrayViewOfType<const float> bands,
                     Vantor::ArrayViewOfType<float> out) const override {
    positions.push_back(position);
    lastBands.assign(bands.begin(), bands.end());
    for (unsigned int k = 0; k < out.GetSize(); ++k) out[k] = amplitudes[k % amplitudes.size()];
  }

  bool ready = false;
  unsigned int length = 1000;
  std::vector<float> amplitudes{0.5f};
  mutable std::vector<double> positions;
  mutable std::vector<float> lastBands;
};

/// A working renderer that keeps nothing: every primitive list is one
/// static graphic, and only the kind and size of the last list are written
/// down, so drawing through it touches no heap.
class QuietRenderer final : public Vantor::System::Renderer {
  using Point = Vantor::System::Point<float>;
  using Canvas = Vantor::System::Canvas;
  using Graphic = Vantor::System::Graphic;

 public:
  Vantor::Key32 GetType() const override { return Vantor::Key32(0u); }
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  Graphic& CreatePrimitives(Vantor::System::Primitive kind, const Vantor::ArrayViewOfType<const Point>& points,
                            unsigned char, float) override {
    lastKind = kind;
    lastCount = points.GetSize();
    return NullGraphic();
  }
  Graphic& CreatePrimitives(Vantor::System::Primitive kind,
                            const Vantor::ArrayViewOfType<const Vantor::System::ColouredPoint>& points, unsigned char,
                            float) override {
    lastKind = kind;
    lastCount = points.GetSize();
    return NullGraphic();
  }
  void Clear(const Vantor::System::Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const Graphic&, const Vantor::System::Transform&, bool) override {}
  void ClearMask() override {}
  Canvas* GetCurrent() override { return nullptr; }
  Canvas& CreateBitmap(const Vantor::System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return NullCanvas();
  }

  Vantor::System::Primitive lastKind = Vantor::System::kPrimitiveLines;
  unsigned int lastCount = 0;

 private:
  static Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<Canvas>::instance; }
  static Graphic& NullGraphic() { return *Vantor::Detail::NullInstance<Graphic>::instance; }
};

/// A GUI library whose desktop draws through a QuietRenderer, for counting
/// what an align pass costs (heap calls, time) without a test framework.
class QuietLibrary {
 public:
  QuietLibrary() {
    Vantor::GLX::Core::Desktop::Aquire(*mPool, renderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
  }
  ~QuietLibrary() { mLibrary = nullptr; }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  Vantor::Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> mFiles{&Vantor::File::AquireLibrary(Vantor::AquireLibrary())};
  Vantor::Reference<Vantor::File::ResourcePool> mPool{
      Vantor::File::ResourcePool::Create("Quiet", *Vantor::File::FileSystem::Create(true))};

 public:
  /// Outlives the desktop.
  QuietRenderer renderer;

 private:
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
};

}  // namespace DSP::Testing

#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/WeakReference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Window.h"
#include "shell/Instance.h"

#include <array>
#include <cstdint>
#include <vector>

// The product of the plug-in wrappers' tests and of their test plug-ins
// ("Kerf Test Synth.so", "Kerf Test Synth 2.so"): a shell instance that plays one sine
// per held note, with three parameters and an editor window, and that writes
// down what its host gave it.

namespace Vantor::Testing {

/// A sine per note at the note's pitch (A4 = 440 Hz, shifted by Detune),
/// its amplitude velocity / 127 times Level, on every output channel (the
/// pair p at p + 1 times that, so a host can tell its pairs apart), from the
/// sample of the note-on to the sample of its note-off. The output does
/// not depend on how the host cuts the time into blocks. Parameter events
/// take effect at their sample offset.
class TestInstrument final : public ORV::Instance {
 public:
  enum Parameter : unsigned int { kLevel, kDetune, kLongName, kParameterCount };

  static constexpr unsigned int kProductID = 0x4B665473;
  static constexpr char kVendor[] = "Orvane";
  static constexpr char kProduct[] = "Kerf Test Synth";
  /// The setting that makes a state one the instrument refuses.
  static constexpr Key32 kRefusedKey{"Refused"};
  static constexpr int kEditorWidth = 320;
  static constexpr int kEditorHeight = 200;
  /// Held notes beyond this many take no voice.
  static constexpr unsigned int kVoices = 16;
  /// Events of a block that the record keeps.
  static constexpr unsigned int kRecordedEvents = 256;

  /// What the host gave the last block.
  struct Block {
    unsigned int frames = 0;
    System::AudioPlugin::EventBuffer transport;
    unsigned int count = 0;
    std::uint64_t events[kRecordedEvents] = {};
    /// The first input channel's samples, null without inputs.
    const float* firstInput = nullptr;
  };

  explicit TestInstrument(System::Instance& host);
  ~TestInstrument() override;

  /// Instruments alive in the process.
  static unsigned int GetLiveCount() noexcept;
  /// Instruments made in the process so far.
  static unsigned int GetMadeCount() noexcept;

  /// A window of kEditorWidth by kEditorHeight points; with shellEditor the
  /// shell's editor window of that size instead.
  Reference<System::Window> OnOpenEditor() override;
  void OnCloseEditor() override;
  /// A view measuring kEditorWidth by kEditorHeight points.
  Reference<GLX::Object> OnCreateEditor() override;
  /// The parameters travel in the state, under "Parameters" in the settings.
  void OnGetPluginChunk(Array<unsigned char>& chunk) override;
  /// A state holding the setting kRefusedKey is refused, as an engine
  /// refuses a state it cannot restore.
  bool OnSetPluginChunk(ArrayViewOfType<const unsigned char> chunk) override;
  void OnSetIO(unsigned int inputs, unsigned int outputs) override;
  void OnSetBufferSize(unsigned int frames) override { mBufferSize = frames; }
  void OnSetSampleRate(float rate) override { mSampleRate = rate; }
  void OnGetParameterInfo(unsigned int index, CString& name) const override;
  float OnGetParameterValue(unsigned int index) const override;
  void OnSetParameterValue(unsigned int index, float value) override;
  /// Audio thread: no allocation, no lock.
  void OnProcess(unsigned int frames, const System::AudioPlugin::EventBuffer& input,
                 System::AudioPlugin::EventBuffer& output, const float* const* inputs,
                 float* const* outputs) noexcept override;
  unsigned int OnGetNumParameters() const override { return kParameterCount; }

  /// Whether the editor is the shell's, as the product's is, rather than a
  /// plain window of the editor's size.
  bool shellEditor = false;

  /// The events every later block hands back to the host; main thread,
  /// between blocks.
  void SetOutputEvents(ArrayViewOfType<const std::uint64_t> events) { mOutputEvents = events; }
  /// One block of frames with events, played as a host without inputs
  /// plays it, into two new channels: what a wrapper's output is compared
  /// with. Main thread, between blocks.
  std::array<std::vector<float>, 2> Play(unsigned int frames, const std::vector<std::uint64_t>& events);
  /// Resizes the open editor window.
  void ResizeEditor(int width, int height);

  const Block& GetLastBlock() const noexcept { return mLastBlock; }
  unsigned int GetBlockCount() const noexcept { return mBlocks; }
  unsigned int GetInputs() const noexcept { return mInputs; }
  unsigned int GetOutputs() const noexcept { return mOutputs; }
  unsigned int GetBufferSize() const noexcept { return mBufferSize; }
  float GetSampleRate() const noexcept { return mSampleRate; }
  unsigned int GetEditorOpenings() const noexcept { return mEditorOpenings; }
  unsigned int GetEditorClosings() const noexcept { return mEditorClosings; }
  /// OnSetParameterValue calls, which come only on the main thread.
  unsigned int GetParameterCalls() const noexcept { return mParameterCalls; }
  System::Window& GetEditor() const noexcept { return *mEditor; }

 private:
  struct Voice {
    bool on = false;
    unsigned int key = 0;
    double phase = 0;
    float amplitude = 0;
  };

  void OnSettings(unsigned int code);
  void Apply(std::uint64_t event) noexcept;
  void Render(float* const* outputs, unsigned int from, unsigned int to) noexcept;
  /// Radians per sample of a key at the current Detune.
  double GetStep(unsigned int key) const noexcept;

  float mParameters[kParameterCount] = {0.5f, 0.5f, 0.25f};
  Voice mVoices[kVoices];
  unsigned int mInputs = 0;
  unsigned int mOutputs = 0;
  unsigned int mBufferSize = 0;
  float mSampleRate = 44100;
  Block mLastBlock;
  unsigned int mBlocks = 0;
  Array<std::uint64_t> mOutputEvents;
  unsigned int mEditorOpenings = 0;
  unsigned int mEditorClosings = 0;
  unsigned int mParameterCalls = 0;
  /// The editor while the host holds it; the host's CloseEditor ends it.
  Detail::WeakReference<System::Window> mEditor;
  SignalListener<unsigned int> mSettingsListener;
};

}  // namespace Vantor::Testing

#pragma once

#include "framework/system/AudioPlugin.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A product for the host tests: the product hooks of this test binary
// (AudioPlugin::OnConfigure, AudioPlugin::OnCreate) make RecordingClients.
// Its "Preferences" menu action logs "Preferences".

namespace Vantor::System::Testing {

/// The main-thread calls of the hooks and of every RecordingClient, in order
/// ("OnConfigure", "OnCreate", "OnInit", "OnSetIO 0 2", ...). Tests clear it.
std::vector<std::string>& CallLog();

class RecordingClient;

/// Run by OnCreate with each new client and its host, before the host gets
/// the client: a test gives it an editor or a device to restore. Empty by default.
std::function<void(AudioPlugin& host, RecordingClient& client)>& CreateHook();

/// A client that records what its host asks of it and plays a signal that
/// tells every block, frame and channel apart. On the audio thread it only
/// writes preallocated storage and atomics.
class RecordingClient final : public AudioPlugin::Client {
 public:
  static constexpr unsigned int kMaxEvents = 4096;
  static constexpr unsigned int kMaxChannels = 8;
  static constexpr unsigned int kMaxFrames = 8192;

  struct Received {
    unsigned int block;
    std::uint64_t event;
  };

  /// What the client writes to output channel of its block-th block.
  static float Signal(std::uint64_t block, unsigned int frame, unsigned int channel) noexcept {
    return static_cast<float>((block % 1000) * 10000 + frame) + 0.25f * static_cast<float>(channel);
  }

  void OnInit() override;
  void OnDeinit() override { Record("OnDeinit"); }
  Reference<Window> OnOpenEditor() override;
  void OnCloseEditor() override { Record("OnCloseEditor"); }
  void OnGetPluginChunk(Array<unsigned char>&) override {}
  bool OnSetPluginChunk(ArrayViewOfType<const unsigned char>) override { return true; }
  void OnSetIO(unsigned int inputs, unsigned int outputs) override;
  void OnSetBufferSize(unsigned int frames) override;
  void OnSetSampleRate(float rate) override;
  void OnGetParameterInfo(unsigned int, CString&) const override {}
  float OnGetParameterValue(unsigned int) const override { return 0; }
  void OnSetParameterValue(unsigned int, float) override {}
  void OnProcess(unsigned int frames, const AudioPlugin::EventBuffer& input, AudioPlugin::EventBuffer& output,
                 const float* const* inputs, float* const* outputs) noexcept override;

  /// Appends to the call log; main thread. A layout call (channels, buffer
  /// size, rate) that comes while a block runs counts as an overlap: the
  /// host pauses for those. The editor and the other calls may come at any
  /// time, and the host opens the editor while blocks run.
  void Record(std::string call, bool layout = false);

  /// Run by Record after each entry, to see the host's state at that call.
  std::function<void(const std::string& call)> onRecord;
  /// Run by OnInit, where a client restores its device and channels.
  std::function<void()> onInit;
  /// What OnOpenEditor answers; the null window by default.
  Reference<Window> editor;

  // What the audio thread saw; read these once the host is stopped, or as atomics.

  std::atomic<unsigned int> blocks{0};
  /// This client's entries of the call log made before the first block.
  std::atomic<unsigned int> callsBeforeFirstBlock{~0u};
  /// Blocks whose length or channels disagreed with what the host announced.
  std::atomic<unsigned int> layoutErrors{0};
  /// Main-thread layout calls that came while a block ran.
  std::atomic<unsigned int> overlaps{0};
  /// The processor's control register as the audio thread had it.
  std::atomic<unsigned int> controlRegister{0};
  /// Called first in every block, on the audio thread.
  std::atomic<void (*)()> onBlock{nullptr};
  /// Sleeps this long once, inside the next block (a stalled client).
  std::atomic<unsigned int> stallMilliseconds{0};
  std::atomic<unsigned int> eventCount{0};
  std::array<Received, kMaxEvents> events{};
  /// The inputs of the last block.
  std::array<std::array<float, kMaxFrames>, kMaxChannels> lastInputs{};
  std::atomic<unsigned int> lastFrames{0};

  // The layout announced, main thread; the audio thread reads it between the
  // host's pauses only.
  unsigned int inputCount = 0;
  unsigned int outputCount = 0;
  unsigned int bufferSize = 0;
  float sampleRate = 0;

 private:
  std::atomic<bool> mInBlock{false};
  /// This client's entries of the call log.
  std::atomic<unsigned int> mCalls{0};
};

}  // namespace Vantor::System::Testing

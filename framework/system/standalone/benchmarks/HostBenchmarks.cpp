#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/linux/App.h"
#include "framework/system/standalone/linux/ALSA.h"
#include "framework/system/standalone/linux/MidiFilePlayer.h"
#include "framework/system/standalone/linux/VirtualPcm.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace Vantor::System::Linux {
namespace {

/// Copies each input channel to its output: the least a client does with its buffers.
class ThroughClient final : public AudioPlugin::NullClient {
 public:
  void OnSetIO(unsigned int, unsigned int outputs) override { mChannels = outputs; }
  void OnProcess(unsigned int frames, const AudioPlugin::EventBuffer&, AudioPlugin::EventBuffer&,
                 const float* const* inputs, float* const* outputs) noexcept override {
    for (unsigned int channel = 0; channel < mChannels; ++channel)
      std::memcpy(outputs[channel], inputs[channel], frames * sizeof(float));
  }

 private:
  unsigned int mChannels = 0;
};

/// One device period through the host: inputs copied in, the event banks
/// swapped, the client run, outputs interleaved back; range(0) channels each
/// way, range(1) frames.
void HostBlock(benchmark::State& state) {
  const auto channels = static_cast<unsigned int>(state.range(0));
  const auto frames = static_cast<unsigned int>(state.range(1));
  App& app = App::Aquire();
  app.Retain();
  {
    ALSA::Options options;
    options.virtualInputs = channels;
    options.virtualOutputs = channels;
    options.clocked = false;
    Reference<ALSA, false> host(new (Vantor::Heap{}) ALSA(app, std::move(options)));
    host->SetClient(*new (Vantor::Heap{}) ThroughClient());
    host->SetAudioDevice(ALSA::kVirtualDeviceName);
    host->SetBufferSize(frames);
    for (unsigned int channel = 0; channel < channels; ++channel) {
      host->EnableAudioChannel(false, channel, true);
      host->EnableAudioChannel(true, channel, true);
    }
    host->OnStart();
    VirtualPcm& device = *Cast<VirtualPcm>(&host->GetActiveDevice());
    for (auto _ : state) benchmark::DoNotOptimize(device.RunCycle());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * frames);
    host->OnStop();
    host->ReleaseClient();
  }
  app.Release();
}

BENCHMARK(HostBlock)->ArgsProduct({{2, 8}, {64, 2048}});

/// A MIDI file of range(0) messages a 128-frame block at 44.1 kHz played
/// into blocks by the virtual source: the audio thread's share of the file.
void MidiFileBlock(benchmark::State& state) {
  constexpr unsigned int kFrames = 128;
  constexpr float kRate = 44100.0f;
  const auto perBlock = static_cast<unsigned int>(state.range(0));
  const unsigned int count = perBlock * 4096;
  auto file = [&] {
    Array<MidiFileMessage> messages;
    for (unsigned int i = 0; i < count; ++i)
      messages.Append({(i / perBlock + (i % perBlock) / double(perBlock)) * kFrames / kRate, 0x7F3C90u});
    return MidiFilePlayer(std::move(messages));
  };
  MidiFilePlayer player = file();
  std::uint64_t events[512];
  for (auto _ : state) {
    if (player.Empty()) {
      state.PauseTiming();
      player = file();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(player.Play(kFrames, kRate, 1, events, 512));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perBlock);
}

BENCHMARK(MidiFileBlock)->Arg(8)->Arg(128);

}  // namespace
}  // namespace Vantor::System::Linux

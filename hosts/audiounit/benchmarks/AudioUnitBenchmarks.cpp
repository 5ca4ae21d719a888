#include "hosts/audiounit/AudioUnitEntry.h"
#include "hosts/audiounit/AudioUnitInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The wrapper's own cost per block: the host's transport callbacks, the
// hand-over of the event banks, the client's call and the copy of the bus
// into the host's buffers, with a client that does nothing. The render test
// counts the heap calls and locks of the same blocks (none).

namespace Vantor::System {

namespace {

using namespace AudioUnitV2;

constexpr double kRate = 44100;

OSStatus Playing(void*, std::uint8_t* playing, std::uint8_t*, double*, std::uint8_t*, double*, double*) {
  *playing = 1;
  return kNoError;
}

OSStatus Tempo(void*, double* beat, double* tempo) {
  *beat = 1.0;
  *tempo = 120.0;
  return kNoError;
}

template <class Function>
Function Method(AudioComponentPlugInInterface* block, std::int16_t selector) {
  return reinterpret_cast<Function>(block->Lookup(selector));
}

/// range(0) frames per block, range(1) MIDI events per block (half note-ons,
/// half note-offs) through the MIDI selector first, all through the factory's
/// fast-dispatch functions. "budget" is the time of one block as a fraction
/// of the block's length at 44.1 kHz.
void Render(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  const auto count = static_cast<std::uint32_t>(state.range(1));
  AudioComponentPlugInInterface* block = AudioUnitFactory(nullptr);
  if (!block || block->Open(block, nullptr) != kNoError) {
    state.SkipWithError("the unit does not open");
    return;
  }
  const HostCallbackInfo callbacks{nullptr, &Tempo, nullptr, &Playing};
  Method<SetPropertyProc>(block, kSelectSetProperty)(block, kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks,
                                                      sizeof callbacks);
  const auto midi = Method<MidiEventProc>(block, kSelectMidiEvent);
  const auto render = Method<RenderProc>(block, kSelectRender);
  std::vector<float> left(frames), right(frames);
  AudioBufferListOf<2> buffers{2, {{1, frames * 4, left.data()}, {1, frames * 4, right.data()}}};
  AudioTimeStamp stamp{0, 0, 1, 1, 0};
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < count; ++i) midi(block, i < count / 2 ? 0x90 : 0x80, 36 + i % 64, 100, i % 64);
    AudioUnitRenderActionFlags flags = 0;
    render(block, &flags, &stamp, 0, frames, reinterpret_cast<AudioBufferList*>(&buffers));
    stamp.sampleTime += frames;
    benchmark::ClobberMemory();
  }
  state.counters["budget"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames / kRate,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  block->Close(block);
}

BENCHMARK(Render)->ArgsProduct({{64, 256, 1024}, {0, 128}});

}  // namespace
}  // namespace Vantor::System

#include "hosts/vst/VstInterface.h"
#include "hosts/vst/VstPlugin.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The wrapper's own cost per block: the time request, the hand-over of the
// event banks, the client's call and the output events, with a client that
// does nothing.

namespace Vantor::System {

namespace {

using namespace Vst;

constexpr double kRate = 44100;

VstTimeInfo gTime{};

std::intptr_t Host(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  if (opcode == kHostVersion) return 2400;
  if (opcode == kHostGetTime) return reinterpret_cast<std::intptr_t>(&gTime);
  return 0;
}

/// range(0) frames per block, range(1) MIDI events per block (half note-ons,
/// half note-offs) through effProcessEvents first. "budget" is the time of
/// one block as a fraction of the block's length at 44.1 kHz.
void ProcessReplacing(benchmark::State& state) {
  const auto frames = static_cast<std::int32_t>(state.range(0));
  const auto count = static_cast<std::size_t>(state.range(1));
  gTime.tempo = 120;
  gTime.flags = kTimePlaying;
  AEffect* effect = VSTPluginMain(&Host);
  std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
  float* outputs[2] = {left.data(), right.data()};
  std::vector<VstMidiEvent> midi(count);
  std::vector<VstEvent*> list(2 + count);
  list[0] = reinterpret_cast<VstEvent*>(static_cast<std::intptr_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    midi[i] = {kMidiEventType, sizeof(VstMidiEvent), static_cast<std::int32_t>(i % 64), 0, 0, 0, {}, 0, 0, {}};
    midi[i].midiData[0] = i < count / 2 ? 0x90 : 0x80;
    midi[i].midiData[1] = static_cast<unsigned char>(36 + i % 64);
    midi[i].midiData[2] = 100;
    list[2 + i] = reinterpret_cast<VstEvent*>(&midi[i]);
  }
  for (auto _ : state) {
    if (count) effect->dispatcher(effect, effProcessEvents, 0, 0, list.data(), 0);
    effect->processReplacing(effect, nullptr, outputs, frames);
    benchmark::ClobberMemory();
  }
  state.counters["budget"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames / kRate,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

BENCHMARK(ProcessReplacing)->ArgsProduct({{64, 256, 1024}, {0, 128}});

}  // namespace
}  // namespace Vantor::System

#include "instrument/engine/EventPlayer.h"

#include "framework/system/linux/App.h"
#include "instrument/engine/EventPlayerComponent.h"
#include "instrument/engine/tests/EngineNetwork.h"

#include <benchmark/benchmark.h>

#include <string>

// The event player's block function for each flag set: a 128-frame block
// with 2 tick events, each tick position holding 32 notes of the pattern
// (64 pattern events a block, at most 32 sounding), 2 input notes, against
// the 2.90 ms the block lasts at 44.1 kHz (block_fraction).

namespace Plexa::Engine {
namespace {

constexpr double kBlockBudget = 128.0 / 44100.0;
/// 64 samples per tick at 384 ticks per quarter.
constexpr float kTempo = 44100.0f / (64.0f * 384.0f);

struct Rig : Testing::EngineNetwork {
  explicit Rig(std::uint8_t flags) {
    network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
    network->SetVariable(EventPlayer::kTicksPerQuarterKey, DSP::Integral32(384));
    player.GetSequencer().Reset();
    EventPlayer::Pattern pattern;
    pattern.SetLength(2);
    for (std::uint8_t note = 0; note < 64; ++note) pattern.AddEvent({0, note, 0, note / 32u, 1, 0.5f});
    player.SetPattern(0, std::move(pattern));
    player.GetSequencer().SetFlags(flags, true);
    player.GetSequencer().OnRefresh(function, data);
  }

  void Block() noexcept {
    in.OnClear();
    for (std::uint16_t t = 0; t < 2; ++t)
      in.Insert(Nodal::ClockEvent::Make(static_cast<std::uint16_t>(t * 64), Vantor::Key32(), kTempo, tick++));
    in.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 10, 1, 40, 1.0f));
    in.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 90, 1, 40, 0.0f));
    Nodal::Core::Stream* inputs[] = {&in};
    Nodal::Core::Stream* outputs[] = {&out};
    iComponent::ProcessInfo info{&player, inputs, 1, outputs, 1, 128, &player.GetSequencer(), function, data.Get()};
    function(info);
  }

  EventPlayer& player = Add<EventPlayer>();
  Nodal::EventStream in, out;
  std::uint32_t tick = 0;
  iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

void EventPlayerBlock(benchmark::State& state, std::uint8_t flags) {
  // Recording starts a main-timer clock, which needs the application.
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  {
    Rig rig(flags);
    for (auto _ : state) {
      if (flags & EventPlayer::kQueued) {
        state.PauseTiming();
        rig.player.PlayNote(30, 1.0f);
        rig.player.ReleaseNote(30);
        state.ResumeTiming();
      }
      rig.Block();
    }
    state.counters["sounding"] = rig.player.GetSequencer().GetSoundingCount();
    state.counters["block_fraction"] =
        benchmark::Counter(kBlockBudget, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  app.Release();
}

const bool kRegistered = [] {
  for (std::uint8_t flags = 0; flags < 16; ++flags) {
    std::string name = "EventPlayerBlock/";
    for (const auto& [bit, letter] : {std::pair{EventPlayer::kQueued, 'Q'}, std::pair{EventPlayer::kRecording, 'R'},
                                      std::pair{EventPlayer::kThru, 'T'}, std::pair{EventPlayer::kSong, 'S'}})
      name += (flags & bit) ? letter : '-';
    benchmark::RegisterBenchmark(name.c_str(), EventPlayerBlock, flags);
  }
  return true;
}();

}  // namespace
}  // namespace Plexa::Engine

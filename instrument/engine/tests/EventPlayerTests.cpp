#include "instrument/engine/EventPlayer.h"

#include "audio/network/Network.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/EventPlayerComponent.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Plexa::Engine {
namespace {

struct Out {
  unsigned int offset;
  std::uint8_t type;
  std::uint16_t note;
  bool operator==(const Out&) const = default;
};

/// A player fed by hand with the ticks of a 44100 Hz, 384 PPQ, 2.0 beats
/// per second clock (57.421875 frames apart) in 512-frame blocks.
class EventPlayerTest : public Testing::EngineTest {
 protected:
  EventPlayerTest() {
    player.Attach(network->GetRoot().GetAccess(player.Edit()));
    network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
    network->SetVariable(EventPlayer::kTicksPerQuarterKey, DSP::Integral32(384));
    player.GetSequencer().Reset();
  }

  void Refresh() { player.GetSequencer().OnRefresh(function, data); }
  /// One block; the notes that went out, ticks left out; ticks heard are collected.
  std::vector<Out> Block() {
    Run();
    std::vector<Out> notes;
    for (unsigned int i = 0; i < out.GetCount(); ++i) {
      const Nodal::Event& event = out.GetEvent(i);
      if (event.type == Nodal::kEventTypeClock) lastTick = static_cast<const Nodal::ClockEvent&>(event).tick;
      if (event.type == Nodal::kEventTypeControlTrigger) startedAt.push_back(lastTick);
      if (event.type == Nodal::kEventTypeClock) continue;
      notes.push_back({event.offset, event.type, static_cast<const Nodal::ControlEvent&>(event).number});
    }
    return notes;
  }
  /// One block, allocating nothing of its own.
  void Run() noexcept {
    in.OnClear();
    while (phase < 512.0) {
      in.Insert(Nodal::ClockEvent::Make(static_cast<std::uint16_t>(phase), Vantor::Key32(), 2.0f, tick++));
      phase += 44100.0 / (2.0 * 384.0);
    }
    phase -= 512.0;
    Nodal::Core::Stream* inputs[] = {&in};
    Nodal::Core::Stream* outputs[] = {&out};
    iComponent::ProcessInfo info{&player, inputs, 1, outputs, 1, 512, &player.GetSequencer(), function, data.Get()};
    function(info);
  }

  EventPlayer& player = Testing::Make<EventPlayer>(*network);
  Nodal::EventStream in, out;
  double phase = 0.0;
  std::uint32_t tick = 0;
  std::uint32_t lastTick = 0;
  /// The tick numbers at which pattern or queued notes started.
  std::vector<std::uint32_t> startedAt;
  iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

TEST_F(EventPlayerTest, ANoteAtZeroSoundsEveryPatternLength) {
  EventPlayer::Pattern pattern(player.GetPattern(0));
  pattern.AddEvent({0, 60, 0, 0, 1, 1.0f});
  player.SetPattern(0, std::move(pattern));
  Refresh();
  while (tick <= 3072) Block();
  ASSERT_EQ(startedAt.size(), 3u);
  EXPECT_EQ(startedAt[0], 0u);
  EXPECT_EQ(startedAt[1], 1536u);
  EXPECT_EQ(startedAt[2], 3072u);
  EXPECT_EQ(player.GetSequencer().GetSamplesPerTick(), 57);
}

TEST_F(EventPlayerTest, FortyQueuedNotesLeaveNoneStuck) {
  unsigned int on = 0, off = 0, queuedOn = 0;
  for (std::uint16_t note = 0; note < 40; ++note) queuedOn += player.PlayNote(note, 1.0f);
  for (std::uint16_t note = 0; note < 40; ++note) player.ReleaseNote(note);
  Refresh();
  for (int block = 0; block < 2; ++block)
    for (const Out& note : Block()) {
      on += note.type == Nodal::kEventTypeControlTrigger;
      off += note.type == Nodal::kEventTypeControlRelease;
    }
  EXPECT_GT(queuedOn, 0u);
  EXPECT_EQ(on, queuedOn);
  EXPECT_GE(off, on) << "every started note is released";
}

TEST_F(EventPlayerTest, AFlagChangeDoesNotReplayTheQueue) {
  // The read count used to start at 0 with each new process data.
  player.PlayNote(60, 1.0f);
  Refresh();
  EXPECT_EQ(Block().size(), 1u);
  player.EnableEventsThru(true);
  Refresh();
  EXPECT_TRUE(Block().empty());
}

TEST_F(EventPlayerTest, BlocksAllocateNothingAndLockNothing) {
  EventPlayer::Pattern pattern(player.GetPattern(0));
  for (std::uint32_t t = 0; t < 64; ++t) pattern.AddEvent({0, static_cast<std::uint8_t>(t), 0, t * 24, 48, 0.5f});
  player.SetPattern(0, std::move(pattern));
  // Recording starts a main-timer clock, which needs the application: the
  // recording variants are counted where the shell runs.
  for (std::uint8_t flags = 0; flags < 16; ++flags) {
    if (flags & EventPlayer::kRecording) continue;
    player.GetSequencer().SetFlags(0xF, false);
    player.GetSequencer().SetFlags(flags, true);
    Refresh();
    Block();
    Vantor::Testing::AudioThreadCounter counter;
    for (int block = 0; block < 8; ++block) Run();
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u) << int(flags);
    EXPECT_EQ(counter.GetMutexLocks(), 0u) << int(flags);
  }
}

TEST_F(EventPlayerTest, DamagedStateKeepsOnePatternAndAClampedSelection) {
  const unsigned char state[] = {1, 9, 0, 0, 4, 0, 0, 0, 0, 0, 0};
  Vantor::Data::Decoder decoder({state, sizeof state});
  player.GetSequencer().OnDecode(1, decoder, false);
  EXPECT_EQ(player.GetNumPattern(), 1u);
  EXPECT_EQ(player.GetCurrent(), 0u);
  EXPECT_EQ(player.GetGrid(), 1u);
  EXPECT_EQ(player.GetSignature(), 4u | 4u << 8);
}

}  // namespace
}  // namespace Plexa::Engine

#include "audio/network/tests/HostTesting.h"
#include "framework/system/Platform.h"
#include "framework/system/linux/App.h"

#include <limits>
#include <utility>
#include <vector>

namespace Nodal::Testing {
namespace {

/// The clock of a host input at 44100 Hz and PPQ 384, the network's defaults.
class ClockTest : public HostInputTest {
 protected:
  std::vector<Seen> TicksOut() { return Ticks(in.GetEventPin(0).GetStream()); }
};

TEST_F(ClockTest, TheInternalClockTicksEverySamplesPerTickAcrossBlocks) {
  in.Play(true);
  Run({});
  EXPECT_EQ(in.GetSamplesPerTick(), 57.421875);
  EXPECT_EQ(TicksOut(), (std::vector<Seen>{Clock(0, 0, 2.0f), Clock(57, 1, 2.0f), Clock(114, 2, 2.0f)}));
  EXPECT_EQ(in.GetClockPhase(), 44.265625);
  Run({});
  EXPECT_EQ(TicksOut(), (std::vector<Seen>{Clock(44, 3, 2.0f), Clock(101, 4, 2.0f)}));

  in.Play(false);
  Run({});
  EXPECT_TRUE(TicksOut().empty());
  EXPECT_EQ(in.GetTickCounter(), 5u);
  EXPECT_EQ(in.GetClockPhase(), 31.109375);
}

TEST_F(ClockTest, TempoRestartAndSongPositionActOnTheRunningClock) {
  in.Play(true);
  Run({});
  in.SetBPS(3.0);
  in.Restart();
  Run({});
  EXPECT_EQ(TicksOut(), (std::vector<Seen>{Clock(0, 0, 3.0f), Clock(38, 1, 3.0f), Clock(76, 2, 3.0f),
                                           Clock(114, 3, 3.0f)}));
  in.SetSongPosition(768);
  Run({});
  EXPECT_EQ(TicksOut().front(), Clock(25, 768, 3.0f));
}

TEST_F(ClockTest, ANetworkSampleRateRetimesTheClock) {
  host.network->SetVariable(Core::kSampleRate, DSP::Integral32(48000.0f));
  EXPECT_EQ(in.GetSamplesPerTick(), 62.5);
  host.network->SetVariable(Core::kPPQ, DSP::Integral32(96));
  EXPECT_EQ(in.GetSamplesPerTick(), 250.0);
}

TEST_F(ClockTest, ATempoOfZeroOrLessStopsTheClockWithoutLosingItsPhase) {
  in.Play(true);
  Run({});
  // A negative tempo used to step the tick loop backwards for ever, on the audio thread.
  for (double tempo : {0.0, -2.0}) {
    in.SetBPS(tempo);
    Run({});
    EXPECT_TRUE(TicksOut().empty()) << tempo;
  }
  in.SetBPS(2.0);
  Run({});
  EXPECT_EQ(TicksOut().front(), Clock(44, 3, 2.0f));
}

TEST_F(ClockTest, TransportCallsWaitWhileTheClockFollowsTheHost) {
  in.EnableExternalSync(true);
  in.Play(true);
  in.SetBPS(3.0);
  EXPECT_FALSE(in.GetTransport().playing);
  EXPECT_EQ(in.GetTransport().tempo, 2.0f);
  in.EnableExternalSync(false);
  in.Play(true);
  Run({});
  EXPECT_TRUE(in.GetTransport().playing);
  EXPECT_EQ(TicksOut().size(), 3u);
}

TEST_F(ClockTest, ATransportListenerHearsTheNewestChangeOnceAtTheNextTick) {
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  Vantor::Signal<bool, float> elsewhere;
  std::vector<std::pair<bool, float>> heard;
  ExtIn::TransportListener listener(elsewhere, [&heard](bool playing, float tempo) { heard.emplace_back(playing, tempo); });
  in.AttachTransportListener(listener);
  Run({});
  app.OnTimer();
  heard.clear();

  in.Play(true);
  in.SetBPS(3.0);
  in.SetBPS(4.0);
  EXPECT_TRUE(heard.empty());
  app.OnTimer();
  app.OnTimer();
  in.SetBPS(4.0);
  app.OnTimer();
  EXPECT_EQ(heard, (std::vector<std::pair<bool, float>>{{true, 4.0f}}));
  app.Release();
}

/// F8 every 918.75 frames: 48 clocks a second, 120 bpm at 44100 Hz.
TEST_F(ClockTest, MidiClockEarnsSixteenTicksPerClockAndSettlesOnItsTempo) {
  constexpr double kInterval = 918.75;
  in.EnableExternalSync(true);
  std::vector<float> tempi;
  unsigned int clocks = 0;
  std::uint32_t next = 0;
  for (unsigned int block = 0; clocks < 70; ++block) {
    const double start = block * 128.0;
    std::vector<std::uint64_t> events;
    if (block == 0) events.push_back(Midi(0, 0xFA, 0));
    unsigned int inBlock = 0;
    for (; clocks * kInterval < start + 128; ++clocks, ++inBlock)
      events.push_back(Midi(static_cast<unsigned int>(clocks * kInterval - start), 0xF8, 0));
    Run(events);
    const std::vector<Seen> ticks = TicksOut();
    ASSERT_EQ(ticks.size(), 16u * inBlock) << block;
    for (const Seen& tick : ticks) EXPECT_EQ(tick.tick, next++);
    if (inBlock) tempi.push_back(in.GetTransport().tempo);
  }
  EXPECT_TRUE(in.GetTransport().playing);
  // The window starts as 64 zeros: the first estimates are clamped to 360 bpm.
  EXPECT_EQ(tempi.front(), 6.0f);
  EXPECT_NE(tempi[63], 2.0f);
  EXPECT_EQ(tempi[64], 2.0f);
  EXPECT_EQ(tempi.back(), 2.0f);
  for (float tempo : tempi) EXPECT_TRUE(tempo >= 40.0f / 60 && tempo <= 6.0f) << tempo;

  Run({Midi(0, 0xFC, 0)});
  Run({Midi(5, 0xF8, 0)});
  EXPECT_FALSE(in.GetTransport().playing);
  EXPECT_TRUE(TicksOut().empty());
}

/// A plug-in build, whose external sync follows the host's transport.
class HostSyncTest : public ClockTest {
 protected:
  HostSyncTest() {
    Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
    in.EnableExternalSync(true);
    HostEvents& transport = in.GetHostEvents();
    transport.playing = true;
    transport.beatsPerSecond = 2.0;
  }
  ~HostSyncTest() override { Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone; }

  /// A block at the host position, in quarter notes.
  std::vector<Seen> At(double position) {
    in.GetHostEvents().position = position;
    Run({});
    return TicksOut();
  }
};

TEST_F(HostSyncTest, APredictedAdvanceKeepsThePhaseAndAJumpResyncs) {
  EXPECT_EQ(At(0.0), (std::vector<Seen>{Clock(0, 0, 2.0f), Clock(57, 1, 2.0f), Clock(114, 2, 2.0f)}));
  EXPECT_EQ(At(128.0 / 22050.0).front(), Clock(44, 3, 2.0f));
  // A host position of n ÷ PPQ quarter notes gives tick n at offset 0.
  EXPECT_EQ(At(10.0).front(), Clock(0, 3840, 2.0f));
  // Between grid points the next tick is that of the next grid point; it
  // used to carry the number of the one before.
  EXPECT_EQ(At(10.0 + 0.5 / 384.0).front(), Clock(28, 3841, 2.0f));
}

TEST_F(HostSyncTest, AHostPositionThatIsNoNumberSkipsABlockAndTheNextResyncs) {
  At(0.0);
  // An infinite position is no tick number: converting it to one was undefined.
  EXPECT_TRUE(At(std::numeric_limits<double>::infinity()).empty());
  EXPECT_EQ(At(1.0).front(), Clock(0, 384, 2.0f));
  EXPECT_EQ(At(std::numeric_limits<double>::quiet_NaN()).size(), 2u);
  EXPECT_EQ(At(2.0).front(), Clock(0, 768, 2.0f));
}

TEST_F(HostSyncTest, TheHostsTempoAndStopReachTheTransport) {
  At(0.0);
  in.GetHostEvents().beatsPerSecond = 3.0;
  At(128.0 / 22050.0);
  EXPECT_EQ(in.GetTransport().tempo, 3.0f);
  EXPECT_EQ(in.GetSamplesPerTick(), 38.28125);
  in.GetHostEvents().playing = false;
  EXPECT_TRUE(At(1.0).empty());
  EXPECT_FALSE(in.GetTransport().playing);
}

}  // namespace
}  // namespace Nodal::Testing

/*
 * Runs an emulated clock inside a hosted engine, block by block, and compares the ticks in its
 * event stream with offsets worked out by hand. The fixture enables the clock, renders blocks
 * through the network and passes on transport and tempo changes from the host input; Ticks turns a
 * stream into plain values that can be compared. A small source module stands in for a host clock,
 * to show when the emulated one gives way. A changed host transport or tempo has to go through
 * Report before the next block is rendered.
 */
#include "instrument/engine/EmulatedClock.h"

#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace Plexa::Engine {
namespace {

/// A clock tick as a stream holds it.
struct Seen {
  unsigned int offset;
  std::uint32_t source;
  float tempo;
  std::uint32_t number;

  // Compares the tempo exactly as well, which works because the expected 2.0f has no rounding
  // error.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison. The
// source is written in hex, so the stream is set back to decimal before the numbers that follow.
void PrintTo(const Seen& tick, std::ostream* out) {
  *out << "{@" << tick.offset << " source " << std::hex << tick.source << std::dec << " tempo " << tick.tempo
       << " #" << tick.number << "}";
}

std::vector<Seen> Ticks(const Nodal::EventStream& stream) {
  std::vector<Seen> ticks;
  for (unsigned int i = 0; i < stream.GetCount(); ++i) {
    const Nodal::Event& event = stream.GetEvent(i);
    // The cast below is valid only for clock events, so the type is checked first and other events
    // are left out.
    if (event.type != Nodal::kEventTypeClock) continue;
    const auto& clock = static_cast<const Nodal::ClockEvent&>(event);
    ticks.push_back({event.offset, clock.source, clock.tempo, clock.tick});
  }
  return ticks;
}

constexpr std::uint32_t kSource = EmulatedClock::kEmulatedClockSourceKey.GetValue();

/// A module whose one event output carries a host clock tick in the blocks the test asks for.
class ClockSource final : public Nodal::Core::Module {
 public:
  explicit ClockSource(Nodal::Core::Network& network) : Nodal::Core::Module(network) {
    mOutput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), false);
  }

  void OnSetMainThread() override {}
  void OnConnect(ConnectFlags, TProcessInfo<true>& info) override {
    info.SetProcessData(*mData);
    info.SetBlockFunction(&Produce);
  }

  Nodal::Core::Pin& GetOutput() const noexcept { return *mOutput; }
  void Emit(bool on) noexcept { mData->emit = on; }

 private:
  struct Data : Vantor::Object {
    // Written by the test and read in the block function, which reaches it through the process
    // data set in OnConnect.
    std::atomic<bool> emit{false};
  };

  static void Produce(unsigned int, const TProcessInfo<false>& info) noexcept {
    auto& stream = info.GetOutput<Nodal::EventStream>(0);
    // Cleared in every block, emitting or not, so the output holds at most the one tick inserted
    // below.
    stream.OnClear();
    if (info.GetProcessData<Data>().emit) stream.Insert(Nodal::ClockEvent::Make(7, Vantor::Key32(), 2.0f, 1000));
  }

  Nodal::Core::Pin* mOutput;
  Vantor::Reference<Data, false> mData{new (Vantor::Heap{}) Data};
};

class EmulatedClockTest : public Testing::HostedEngineTest {
 protected:
  void SetUp() override {
    Testing::HostedEngineTest::SetUp();
    rig->network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(512));
  }

  EmulatedClock& Enable() {
    // The cast relies on the class key: the component enabled under it has to be an EmulatedClock.
    auto& clock = static_cast<EmulatedClock&>(rig->engine.EnableComponent2(Vantor::Key32("EmulatedClock"), Vantor::Key32()));
    rig->network->Refresh();
    return clock;
  }
  void Block(unsigned int frames = 512) {
    rig->network->Refresh();
    ProcessNetwork(*rig->network, frames);
  }
  /// Lets the host input report its transport, then updates the network.
  void Report() {
    Tick();
    rig->network->Refresh();
  }
};

TEST_F(EmulatedClockTest, TheComponentIsTheFirstOfItsModuleAndStoresNothing) {
  EmulatedClock& clock = Enable();
  EXPECT_TRUE(clock.GetClassName() == Vantor::WStringView(L"Emulated Clock"));
  EXPECT_EQ(clock.GetPriority(), 0xFFFFFFFFu);
  EXPECT_EQ(clock.GetKey(), Vantor::Key32());
  EXPECT_FALSE(clock.IsPersistent());
  EXPECT_EQ(rig->engine.QueryComponent(Vantor::Key32("EmulatedClock"), Vantor::Key32()), &clock);
}

TEST_F(EmulatedClockTest, TicksKeepTheirSpacingAcrossBlockBorders) {
  // 44100 Hz, 384 ticks per quarter note, 2 beats per second: 57.421875 frames a tick.
  EmulatedClock& clock = Enable();
  // 44100 / (384 * 2) is 57 + 27/64, which a double holds exactly, so no tolerance is needed.
  EXPECT_EQ(clock.GetSamplesPerTick(), 57.421875);
  Block();
  std::vector<Seen> expected;
  std::uint32_t number = 0;
  for (unsigned int offset : {0, 57, 114, 172, 229, 287, 344, 401, 459})
    expected.push_back({offset, kSource, 2.0f, number++});
  EXPECT_EQ(Ticks(clock.GetStream()), expected);
  Block();
  ASSERT_FALSE(Ticks(clock.GetStream()).empty());
  // Nine ticks take 9 * 57.421875 = 516.796875 frames, so the tenth, number 9, falls 4.796875
  // frames into the second block and is cut down to offset 4. Restarting the spacing in each block
  // would give offset 0 here.
  EXPECT_EQ(Ticks(clock.GetStream()).front(), (Seen{4, kSource, 2.0f, 9}));
}

TEST_F(EmulatedClockTest, ABlockThatCarriesAHostClockPassesAndKeepsThePhase) {
  ClockSource& source = rig->Attach(new (Vantor::Heap{}) ClockSource(*rig->network));
  source.GetOutput().AddDestination(rig->access, rig->engine.GetInput());
  EmulatedClock& clock = Enable();
  Block();
  const double phase = clock.GetPhase();
  source.Emit(true);
  Block();
  // The host tick is the whole content: no emulated tick is mixed in, and its own source, offset
  // and number are kept.
  EXPECT_EQ(Ticks(clock.GetStream()), (std::vector<Seen>{{7, Vantor::Key32().GetValue(), 2.0f, 1000}}));
  EXPECT_EQ(clock.GetPhase(), phase);
  EXPECT_EQ(clock.GetTickCounter(), 9u);
  source.Emit(false);
  Block();
  ASSERT_FALSE(Ticks(clock.GetStream()).empty());
  // The same tick that would have followed the first block directly: the block with the host clock
  // used up neither phase nor numbers.
  EXPECT_EQ(Ticks(clock.GetStream()).front(), (Seen{4, kSource, 2.0f, 9}));
}

TEST_F(EmulatedClockTest, APlayingTransportSwitchesTheClockOffAndStoppingItResumesThePhase) {
  EmulatedClock& clock = Enable();
  Block();
  rig->in.Play(true);
  Report();
  EXPECT_TRUE(clock.IsPlaying());
  Block();
  EXPECT_EQ(clock.GetTickCounter(), 9u) << "no emulated ticks while the transport plays";
  // This is 4.796875, the distance to the next tick left over from the first block; the playing
  // block has not reduced it.
  EXPECT_EQ(clock.GetPhase(), 9 * 57.421875 - 512.0);

  rig->in.Play(false);
  Report();
  EXPECT_FALSE(clock.IsPlaying());
  Block();
  ASSERT_FALSE(Ticks(clock.GetStream()).empty());
  EXPECT_EQ(Ticks(clock.GetStream()).front(), (Seen{4, kSource, 2.0f, 9}));
}

TEST_F(EmulatedClockTest, TempiThatGiveNoSpacingKeepEveryBlockFinite) {
  // A negative tempo used to run the tick loop forever, a huge one to put a
  // tick on every fraction of a frame.
  EmulatedClock& clock = Enable();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float tempo;
    double spacing;
  };
  // The order matters. 3 beats per second sets 44100 / 1152 = 38.28125, and the negative, zero and
  // NaN tempi after it must leave that value in place. 1e9 would give far less than a frame and is
  // held at 1.0; the last case shows that a usable tempo takes effect again afterwards.
  for (const Case& c : {Case{3.0f, 38.28125}, Case{-1.0f, 38.28125}, Case{0.0f, 38.28125}, Case{nan, 38.28125},
                        Case{1e9f, 1.0}, Case{2.0f, 57.421875}}) {
    rig->in.SetBPS(c.tempo);
    Report();
    EXPECT_EQ(clock.GetSamplesPerTick(), c.spacing) << c.tempo;
    Block();
    // With a spacing of at least one frame, a block of 512 frames has room for 512 ticks at most.
    EXPECT_LE(Ticks(clock.GetStream()).size(), 512u) << c.tempo;
    EXPECT_TRUE(std::isfinite(clock.GetPhase()) && clock.GetPhase() >= 0.0) << c.tempo;
  }
}

TEST_F(EmulatedClockTest, TenThousandBlocksNeitherAllocateNorLock) {
  EmulatedClock& clock = Enable();
  Block(128);
  Vantor::Testing::AudioThreadCounter counter(false);
  counter.Stop();
  // Counting starts inside the thread, once it has registered itself, and stops before it ends, so
  // the cost of creating and joining the thread stays out of the result.
  std::thread audio([&] {
    Vantor::Testing::AudioThreadCounter::CountThisThread();
    counter.Start();
    for (unsigned int block = 0; block < 10000; ++block) ProcessNetwork(*rig->network, 128);
    counter.Stop();
  });
  audio.join();
  // The 10001 blocks include the one rendered before the thread started. They make 1280128 frames,
  // or about 22293.4 spacings; the first tick lies at frame 0, so the count is rounded up to
  // 22294.
  EXPECT_EQ(clock.GetTickCounter(), static_cast<std::uint32_t>(std::ceil(10001 * 128 / 57.421875)));
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Plexa::Engine

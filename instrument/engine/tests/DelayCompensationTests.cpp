/*
 * Sends impulses from sources with different latencies into one sink and checks at which frame
 * each arrives. Refreshing the network works out the compensation: inputs that arrive earlier than
 * the latest one get a unit with a ring, and the latest passes straight through. The tests then
 * run blocks and compare the sink's recordings, the ring sizes, the identity of units and streams,
 * and the delay reported at the outputs. Anything set on a source or sink has to be in place
 * before the run whose refresh or blocks should see it.
 */
#include "instrument/engine/tests/CompensationTesting.h"

#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace Plexa::Engine::Testing {
namespace {

/// Two sources, each with its own latency and an impulse at frame 10,
/// feeding inputs 0 and 1 of one sink.
struct TwoSources {
  // Members are initialised in the order they are declared, so the rig exists before the modules
  // are added to it. frames is the length of the sink's recordings; later audio is not kept.
  TwoSources(unsigned int capacity, std::uint32_t first, std::uint32_t second, std::size_t frames = 8192)
      : rig(capacity), a(rig.Add<Source>(first, 10)), b(rig.Add<Source>(second, 10)), sink(rig.Add<Sink>(2, frames)) {
    Rig::Connect(a, 0, sink, 0);
    Rig::Connect(b, 0, sink, 1);
  }

  Rig rig;
  Source& a;
  Source& b;
  Sink& sink;
};

TEST(DelayCompensation, TheEarlierInputIsDelayedToTheLaterThroughARingOfBlockAndDelay) {
  struct Case {
    unsigned int capacity;
    unsigned int ring;
  };
  for (const Case& test : {Case{128, 1024}, Case{4096, 4096}}) {
    TwoSources rig(test.capacity, 0, 100);
    rig.rig.Run(8192);
    const PDC& compensation = rig.sink.GetCompensation();
    // Only the input that is 100 frames early needs a unit.
    ASSERT_EQ(compensation.GetUnits().GetSize(), 1u) << test.capacity;
    const PDC::Unit& unit = *compensation.GetUnits()[0];
    EXPECT_EQ(unit.GetCompensation(), 100u);
    EXPECT_EQ(unit.GetRingSize(), test.ring) << test.capacity;
    EXPECT_EQ(compensation.GetInputs()[0], &unit);
    EXPECT_EQ(compensation.GetInputs()[1], &rig.sink.inputPins[1]->GetEffectiveStream()) << "the late input passes";
    // The impulse at frame 10 is held back by 100 frames and comes out at 110.
    EXPECT_EQ(rig.sink.FirstImpulse(0), 110) << test.capacity;
    EXPECT_EQ(rig.sink.FirstImpulse(1), 10) << test.capacity;
    // A source plays the right channel negated, so -1 shows that the right channel went through
    // the ring as itself and not as a copy of the left.
    EXPECT_EQ(rig.sink.rightSigns[0], -1.0f) << "both channels are delayed";
  }
}

TEST(DelayCompensation, ADelayLongerThanTheSmallestRingStillLinesUp) {
  // The ring was 1024 frames at this capacity: 3000 frames wrapped and the
  // impulse came out 952 frames late instead of 3000.
  TwoSources rig(128, 0, 3000);
  // 32 blocks of 128 frames, enough to pass frame 3010, where the delayed impulse is due.
  rig.rig.Run(4096);
  EXPECT_EQ(rig.sink.GetCompensation().GetUnits()[0]->GetRingSize(), 4096u);
  EXPECT_EQ(rig.sink.FirstImpulse(0), 3010);
  EXPECT_EQ(rig.sink.FirstImpulse(1), 10);
}

TEST(DelayCompensation, RingSizesArePowersOfTwoAboveTheDelayAndTheBlock) {
  struct Case {
    unsigned int capacity;
    std::uint32_t delay;
    unsigned int ring;
  };
  // The ring is the smallest power of two, from 1024 up, that is greater than the delay and at
  // least as large as the block. A delay of 1023 still fits 1024 while 1024 needs 2048; a block of
  // 2048 fits a ring of 2048, but 3000 needs 4096.
  const Case cases[] = {{128, 1, 1024},   {128, 1023, 1024}, {128, 1024, 2048},
                        {2048, 5, 2048},  {3000, 5, 4096},   {64, 40000, 65536}};
  for (const Case& test : cases)
    EXPECT_EQ(PDC::GetRingSize(test.capacity, test.delay), test.ring) << test.capacity << " " << test.delay;
}

TEST(DelayCompensation, EqualDelaysNeedNoUnitAndTheOutputsReportOwnPlusInputDelay) {
  TwoSources rig(128, 100, 100);
  // Set before Run, whose refresh reads it: 7 of its own plus 100 from the inputs makes the 107
  // reported at the output.
  rig.sink.ownDelay = 7;
  rig.rig.Run(1024);
  EXPECT_FALSE(rig.sink.GetCompensation().IsEnabled());
  EXPECT_EQ(rig.sink.GetCompensation().GetMaxDelay(), 100u);
  EXPECT_EQ(rig.sink.FirstImpulse(0), 10);
  EXPECT_EQ(rig.sink.GetTotalDelay(), 107u);
  EXPECT_EQ(rig.sink.GetOwnDelay(), 7u);
  EXPECT_EQ(static_cast<Nodal::StereoStream&>(rig.sink.outputPins[0]->GetStream()).GetDelay(), 107u);
  EXPECT_EQ(static_cast<Nodal::StereoStream&>(rig.a.outputPins[0]->GetStream()).GetDelay(), 100u);
}

TEST(DelayCompensation, AReconnectionKeepsTheUnitAndTheAudioInIt) {
  TwoSources rig(128, 0, 3000);
  rig.a.impulseAt = rig.b.impulseAt = 50;
  // Two blocks put the impulse of frame 50 into the ring, long before it is due at 3050.
  rig.rig.Run(256);
  const PDC::Unit* unit = rig.sink.GetCompensation().GetUnits()[0].Get();
  const unsigned int uid = rig.sink.outputPins[0]->GetStream().GetUid();
  // A new pin makes the next refresh connect the module again although no delay has changed.
  rig.sink.AddEvents(true);
  rig.rig.Run(4096 - 256);
  EXPECT_EQ(rig.sink.GetCompensation().GetUnits()[0].Get(), unit) << "the same delay and capacity reuse it";
  EXPECT_EQ(rig.sink.FirstImpulse(0), 3050) << "the impulse in the ring survived";
  EXPECT_EQ(rig.sink.outputPins[0]->GetStream().GetUid(), uid) << "the delays did not change";
}

TEST(DelayCompensation, ANewEventInputReconnectsTheEventOutputs) {
  Rig rig(128);
  // No stereo inputs and empty recordings: only the identity of the event stream matters here.
  Sink& sink = rig.Add<Sink>(0, 0);
  Nodal::Core::Pin& events = sink.AddEvents(false);
  rig.Run(128);
  const unsigned int before = events.GetStream().GetUid();
  sink.AddEvents(true);
  rig.Run(128);
  EXPECT_NE(events.GetStream().GetUid(), before);
}

TEST(DelayCompensation, ABlockOfNoFramesRunsTheUnitsIdleAndStillCallsTheComponents) {
  TwoSources rig(128, 0, 100);
  rig.rig.Run(128);
  const unsigned int calls = rig.sink.calls;
  // The components are called even for an empty block and see a frame count of 0.
  ProcessNetwork(*rig.rig.network, 0);
  EXPECT_EQ(rig.sink.calls, calls + 1);
  EXPECT_EQ(rig.sink.lastFrames, 0u);
  rig.rig.Run(256);
  EXPECT_EQ(rig.sink.FirstImpulse(0), 110) << "an empty block moves no audio";
}

TEST(DelayCompensation, TheBlockFunctionsAreIndexedByFirstCompensateAndSeveral) {
  using P = Module::Private;
  // The template arguments are the bits of the index, lowest first: first is 1, compensate is 2
  // and several is 4. Index 3 is therefore <true, true, false>. Code that picks a function by
  // these bits depends on this order.
  const Nodal::Core::Module::BlockFunction expected[8] = {
      &P::OnProcess<false, false, false>, &P::OnProcess<true, false, false>, &P::OnProcess<false, true, false>,
      &P::OnProcess<true, true, false>,   &P::OnProcess<false, false, true>, &P::OnProcess<true, false, true>,
      &P::OnProcess<false, true, true>,   &P::OnProcess<true, true, true>};
  for (unsigned int i = 0; i < 8; ++i) EXPECT_EQ(P::BlockFunctions::kFunctions[i], expected[i]) << i;
}

TEST(DelayCompensation, AfterTheFirstBlockTheModuleRunsTheVariantWithoutFirst) {
  TwoSources rig(128, 0, 100);
  // A refresh runs no block, so both modules still hold a variant with the first bit. The sink
  // adds the compensate bit because its inputs lie 100 frames apart; a source has no inputs to
  // line up.
  rig.rig.network->Refresh();
  using P = Module::Private;
  EXPECT_EQ(rig.sink.GetBlockFunction(), P::BlockFunctions::kFunctions[P::kFirstBit | P::kCompensateBit]);
  EXPECT_EQ(rig.a.GetBlockFunction(), P::BlockFunctions::kFunctions[P::kFirstBit]);
}

TEST(DelayCompensation, TenThousandBlocksOfSixteenUnitsAndEightComponentsNeitherAllocateNorLock) {
  using Vantor::Testing::AudioThreadCounter;
  Rig rig(128);
  Source& late = rig.Add<Source>(500u, 0u);
  Source& early = rig.Add<Source>(0u, 0u);
  // Recordings of length 0 let Record run through its inputs without storing anything.
  Sink& sink = rig.Add<Sink>(17, 0);
  Rig::Connect(late, 0, sink, 0);
  // One output feeds 16 inputs, each 500 frames ahead of the late one, which gives the 16 units
  // asserted below.
  for (unsigned int input = 1; input < 17; ++input) Rig::Connect(early, 0, sink, input);
  // Keys 2 to 8 add seven components to the one the sink makes itself.
  for (std::uint32_t key = 2; key < 9; ++key) sink.AddTap(&Sink::Record, key);
  rig.network->Refresh();
  ASSERT_EQ(sink.GetCompensation().GetUnits().GetSize(), 16u);
  AudioThreadCounter counter(false);
  counter.Stop();
  std::thread audio([&rig, &counter] {
    AudioThreadCounter::CountThisThread();
    // One block runs before counting starts, so the variant for the first block is not part of the
    // measurement.
    ProcessNetwork(*rig.network, 128);
    counter.Start();
    for (unsigned int block = 0; block < 10000; ++block) ProcessNetwork(*rig.network, 128);
    counter.Stop();
  });
  audio.join();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  // Eight components, each called in the one uncounted block and the 10000 counted ones.
  EXPECT_EQ(sink.calls, 8u * 10001u);
}

}  // namespace
}  // namespace Plexa::Engine::Testing

/*
 * Tests the handshake between Network::Lock on the main thread and the blocks that run on the
 * audio thread. The fixture redirects the network log into gLines, and gOnLine lets a test act at
 * the moment a line is logged, even inside the lock's constructor. The first tests run blocks by
 * hand on one thread and check nesting, recompiling and load statistics. The last two start a real
 * audio thread, which has to be told to finish and joined before the test returns.
 */
#include "audio/network/Log.h"
#include "audio/network/tests/NetworkFixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Nodal::Testing {
namespace {

/// What the network logs, and a hook run on each line (main thread).
std::vector<std::string> gLines;
// A plain function pointer, so a hook can't capture anything: what it needs has to be reached
// through globals, as gRelease is below.
void (*gOnLine)(const std::string& line) = nullptr;

void Capture(Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
  gLines.emplace_back(text.GetData(), text.GetSize());
  EXPECT_EQ(type, 1);
  if (gOnLine) gOnLine(gLines.back());
}

class LockTest : public NetworkTest {
 protected:
  LockTest() {
    // The globals outlive each test, so lines and hook from the test before are dropped before
    // Capture is installed.
    gLines.clear();
    gOnLine = nullptr;
    Core::log.SetOutput(&Capture);
  }
  // Runs before the base fixture is destroyed, so lines logged during its teardown no longer reach
  // Capture.
  ~LockTest() override { Core::log.SetOutput(&Vantor::Debug::Namespace::Discard); }
};

TEST_F(LockTest, OnlyTheOutermostLockLogsUpdatesAndOnlyItsEndRecompiles) {
  TestModule& module = Make(1);
  module.ForceActive(true);
  {
    const Network::Lock outer(*network);
    EXPECT_EQ(module.connects.size(), 1u) << "edits made before the lock are compiled first";
    EXPECT_EQ(gLines, (std::vector<std::string>{"Network::Lock"}));
    {
      const Network::Lock inner(*network);
      EXPECT_EQ(network->GetLockCount(), 2u);
      // Marks the module while both locks are held. The network stays dirty past the inner end,
      // and the second connect comes when the outer lock ends.
      module.Mark();
    }
    EXPECT_EQ(gLines.size(), 1u);
    EXPECT_EQ(module.connects.size(), 1u) << "the inner end does not recompile";
    EXPECT_NE(network->GetDirtyFlags(), 0);
  }
  EXPECT_EQ(module.connects.size(), 2u);
  EXPECT_EQ(network->GetDirtyFlags(), 0);
  EXPECT_EQ(network->GetLockCount(), 0u);
}

TEST_F(LockTest, BlocksUnderTheLockRunNothingButFeedTheLoadRing) {
  Make(1).ForceActive(true);
  network->Refresh();
  RunBlock();
  ASSERT_EQ(modules[0]->GetCalls(), 1u);
  {
    const Network::Lock lock(*network);
    const unsigned int index = network->GetPerformance().GetIndex();
    for (unsigned int i = 0; i < 3; ++i) RunBlock();
    EXPECT_EQ(modules[0]->GetCalls(), 1u);
    // The ring has 64 slots and each block advances the index even under the lock. From index 62,
    // three blocks give 65 % 64 = 1.
    EXPECT_EQ(network->GetPerformance().GetIndex(), (index + 3) % 64);
  }
  RunBlock();
  EXPECT_EQ(modules[0]->GetCalls(), 2u);
}

TEST_F(LockTest, OuterLockClearsTheLoadStatisticsButNotTheRingIndex) {
  Make(1).ForceActive(true);
  network->Refresh();
  for (unsigned int i = 0; i < 5; ++i) RunBlock(4096);
  const unsigned int index = network->GetPerformance().GetIndex();
  const Network::Lock lock(*network);
  EXPECT_EQ(network->GetPerformance().GetTotal(), 0.0);
  EXPECT_EQ(network->GetPerformance().GetPeak(), 0.0);
  EXPECT_EQ(network->GetPerformance().GetMean(), 0.0);
  for (unsigned int slot = 0; slot < Core::PerformanceInfo::kRingSize; ++slot)
    EXPECT_EQ(network->GetPerformance().GetSample(slot), 0.0);
  EXPECT_EQ(network->GetPerformance().GetIndex(), index);
}

/// A module whose block function holds the audio thread inside the block
/// until the test lets it go.
class Holding : public TestModule {
 public:
  using TestModule::TestModule;

  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override {
    TestModule::OnConnect(flags, info);
    // Set after the base call, so that Hold and its state replace whatever TestModule put there.
    info.SetProcessData(mState);
    info.SetBlockFunction(&Hold);
  }

  struct State : Vantor::Object {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
  };
  // Reports that the block has begun, then spins until release is set. A test that doesn't set
  // release would never get past join.
  static void Hold(unsigned int, const TProcessInfo<false>& info) noexcept {
    State& state = info.GetProcessData<State>();
    state.entered.store(true);
    while (!state.release.load()) std::this_thread::yield();
  }

  State mState;
};

std::atomic<bool>* gRelease = nullptr;

TEST_F(LockTest, LockWaitsWhileTheAudioThreadIsInsideABlock) {
  auto* holding = new (Vantor::Heap{}) Holding(*network, 1, &log);
  modules.emplace_back(holding);
  holding->ForceActive(true);
  network->Refresh();
  std::thread audio([this] { RunBlock(); });
  while (!holding->mState.entered.load()) std::this_thread::yield();

  // The first wait step lets the block end; the lock returns only after it.
  gRelease = &holding->mState.release;
  // Runs on the main thread inside the lock's constructor, since Capture calls it for each line.
  // Without it the lock would wait for the block and the block for release, and neither would end.
  gOnLine = [](const std::string& line) {
    if (line == "*** Blocking ***") gRelease->store(true);
  };
  {
    const Network::Lock lock(*network);
    EXPECT_TRUE(holding->mState.release.load());
    ASSERT_GE(gLines.size(), 2u);
    EXPECT_EQ(gLines[0], "Network::Lock");
    EXPECT_EQ(gLines[1], "*** Blocking ***");
  }
  audio.join();
}

TEST_F(LockTest, NoCallbackRunsWhileTheLockIsHeldAgainstABusyAudioThread) {
  // Run by hand under ThreadSanitizer too: the handshake is the only
  // ordering between the two threads.
  for (int i = 0; i < 4; ++i) Make(i).ForceActive(true);
  network->Refresh();
  std::atomic<bool> stop{false};
  std::atomic<unsigned int> blocks{0};
  std::thread audio([&] {
    while (!stop.load()) {
      RunBlock(32);
      blocks.fetch_add(1);
    }
  });
  unsigned int violations = 0;
  for (int round = 0; round < 200; ++round) {
    {
      const Network::Lock lock(*network);
      unsigned int calls = 0;
      for (auto& module : modules) calls += module->GetCalls();
      // Waits for three more finished blocks while locked. The first may have begun earlier, but
      // the later ones begin and end under the lock, so a callback they ran would show in the call
      // counts.
      const unsigned int start = blocks.load();
      while (blocks.load() < start + 3) std::this_thread::yield();
      // Takes the new counts off the old sum: zero means no module was called in between. Unsigned
      // wraparound does no harm, as only a difference from zero counts.
      for (auto& module : modules) calls -= module->GetCalls();
      violations += calls != 0;
    }
    // Lets two blocks finish unlocked before the next round, so the lock keeps meeting an audio
    // thread that has real work to do.
    const unsigned int start = blocks.load();
    while (blocks.load() < start + 2) std::this_thread::yield();
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(violations, 0u);
  EXPECT_GT(modules[0]->GetCalls(), 0u);
}

}  // namespace
}  // namespace Nodal::Testing

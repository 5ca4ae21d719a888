#include "audio/network/tests/NetworkFixture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <thread>

namespace Nodal::Testing {
namespace {

using Vantor::Testing::AudioThreadCounter;

/// A producer: clears its event output and inserts the block's events, as a
/// host input does.
class Producer final : public TestModule {
 public:
  using TestModule::TestModule;

  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override {
    TestModule::OnConnect(flags, info);
    info.SetBlockFunction(&Produce);
  }

  static void Produce(unsigned int frames, const TProcessInfo<false>& info) noexcept {
    TestModule::Run(frames, info);
    auto& events = info.GetOutput<EventStream>(0);
    events.OnClear();
    for (std::uint16_t offset = 0; offset < 16; ++offset)
      events.Insert(ControlEvent::Make(kEventTypeControlTrigger, static_cast<std::uint16_t>(15 - offset), offset, 60, 1));
  }
};

class RealTimeTest : public NetworkTest, public ::testing::WithParamInterface<bool> {
 protected:
  /// Ten modules: a producer feeding a chain of eight, each with a stereo
  /// output too, ending in a force-active root.
  void Build() {
    auto* producer = new (Vantor::Heap{}) Producer(*network, 0, nullptr);
    modules.emplace_back(producer);
    for (int id = 1; id < 10; ++id) {
      TestModule& module = *modules.emplace_back(new (Vantor::Heap{})
                                                     TestModule(*network, id, nullptr));
      Connect(*modules[id - 1], module);
      module.AddOutput<StereoStream>();
    }
    modules.back()->ForceActive(true);
    network->SetVariable(Core::kBufferSize, DSP::Integral32(128));
    network->EnableProfiling(GetParam());
  }
};

TEST_P(RealTimeTest, TenThousandBlocksOnTheAudioThreadNeitherAllocateNorLock) {
  Build();
  AudioThreadCounter counter(false);
  counter.Stop();
  std::thread audio([this, &counter] {
    AudioThreadCounter::CountThisThread();
    RunBlock();  // the first block may size what it needs
    counter.Start();
    for (unsigned int block = 0; block < 10000; ++block) RunBlock();
    counter.Stop();
  });
  audio.join();
  for (auto& module : modules) EXPECT_EQ(module->GetCalls(), 10001u);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Profiling, RealTimeTest, ::testing::Bool());

}  // namespace
}  // namespace Nodal::Testing

/*
 * Fills the recorder's frame ring through AddFrame and reads the slots back while nothing takes
 * frames out. SetUp starts a recording on the fixture's window and waits until the ring has been
 * filled and emptied once, so the frames a test adds begin at position kSlots. The tests then
 * change the fixture's platform and window between calls and compare slots, buffer sizes, log
 * lines and heap calls with what they set.
 */
#include "framework/testing/AudioThreadCounter.h"
#include "shell/recorder/tests/RecorderFixture.h"

#include <regex>

namespace ORV::Testing {
namespace {

using Stage = ScreenRecorderImpl::Stage;

/// A recorder whose ring the allocation task has sized, with no recording
/// task yet to take frames: the consumer is stalled.
class AddFrameTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    mRecorder = MakeRecorder();
    mRecorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    ASSERT_EQ(mRecorder->GetStage(), Stage::kAllocating);
    // The allocation task's last act is to empty the ring it filled.
    while (mRecorder->GetQueue().GetReadCount() != FrameQueue::kSlots) Vantor::System::SuspendThread(1);
  }
  void TearDown() override {
    mRecorder = nullptr;
    RecorderTest::TearDown();
  }
  // Positions count on past kSlots, since the allocation has already used the first kSlots of
  // them; index 0 is the first frame a test adds.
  const QueuedFrame& Published(unsigned int index) const {
    return mRecorder->GetQueue().GetSlot(FrameQueue::kSlots + index);
  }

  Vantor::Reference<ScreenRecorderImpl> mRecorder;
};

TEST_F(AddFrameTest, AllocationSizesEverySlotToOneCapture) {
  EXPECT_EQ(mRecorder->GetStagingFrame().pixels.GetSize(), 320u * 240u * 3u);
  for (unsigned int slot = 0; slot < FrameQueue::kSlots; ++slot)
    ASSERT_EQ(mRecorder->GetQueue().GetSlot(slot).pixels.GetCapacity(), 320u * 240u * 3u) << slot;
  EXPECT_GE(mRecorder->GetFrameList().GetCapacity(), 8192u);
}

TEST_F(AddFrameTest, AStalledConsumerTakes256FramesAndThe257thLogsAnOverflow) {
  for (unsigned int frame = 0; frame < FrameQueue::kSlots; ++frame) mRecorder->AddFrame(0);
  EXPECT_TRUE(Logged().empty());
  // Read when the ring is full, so an equal count afterwards shows that the refused frame was not
  // even exported.
  const unsigned int exports = mPlatform->exports;
  mRecorder->AddFrame(0);
  EXPECT_EQ(Logged(), std::vector<std::string>{"ScreenCapture buffer overflow"});
  EXPECT_EQ(mPlatform->exports, exports) << "the frame is dropped";
  EXPECT_EQ(mRecorder->GetQueue().GetUnread(), FrameQueue::kSlots);
}

TEST_F(AddFrameTest, EachFrameCarriesItsTimeMouseAndOwnSize) {
  mWindow->OnMouseMove(40000, -3);
  mPlatform->cursor = Vantor::System::kMouseCursorZoom;
  mRecorder->AddFrame(0);
  mPlatform->width = 400;
  mPlatform->height = 300;
  mPlatform->shade = 0x77;
  mRecorder->AddFrame(0);
  const QueuedFrame& first = Published(0);
  const QueuedFrame& second = Published(1);
  EXPECT_EQ(second.pixels.GetCapacity(), 400u * 300u * 3u) << "the staging buffer grew exactly to the larger capture";
  // The position is kept in 16 signed bits: 40000 - 65536 = -25536, while -3 fits and stays.
  EXPECT_EQ(first.mouse, (MouseState{12, -25536, -3}));
  EXPECT_EQ(first.info.width, 320);
  EXPECT_EQ(first.pixels.GetSize(), 320u * 240u * 3u);
  EXPECT_EQ(second.info.width, 400);
  EXPECT_EQ(second.info.height, 300);
  EXPECT_EQ(second.pixels.GetSize(), 400u * 300u * 3u);
  EXPECT_EQ(second.pixels[0], 0x77);
  EXPECT_LE(first.time, second.time);
  const std::vector<std::string> timing = Logged("GLX");
  ASSERT_EQ(timing.size(), 2u);
  for (const std::string& line : timing)
    EXPECT_TRUE(std::regex_match(line, std::regex("AddFrame [0-9]+\\.[0-9]{3}"))) << line;
}

TEST_F(AddFrameTest, AfterTheFirstCapturesAFrameMakesNoHeapCall) {
  // These two calls come before the counter exists, so what the first captures allocate is not
  // counted.
  mRecorder->AddFrame(0);
  mRecorder->AddFrame(0);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 50; ++frame) mRecorder->AddFrame(0);
  // Stopped before the expectations, whose own work must not count.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace ORV::Testing

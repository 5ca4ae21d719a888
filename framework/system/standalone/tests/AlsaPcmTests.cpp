/*
 * Exercises an ALSA device from three distances. The channel-count rule is called as a plain
 * function, then device objects are queried without a host, and last a host built by the fixture
 * plays blocks to a client. The tests that need a device which opens use ALSA's "null" PCM, which
 * takes no sound card, and skip themselves when ALSA does not list it.
 */
#include "framework/system/standalone/linux/AlsaPcm.h"

#include "framework/system/standalone/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::System::Linux {
namespace {

bool ListsNull() {
  for (const CString& name : AlsaPcm::ListDevices())
    if (name == CStringView("null")) return true;
  return false;
}

// The arguments are the smallest and largest channel count a device reports. A maximum beyond
// kMaxHardwareChannels marks a converter, which gets stereo raised to its minimum: (1, 1073741823)
// gives 2 and (4, 1073741823) gives 4.
TEST(AlsaPcm, ChannelCountIsTheDevicesLimitOrStereoForAConverter) {
  EXPECT_EQ(AlsaPcm::ChooseChannelCount(1, 2), 2u);
  EXPECT_EQ(AlsaPcm::ChooseChannelCount(2, 8), 8u);
  EXPECT_EQ(AlsaPcm::ChooseChannelCount(1, AlsaPcm::kMaxHardwareChannels), AlsaPcm::kMaxHardwareChannels);
  EXPECT_EQ(AlsaPcm::ChooseChannelCount(1, 1073741823), 2u);
  EXPECT_EQ(AlsaPcm::ChooseChannelCount(4, 1073741823), 4u);
}

TEST(AlsaPcm, ADeviceThatDoesNotExistCannotOpenAndNeverStarts) {
  Reference<AlsaPcm, false> device(new (Vantor::Heap{}) AlsaPcm(CStringView("hw:CARD=NoSuchCard,DEV=9")));
  EXPECT_FALSE(device->CanOpen());
  EXPECT_TRUE(device->GetStreamConfiguration(true).Empty());
  EXPECT_FALSE(device->SetBufferFrameSize(512));
  EXPECT_FALSE(device->IsRunning());
}

TEST(AlsaPcm, TheNullDeviceOffersStereoEachWayEveryStandardRateAndAnyPeriod) {
  if (!ListsNull()) GTEST_SKIP() << "ALSA lists no null device";
  Reference<AlsaPcm, false> device(new (Vantor::Heap{}) AlsaPcm(CStringView("null")));
  ASSERT_TRUE(device->CanOpen());
  EXPECT_EQ(device->GetStreamConfiguration(false).GetSize(), 1u);
  EXPECT_EQ(device->GetStreamConfiguration(true)[0], 2u);
  EXPECT_EQ(device->GetSampleRateRanges().GetSize(), 5u);
  EXPECT_TRUE(device->SetSampleRate(96000));
  EXPECT_FALSE(device->SetSampleRate(50000));
  EXPECT_TRUE(device->SetBufferFrameSize(64));
}

using AlsaPcmHost = HostTest;

TEST_F(AlsaPcmHost, TheNullDeviceRunsBlocksThroughTheRealAlsaPath) {
  if (!ListsNull()) GTEST_SKIP() << "ALSA lists no null device";
  ALSA& host = Build();
  Client& client = Attach();
  client.onInit = [&] {
    host.SetAudioDevice(L"null");
    host.SetBufferSize(256);
    host.EnableAudioChannel(false, 0, true);
    host.EnableAudioChannel(true, 0, true);
    host.EnableAudioChannel(true, 1, true);
  };
  Start();
  EXPECT_TRUE(host.GetAudioDevice() == WStringView(L"null"));
  EXPECT_TRUE(host.GetActiveDevice().IsA<AlsaPcm>()) << "no stand-in: the ALSA device itself runs";
  EXPECT_EQ(host.GetAudioChannels(false).GetSize(), 2u);
  EXPECT_EQ(host.GetAudioChannels(true).GetSize(), 2u);
  ASSERT_TRUE(WaitForBlocks(50));
  host.SetBufferSize(64);
  // WaitForBlocks takes a running total, so the count read after the size change is the base for
  // 50 more blocks.
  const unsigned int blocks = client.blocks.load();
  ASSERT_TRUE(WaitForBlocks(blocks + 50));
  // The host stops before the results are read, so no block can change lastInputs under the
  // checks.
  host.OnStop();
  EXPECT_EQ(client.inputCount, 1u);
  EXPECT_EQ(client.bufferSize, 64u);
  EXPECT_EQ(client.lastFrames.load(), 64u);
  EXPECT_EQ(client.lastInputs[0][0], 0.0f) << "null capture reads silence";
  EXPECT_EQ(client.layoutErrors.load(), 0u);
}

}  // namespace
}  // namespace Vantor::System::Linux

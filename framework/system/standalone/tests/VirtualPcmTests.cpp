/*
 * Checks the virtual device by what it leaves behind: the capture tests run a host that writes its
 * output to a WAV file, then read that file back through Wave. The client's Signal depends on
 * block, frame and channel, so comparing samples with it shows up lost, repeated or swapped audio.
 * The file is read after OnStop or Pause, when the client's block count has settled. The last test
 * sets sizes and rates on a VirtualPcm without a host.
 */
#include "framework/system/standalone/linux/VirtualPcm.h"

#include "framework/core/UTF8.h"
#include "framework/system/standalone/tests/HostFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::System::Linux {
namespace {

/// A WAV file as the virtual device writes it.
struct Wave {
  std::vector<unsigned char> bytes;

  // The header readers expect at least 44 bytes. memcpy copes with any alignment and takes the
  // file's little-endian order as the processor's own.
  std::uint32_t U32(unsigned int at) const {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  }
  unsigned int U16(unsigned int at) const { return bytes[at] | bytes[at + 1] << 8; }
  std::string Tag(unsigned int at) const { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }
  unsigned int Channels() const { return U16(22); }
  // The data length at offset 40 is in bytes, at 4 per sample: 512 bytes in 2 channels are 64
  // frames.
  unsigned int Frames() const { return U32(40) / (4 * Channels()); }
  float Sample(unsigned int frame, unsigned int channel) const {
    float value;
    // Samples are interleaved after the 44-byte header: frame 3, channel 1 of 2 is sample 7, at
    // byte 72.
    std::memcpy(&value, bytes.data() + 44 + 4 * (frame * Channels() + channel), 4);
    return value;
  }
};

// A file that cannot be opened yields empty bytes, so check the size before reading header fields.
Wave ReadWave(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Wave{std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {})};
}

class VirtualDeviceCapture : public HostTest {
 protected:
  void TearDown() override {
    // The host goes first, so the device is finished with the file before it is removed.
    HostTest::TearDown();
    unlink(mPath.c_str());
  }

  ALSA& BuildCapturing(unsigned int outputs) {
    ALSA::Options options;
    options.virtualOutputs = outputs;
    DecodeUTF8(CStringView(mPath.c_str()), options.capturePath);
    return Build(std::move(options));
  }

  // The process ID keeps test processes that run at the same time off each other's file.
  std::string mPath = ::testing::TempDir() + "virtual-capture-" + std::to_string(getpid()) + ".wav";
};

TEST_F(VirtualDeviceCapture, TheFileHoldsExactlyWhatTheClientProduced) {
  ALSA& host = BuildCapturing(2);
  Client& client = Attach();
  client.onInit = [&] {
    host.SetAudioDevice(ALSA::kVirtualDeviceName);
    host.SetSampleRate(48000);
    host.SetBufferSize(64);
    host.EnableAudioChannel(true, 0, true);
    host.EnableAudioChannel(true, 1, true);
  };
  Start();
  ASSERT_TRUE(WaitForBlocks(20));
  host.OnStop();

  const Wave wave = ReadWave(mPath);
  ASSERT_GE(wave.bytes.size(), 44u);
  EXPECT_EQ(wave.Tag(0), "RIFF");
  // The RIFF length leaves out its own 8 bytes, the tag and the length field.
  EXPECT_EQ(wave.U32(4), wave.bytes.size() - 8);
  EXPECT_EQ(wave.Tag(8), "WAVE");
  EXPECT_EQ(wave.Tag(12), "fmt ");
  EXPECT_EQ(wave.U16(20), 3u) << "IEEE float";
  EXPECT_EQ(wave.Channels(), 2u);
  EXPECT_EQ(wave.U32(24), 48000u);
  // Bytes per second: 2 channels of 4 bytes make 8 bytes a frame.
  EXPECT_EQ(wave.U32(28), 48000u * 8);
  EXPECT_EQ(wave.U16(32), 8u);
  EXPECT_EQ(wave.U16(34), 32u);
  EXPECT_EQ(wave.Tag(36), "data");
  EXPECT_EQ(wave.bytes.size(), 44 + wave.U32(40));

  const unsigned int blocks = client.blocks.load();
  ASSERT_EQ(wave.Frames(), blocks * 64) << "every block the client processed, and nothing else";
  // Frame 130 is frame 2 of block 2, so channel 0 holds 20002 and channel 1 holds 20002.25. Exact
  // comparison works because the client wrote values from the same function.
  for (unsigned int frame = 0; frame < wave.Frames(); ++frame)
    for (unsigned int channel = 0; channel < 2; ++channel)
      ASSERT_EQ(wave.Sample(frame, channel), Client::Signal(frame / 64, frame % 64, channel))
          << "frame " << frame << ", channel " << channel;
}

TEST_F(VirtualDeviceCapture, DisabledOutputsPlaySilence) {
  ALSA& host = BuildCapturing(4);
  Client& client = Attach();
  client.onInit = [&] {
    host.SetAudioDevice(ALSA::kVirtualDeviceName);
    host.SetBufferSize(64);
    host.EnableAudioChannel(true, 2, true);
  };
  Start();
  ASSERT_TRUE(WaitForBlocks(3));
  host.OnStop();
  const Wave wave = ReadWave(mPath);
  ASSERT_EQ(wave.Channels(), 4u);
  ASSERT_GT(wave.Frames(), 0u);
  for (unsigned int frame = 0; frame < wave.Frames(); ++frame) {
    ASSERT_EQ(wave.Sample(frame, 0), 0.0f);
    ASSERT_EQ(wave.Sample(frame, 1), 0.0f);
    // The client has one output, its channel 0, which the host routes to device channel 2; hence
    // Signal is asked for channel 0.
    ASSERT_EQ(wave.Sample(frame, 2), Client::Signal(frame / 64, frame % 64, 0));
    ASSERT_EQ(wave.Sample(frame, 3), 0.0f);
  }
}

TEST_F(VirtualDeviceCapture, RunsOfTheSameFormatAppendAndAnotherFormatStartsAgain) {
  ALSA& host = BuildCapturing(2);
  Client& client = StartVirtual({0});
  ASSERT_TRUE(WaitForBlocks(2));
  host.Pause();
  const unsigned int firstRun = client.blocks.load();
  host.Resume();
  ASSERT_TRUE(WaitForBlocks(firstRun + 2));
  host.Pause();
  // The test sets no buffer size and counts on blocks of 512 frames. The block count runs on over
  // the pause, so it covers both runs.
  EXPECT_EQ(ReadWave(mPath).Frames(), client.blocks.load() * 512) << "one file over both runs";

  host.SetSampleRate(96000);
  const unsigned int before = client.blocks.load();
  host.Resume();
  ASSERT_TRUE(WaitForBlocks(before + 2));
  host.OnStop();
  const Wave wave = ReadWave(mPath);
  EXPECT_EQ(wave.U32(24), 96000u);
  // The new rate starts the file again, so just the blocks since the change are in it.
  EXPECT_EQ(wave.Frames(), (client.blocks.load() - before) * 512);
}

TEST(VirtualPcm, RefusesSizesAndRatesOutsideItsRangeAndKeepsItsOwn) {
  Reference<VirtualPcm, false> device(new (Vantor::Heap{}) VirtualPcm(VirtualPcm::Settings()));
  EXPECT_FALSE(device->SetBufferFrameSize(VirtualPcm::kMaxFrames + 1));
  // Still 0, as no size has been accepted yet; a refused value leaves the old one in place.
  EXPECT_EQ(device->GetBufferFrameSize(), 0u);
  EXPECT_TRUE(device->SetBufferFrameSize(256));
  EXPECT_FALSE(device->SetBufferFrameSize(1));
  EXPECT_EQ(device->GetBufferFrameSize(), 256u);
  EXPECT_FALSE(device->SetSampleRate(0));
  EXPECT_TRUE(device->SetSampleRate(48000));
  // Being positive is not enough for a rate: 50000 is refused and 48000 stays.
  EXPECT_FALSE(device->SetSampleRate(50000));
  EXPECT_EQ(device->GetSampleRate(), 48000.0);
}

}  // namespace
}  // namespace Vantor::System::Linux

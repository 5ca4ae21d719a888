#include "services/nimbus/SampleInfo.h"

#include "audio/dsp/Library.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "services/nimbus/Sample.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa::Nimbus {
namespace {

using namespace DSP::Testing;

class SampleInfoTest : public SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    // As the plug-in instance does: every pooled sample is the client's.
    mLibrary = DSP::AquireLibrary(LibraryEnvironment::GetPool(), &Detail::CreateSample);
  }
  void TearDown() override {
    DSP::AquireLibrary(LibraryEnvironment::GetPool(), &DSP::Sample::Create);
    SampleTest::TearDown();
  }

  /// A mono 16-bit WAV of frames frames with the extra chunks given.
  void MakeWave(const std::string& name, unsigned int frames, const std::vector<TestChunk>& extra = {}) {
    std::vector<TestChunk> chunks = {{"fmt ", WaveFormat(1, 1, 44100, 16)}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"data", std::string(2 * frames, '\0')});
    WriteNative(Native(name), ChunkFile(false, "WAVE", chunks));
  }

  Vantor::Reference<Vantor::Object> mLibrary;
};

TEST_F(SampleInfoTest, PooledSamplesAreTheClientsOwn) {
  MakeWave("plain.wav", 10);
  EXPECT_TRUE(Retrieve("plain.wav")->IsA<Sample>());
  EXPECT_STREQ(Retrieve("plain.wav")->GetClass().GetName(), "Nimbus::Sample");
}

TEST_F(SampleInfoTest, TheTempoComesFromTheBeatsOfTheFile) {
  const std::string acid = Little32(0) + Little16(60) + Little16(0x7FFF) + Little32(0) + Little32(8) + Little16(4) +
                           Little16(4) + Little32(0);
  MakeWave("acid.wav", 352800, {{"acid", acid}});
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(*Retrieve("acid.wav"));
  EXPECT_EQ(info->tempo, 60.0f);
  EXPECT_EQ(info->loopEnd, 0u) << "no loop";
}

TEST_F(SampleInfoTest, WithoutBeatsTheTempoComesFromTheEstimatedBeats) {
  // 150000 frames at 44100 Hz, 3401 ms: an estimated 4 beats.
  MakeWave("estimate.wav", 150000);
  EXPECT_EQ(GetSampleInfo(*Retrieve("estimate.wav"))->tempo, static_cast<float>(4 * 60000.0 * 44100 / 150000e3));
}

TEST_F(SampleInfoTest, TheLoopComesFromTheLoopOfTheFile) {
  std::string sampler(44, '\0');
  sampler += Little32(100) + Little32(199) + std::string(8, '\0');
  MakeWave("loop.wav", 1000, {{"smpl", sampler}});
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(*Retrieve("loop.wav"));
  EXPECT_EQ(info->loopStart, 100u);
  EXPECT_EQ(info->loopEnd, 199u);
}

TEST_F(SampleInfoTest, TheInformationIsBuiltOnceAndKeptOnTheSample) {
  MakeWave("once.wav", 100);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("once.wav");
  const Vantor::Reference<SampleInfo> first = GetSampleInfo(*sample);
  first->tempo = 99.0f;
  EXPECT_EQ(GetSampleInfo(*sample).Get(), first.Get());
  EXPECT_EQ(GetSampleInfo(*sample)->tempo, 99.0f);
}

TEST_F(SampleInfoTest, APlainSampleGetsAnEmptyOneAttached) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 100);
  DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, 8.0);
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(sample);
  EXPECT_EQ(info->tempo, 0.0f);
  EXPECT_EQ(info->loopStart, 0u);
  EXPECT_EQ(info->loopEnd, 0u);
  EXPECT_EQ(GetSampleInfo(sample).Get(), info.Get());
}

}  // namespace
}  // namespace Plexa::Nimbus

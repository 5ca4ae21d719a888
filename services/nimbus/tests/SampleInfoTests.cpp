/*
 * Checks where GetSampleInfo takes a sample's tempo and loop from, and what SetSampleInfo writes
 * back. The folder entry comes first, then the beats and loop in the sound file, then an estimate
 * of the beats. The fixture writes WAV files and entries into a test folder and has the pool
 * create the client's own kind of sample. Files and entries must exist before the first query,
 * because its result stays on the sample until SetSampleInfo succeeds.
 */
#include "services/nimbus/SampleInfo.h"

#include "audio/dsp/Library.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "services/nimbus/LocalMetaData.h"
#include "services/nimbus/MetaDataFile.h"
#include "services/nimbus/RecordKeys.h"
#include "services/nimbus/Sample.h"
#include "services/quarry/MetaData.h"

#include <gtest/gtest.h>

#include <cmath>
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
    // Hands the pool's library the plain factory again before the base class tears down, so the
    // client's factory does not outlast this test.
    DSP::AquireLibrary(LibraryEnvironment::GetPool(), &DSP::Sample::Create);
    SampleTest::TearDown();
  }

  /// A mono 16-bit WAV of frames frames with the extra chunks given.
  void MakeWave(const std::string& name, unsigned int frames, const std::vector<TestChunk>& extra = {}) {
    std::vector<TestChunk> chunks = {{"fmt ", WaveFormat(1, 1, 44100, 16)}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    // Mono 16-bit frames take two bytes each, so 10 frames become 20 zero bytes of silence.
    chunks.push_back({"data", std::string(2 * frames, '\0')});
    WriteNative(Native(name), ChunkFile(false, "WAVE", chunks));
  }

  /// Stores record as the folder entry of the file name.
  void StoreEntry(const std::string& name, Vantor::Data::Dynamic& record) {
    const Vantor::Array<unsigned char> bytes = Quarry::EncodeMetaData(record);
    // The key is derived from the path, so name must be the one given to MakeWave. A failed
    // assertion here ends this helper but not the test that called it.
    ASSERT_TRUE(WriteFolderEntry(Folder().GetView(), GetEntryKey(Path(name).GetView()), bytes.GetView()));
  }
  Vantor::Reference<Vantor::Data::Dynamic> Entry(const std::string& name) {
    return GetSampleMetaData(Path(name).GetView());
  }
  // Takes raw bytes of any length so that a test can store a malformed field. A proper one is
  // eight bytes, start then end: Little32(10) + Little32(20) reads back as a loop from 10 to 20.
  static void SetLoop(Vantor::Data::Dynamic& record, const std::string& bytes) {
    Quarry::SetField(record, Quarry::DataType::kBinary, kLoopField,
                     {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size())},
                     false);
  }
  /// A WAV of 8 beats in 8 seconds (60 beats per minute) looping frames 100 to 199.
  void MakeTaggedWave(const std::string& name) {
    // Little32(8) is the beat count. 352800 frames at 44100 Hz last 8 seconds, so the tempo comes
    // to 8 * 60 / 8 = 60.
    const std::string acid = Little32(0) + Little16(60) + Little16(0x7FFF) + Little32(0) + Little32(8) +
                             Little16(4) + Little16(4) + Little32(0);
    // The 44 zero bytes cover the 36-byte header of the chunk and the first two numbers of its
    // loop; the loop's start and end follow, then its last two numbers, 60 bytes in all.
    std::string sampler(44, '\0');
    sampler += Little32(100) + Little32(199) + std::string(8, '\0');
    MakeWave(name, 352800, {{"acid", acid}, {"smpl", sampler}});
  }

  Vantor::Reference<Vantor::Object> mLibrary;
};

TEST_F(SampleInfoTest, PooledSamplesAreTheClientsOwn) {
  MakeWave("plain.wav", 10);
  // Unqualified, Sample is the class of this namespace; the base class is written DSP::Sample
  // throughout.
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
  // Comes to 70.56 beats per minute. The comparison is exact, so the sum is done in double and
  // rounded to float once, at the end.
  EXPECT_EQ(GetSampleInfo(*Retrieve("estimate.wav"))->tempo, static_cast<float>(4 * 60000.0 * 44100 / 150000e3));
}

TEST_F(SampleInfoTest, TheLoopComesFromTheLoopOfTheFile) {
  std::string sampler(44, '\0');
  sampler += Little32(100) + Little32(199) + std::string(8, '\0');
  MakeWave("loop.wav", 1000, {{"smpl", sampler}});
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(*Retrieve("loop.wav"));
  EXPECT_EQ(info->loopStart, 100u);
  // The end is passed on just as the file stores it, with no 1 added.
  EXPECT_EQ(info->loopEnd, 199u);
}

TEST_F(SampleInfoTest, TheInformationIsBuiltOnceAndKeptOnTheSample) {
  MakeWave("once.wav", 100);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("once.wav");
  const Vantor::Reference<SampleInfo> first = GetSampleInfo(*sample);
  // No chunk of the file holds 99, so reading it back proves that the second query built nothing
  // new. It also shows that callers share one object: a change through one reference is seen by
  // the others.
  first->tempo = 99.0f;
  EXPECT_EQ(GetSampleInfo(*sample).Get(), first.Get());
  EXPECT_EQ(GetSampleInfo(*sample)->tempo, 99.0f);
}

TEST_F(SampleInfoTest, APlainSampleGetsAnEmptyOneAttached) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 100);
  // 8 beats over 100 frames would give a huge tempo, so the 0 expected below shows that beats are
  // not consulted for a sample that is not the client's.
  DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, 8.0);
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(sample);
  EXPECT_EQ(info->tempo, 0.0f);
  EXPECT_EQ(info->loopStart, 0u);
  EXPECT_EQ(info->loopEnd, 0u);
  EXPECT_EQ(GetSampleInfo(sample).Get(), info.Get());
}

TEST_F(SampleInfoTest, TheFolderEntryComesBeforeTheBeatsAndLoopOfTheFile) {
  MakeTaggedWave("tagged.wav");
  Vantor::Data::Dynamic record;
  // The entry's 97.5 and 10 to 20 differ from the file's 60 and 100 to 199, so each expectation
  // tells which source was used.
  Quarry::SetMetaData(record, Quarry::DataType::kFloat32, kTempoField, 97.5f, false);
  SetLoop(record, Little32(10) + Little32(20));
  StoreEntry("tagged.wav", record);
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(*Retrieve("tagged.wav"));
  EXPECT_EQ(info->tempo, 97.5f);
  EXPECT_EQ(info->loopStart, 10u);
  EXPECT_EQ(info->loopEnd, 20u);
}

TEST_F(SampleInfoTest, ALoopFieldOfAnotherSizeIsNoLoopField) {
  MakeTaggedWave("odd.wav");
  Vantor::Data::Dynamic record;
  // Four bytes instead of eight: the field is ignored as a whole, so not even its start of 10 is
  // used.
  SetLoop(record, Little32(10));
  StoreEntry("odd.wav", record);
  const Vantor::Reference<SampleInfo> info = GetSampleInfo(*Retrieve("odd.wav"));
  EXPECT_EQ(info->tempo, 60.0f) << "no tempo field: the beats";
  EXPECT_EQ(info->loopStart, 100u) << "the file's loop";
  EXPECT_EQ(info->loopEnd, 199u);
}

TEST_F(SampleInfoTest, StoredInformationIsWrittenAndTheNextQueryReadsIt) {
  MakeTaggedWave("stored.wav");
  const Vantor::Reference<DSP::Sample> sample = Retrieve("stored.wav");
  // Queried before the change so that the sample already keeps information, which SetSampleInfo
  // then has to drop.
  const Vantor::Reference<SampleInfo> before = GetSampleInfo(*sample);
  SampleInfo changed;
  changed.tempo = 140.0f;
  changed.loopStart = 5;
  changed.loopEnd = 50;
  ASSERT_TRUE(SetSampleInfo(*sample, changed));
  const Vantor::Reference<SampleInfo> after = GetSampleInfo(*sample);
  EXPECT_NE(after.Get(), before.Get()) << "the sample's information was dropped";
  EXPECT_EQ(after->tempo, 140.0f);
  EXPECT_EQ(after->loopStart, 5u);
  EXPECT_EQ(after->loopEnd, 50u);
  EXPECT_EQ(before->tempo, 60.0f) << "whoever holds the old one keeps it";
}

TEST_F(SampleInfoTest, NoTempoAndNoLoopRemoveBothFieldsAndKeepTheEntry) {
  MakeTaggedWave("cleared.wav");
  Vantor::Data::Dynamic record;
  Quarry::SetMetaData(record, Quarry::DataType::kFloat32, kTempoField, 97.5f, false);
  SetLoop(record, Little32(10) + Little32(20));
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kCategory, Vantor::CStringView("Drums", 5), false);
  StoreEntry("cleared.wav", record);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("cleared.wav");
  // Both 0 and NaN count as no tempo. The second round meets an entry whose fields are already
  // gone, so removing nothing must succeed too.
  for (const float tempo : {0.0f, std::nanf("")}) {
    SampleInfo none;
    none.tempo = tempo;
    // A start without an end is not a loop, so the loop field has to go as well.
    none.loopStart = 3;
    ASSERT_TRUE(SetSampleInfo(*sample, none));
    const Vantor::Reference<Vantor::Data::Dynamic> entry = Entry("cleared.wav");
    EXPECT_EQ(Quarry::FindField(*entry, kTempoField), nullptr) << tempo;
    EXPECT_EQ(Quarry::FindField(*entry, kLoopField), nullptr) << tempo;
    ASSERT_NE(Quarry::FindField(*entry, kCategory), nullptr) << "the other fields stay";
    EXPECT_EQ(entry->GetSize(), 1u);
  }
  EXPECT_EQ(GetSampleInfo(*sample)->tempo, 60.0f) << "the file's beats again";
  EXPECT_EQ(GetSampleInfo(*sample)->loopEnd, 199u);
}

TEST_F(SampleInfoTest, ASampleMadeInMemoryHasNoFolderToWriteTo) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 100);
  const Vantor::Reference<SampleInfo> known = GetSampleInfo(sample);
  known->tempo = 120.0f;
  SampleInfo info;
  info.tempo = 90.0f;
  // Nothing can be written, and the failure must leave the attached information alone: the next
  // query returns the same object, not one with tempo 90.
  EXPECT_FALSE(SetSampleInfo(sample, info));
  EXPECT_EQ(GetSampleInfo(sample).Get(), known.Get()) << "it keeps what it knows";
}

}  // namespace
}  // namespace Plexa::Nimbus

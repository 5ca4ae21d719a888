/*
 * Runs content preparation and publishing from end to end on presets saved on the spot. The first
 * fixture saves presets through MakePreset, and its Prepare runs the job while a PresetOpener
 * answers the open requests; tests then inspect the returned items, the encoder's log and the work
 * folder. The publishing fixtures hand such items, or ones made by hand, to Publish and look at
 * the calls or server writes that result. PreviewEngine::sTicks decides the preview's length and
 * is static, as is PresetOpener::seen, so SetUp resets both.
 */
#include "instrument/ui/ContentPreparation.h"

#include "audio/dsp/Library.h"
#include "audio/network/Library.h"
#include "framework/core/Conversions.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/ui/tests/AdminTesting.h"
#include "instrument/ui/tests/ContentPreparationTesting.h"
#include "instrument/ui/tests/ServerWritesTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Content preparation over the shell's temporary home: presets of a small
// sampler that plays nothing, opened by the product's answer table, and an
// encoder that is a script logging its arguments (or Debian's lame).

namespace Plexa::Nimbus {
namespace {

using Vantor::WString;
using Bytes = Vantor::Array<unsigned char>;

// Casts each wide unit to one char, so the result is faithful only for ASCII; paths and names
// compared through it must stay within that.
std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

using Testing::MakePreset;
using Testing::PresetOpener;
using Testing::PreviewEngine;
using Testing::ScriptedPanel;

// Holds the run flag and the progress value that the job takes by reference, along with helpers to
// make samples, run the job and read what the encoder was given. A test normally calls Sox,
// MakePreset, StubEncoder and Prepare in that order, since each needs the files of the one before.
class ContentPreparationTest : public Testing::AdminShell {
 protected:
  void SetUp() override {
    AdminShell::SetUp();
    Open();
    // Acquired on the open shell's pool, so it can only come after Open; TearDown drops it before
    // the shell goes away.
    library = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
    std::filesystem::create_directories(mHome + "/desktop");
    std::filesystem::create_directories(mHome + "/presets/a");
    std::filesystem::create_directories(mHome + "/presets/b");
    // Four bars of 4/4 at 384 ticks a quarter note: 4 × 4 × 384 = 6144. Tests that want another
    // length, or 0 for no sequence at all, set it after this point.
    PreviewEngine::sTicks = 6144;
    PresetOpener::seen.clear();
  }
  void TearDown() override {
    library = nullptr;
    AdminShell::TearDown();
  }

  // SetUp makes only the desktop folder, so finding this one afterwards shows that the job created
  // it. The trailing slash lets callers append a file name directly.
  std::string Work() const { return mHome + "/desktop/work/"; }

  /// A mono sine of frames made by sox at path (its type from the extension).
  static void Sox(const std::string& path, unsigned int frames = 4410) {
    // The "s" after the number makes sox count samples instead of seconds. The path stands in
    // single quotes for the shell, so it must not contain one itself.
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path + "' synth " + std::to_string(frames) +
                          "s sine 440 2>&1");
  }

  // Rewrites the one script at a fixed path, so the latest exit code holds for later runs, while
  // the log is only appended to. Calls() therefore returns the calls of all runs in a test
  // together, not just those of the last Prepare.
  std::string StubEncoder(int exitCode = 0) { return Testing::WriteStubEncoder(mHome + "/encoder.sh", Log(), exitCode); }
  std::string Log() const { return mHome + "/encoder.log"; }
  std::vector<std::vector<std::string>> Calls() const { return Testing::ReadEncoderCalls(Log()); }

  // Calls the job directly and returns once it is done, so progress and PresetOpener::seen can be
  // read without synchronisation. The result is a null reference when the job gave something other
  // than PublishData, which is why tests assert on Get() before they touch the items.
  Vantor::Reference<PublishData, false> Prepare(const std::string& encoder, const std::vector<std::string>& files,
                                                std::uint32_t product = 1001) {
    // The job takes its paths by move, so they are collected in a fresh array for each run.
    Vantor::Array<WString> paths;
    for (const std::string& file : files) paths.Append(Wide(file));
    // Must live across the call: its constructor clears seen and installs the answer table, and
    // its destructor puts the previous table back. Without it no ".tpv" file would open as a
    // PreviewEngine. It is not gated, so requests pass without waiting.
    const PresetOpener opener(&progress);
    const Vantor::Reference<Vantor::Object> result =
        PrepareContentBG(running, progress, product, Wide(encoder), std::move(paths));
    // A stopped job returns an object of another class, not a null reference, so the class is
    // tested before the cast.
    if (!result->IsA<PublishData>()) return Vantor::Reference<PublishData, false>();
    return Vantor::Reference<PublishData, false>(static_cast<PublishData*>(result.Get()));
  }

  /// What soxi says of the file with option (-c, -r, -s, -b, -e).
  static std::string Soxi(const std::string& option, const std::string& path) {
    // soxi warns of a float WAV's plain format chunk on its error stream.
    std::string out = ORV::Testing::RunTool("soxi " + option + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // Gives tools such as soxi a file to open and returns its full path. An earlier file of that
  // name is overwritten, and a folder inside name has to exist already, as the stream creates
  // none.
  std::string SaveBytes(const Bytes& bytes, const std::string& name) const {
    const std::string path = mHome + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    return path;
  }

  Vantor::Reference<Nodal::Library, false> library;
  // As constructed it lets the job run; a test clears it before Prepare to see the job stop.
  Vantor::System::Task::RunFlagStruct running;
  // Written by the job and read through a pointer by PresetOpener at each request, which is how
  // tests see values from the middle of a run.
  float progress = 0.0f;
};

TEST(ContentPreparationFrames, ThePatternsTicksAtTheTempoGiveTheFrameCount) {
  struct Case {
    std::uint32_t ticks;
    double tempo;
    unsigned int frames;
  };
  // The tempo is in beats per second and a quarter note has 384 ticks, so the count is ticks ×
  // 44100 ÷ 384 ÷ tempo, that is ticks × 114.84375 ÷ tempo, cut to a whole number. For 384 ticks
  // at 1.5 that is 44100 ÷ 1.5 = 29400. A tempo that is zero, negative or not a number gives 0
  // frames.
  const Case cases[] = {
      {384, 2.0, 22050},      // a quarter note at 120 beats per minute
      {1536, 2.0, 88200},     // one bar of 4/4
      {6144, 2.0, 352800},    // four bars: 689 blocks of 512 and one of 32
      {1, 2.0, 57},           // 57.42 truncated
      {384, 1.5, 29400},
      {0, 2.0, 0},
      {384, 0.0, 0},
      {384, -2.0, 0},
      {384, std::numeric_limits<double>::quiet_NaN(), 0},
      {0xFFFFFFFFu, 1e-3, 0x7FFFFFFFu},  // clamped to a frame count
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPreviewFrames(c.ticks, c.tempo), c.frames) << c.ticks << " ticks at " << c.tempo;
  // Checks the block arithmetic quoted in the table: 352800 ÷ 512 = 689.0625, and the fraction
  // 0.0625 × 512 is the last block of 32 frames. Each step is exact in binary, so plain equality
  // of doubles holds.
  EXPECT_EQ(6144u * 114.84375 / 2.0 / 512, 689.0625);
}

TEST(ContentPreparationVolume, TheVolumeIsTheNamesKeyLowestByteFirst) {
  // The key starts at 5381 and takes key × 33 + byte for each character. With no characters it
  // stays 5381 = 0x00001505, printed from the lowest byte up as 05 15 00 00.
  EXPECT_EQ(Narrow(Vantor::ToWString(GetVolumeText({}).GetView())), "05150000");
  // Traced: 5381 × 33 + 97 = 177670, then × 33 + 98 = 5863208, then × 33 + 99 = 193485963 =
  // 0x0B885C8B, which reads 8b5c880b from the lowest byte.
  EXPECT_EQ(Narrow(Vantor::ToWString(GetVolumeText(Vantor::CStringView("abc", 3)).GetView())), "8b5c880b");
  // Bytes count as signed: 0xE9 is -23, so "é" in Latin-1 hashes to 5381 × 33 − 23.
  const std::uint32_t key = 5381u * 33u - 23u;
  // Eight hex digits and the terminating null. The key is 177550 = 0x0002B58E, hence "8eb50200";
  // counting the byte as 233 instead of -23 would add 256 and give "8eb60200", so the second pair
  // of digits shows which signedness is in use.
  char expected[9];
  std::snprintf(expected, sizeof expected, "%02x%02x%02x%02x", key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF,
                key >> 24);
  EXPECT_EQ(Narrow(Vantor::ToWString(GetVolumeText(Vantor::CStringView("\xE9", 1)).GetView())), expected);
}

TEST_F(ContentPreparationTest, TheEncoderPathIsStoredAsLittleEndianSixteenBitUnits) {
  Vantor::File::PropertySet& settings = ORV::global->GetSettings();
  EXPECT_EQ(Narrow(ReadEncoderPath(settings)), "");
  StoreEncoderPath(settings, L"/usr/bin/lame");
  // Reads the raw setting past ReadEncoderPath, since a round trip through the two functions alone
  // would also succeed with another byte order or width.
  const ORV::Bytes* stored = ORV::FindSetting(settings, Vantor::Key32(0x7C87DB04u));
  ASSERT_NE(stored, nullptr);
  // Thirteen characters at two bytes each, with no terminator stored.
  ASSERT_EQ(stored->GetValue().GetSize(), 26u);
  EXPECT_EQ(stored->GetValue()[0], '/');
  EXPECT_EQ(stored->GetValue()[1], 0);
  EXPECT_EQ(Narrow(ReadEncoderPath(settings)), "/usr/bin/lame");
  // A character beyond 16 bits keeps its low 16.
  StoreEncoderPath(settings, L"\U0001F3B5");
  // U+1F3B5 is one wide unit here; its low 16 bits, 0xF3B5, are stored and no surrogate pair is
  // made, so such a path does not survive the round trip.
  EXPECT_EQ(static_cast<unsigned int>(ReadEncoderPath(settings)[0]), 0xF3B5u);
}

TEST_F(ContentPreparationTest, TheEncoderIsAskedForWhenMissingOrWithShiftAndTheAnswerIsStored) {
  Vantor::File::PropertySet& settings = ORV::global->GetSettings();
  // A real file is needed, because a stored path counts only while something exists there, as the
  // last case of this test shows.
  const std::string encoder = StubEncoder();
  ScriptedPanel panel;
  panel.answer = Wide(encoder);
  // Nothing stored: asked, with no extension filter.
  EXPECT_EQ(Narrow(LocateEncoder(settings, 0, panel)), encoder);
  // The panel appends a title per question, so the growing size of titles tells in the checks
  // below whether the user was asked again.
  EXPECT_EQ(panel.titles, std::vector<std::wstring>{L"Where is LAME?"});
  // One entry that is empty: the panel was asked once, and joining an empty filter list gives the
  // empty string.
  EXPECT_EQ(panel.types, std::vector<std::wstring>{L""});
  EXPECT_EQ(Narrow(ReadEncoderPath(settings)), encoder);
  // Stored and there: not asked again.
  EXPECT_EQ(Narrow(LocateEncoder(settings, 0, panel)), encoder);
  EXPECT_EQ(panel.titles.size(), 1u);
  // Shift asks even so; a cancel is stored as the empty path.
  panel.answer = WString();
  EXPECT_EQ(Narrow(LocateEncoder(settings, Vantor::System::kModifierShift, panel)), "");
  EXPECT_EQ(panel.titles.size(), 2u);
  // The cancel replaces the working path stored before, so the next call without Shift has no
  // encoder to fall back on.
  EXPECT_EQ(Narrow(ReadEncoderPath(settings)), "");
  // A stored path where nothing is asks again.
  StoreEncoderPath(settings, Wide(mHome + "/gone"));
  panel.answer = Wide(encoder);
  EXPECT_EQ(Narrow(LocateEncoder(settings, 0, panel)), encoder);
  EXPECT_EQ(panel.titles.size(), 3u);
}

TEST_F(ContentPreparationTest, APresetBecomesAnItemWithItsPreviewEncodedAndTheWorkFolderCleaned) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  const std::string encoder = StubEncoder();
  const Vantor::Reference<PublishData, false> data = Prepare(encoder, {mHome + "/presets/Groove.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  EXPECT_EQ(data->productID, 1001u);
  ASSERT_EQ(data->items.GetSize(), 1u);
  const PublishData::Item& item = data->items[0];
  EXPECT_EQ(std::string(item.name.begin(), item.name.end()), "Groove");
  EXPECT_EQ(std::string(item.fileType.begin(), item.fileType.end()), "tpv");
  EXPECT_FALSE(item.content.Empty());

  // The encoder's arguments, the paths' quotes gone: the preview, then the sample.
  const std::vector<std::vector<std::string>> calls = Calls();
  // One call for the preview and one for the only sample the preset uses; the log keeps them in
  // the order they were made.
  ASSERT_EQ(calls.size(), 2u);
  // "-b 128" arrives as a single argument with a space in it, and so does "-q 0". The stub relies
  // on this count: it copies its third argument to its fourth, so splitting the options would make
  // it copy the wrong files.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"-b 128", "-q 0", Work() + "preview.wav", Work() + "preview.mp3"}));
  EXPECT_EQ(calls[1][0], "-b 128");
  EXPECT_EQ(calls[1][1], "-q 0");

  // The stub copies, so the preview holds the rendered WAV: four bars at 120
  // beats per minute.
  const std::string preview = SaveBytes(item.preview, "preview-copy.wav");
  EXPECT_EQ(Soxi("-c", preview), "2");
  EXPECT_EQ(Soxi("-r", preview), "44100");
  // 6144 ticks × 114.84375 ÷ 2 = 352800 frames, the default sequence at 2 beats per second.
  EXPECT_EQ(Soxi("-s", preview), "352800");
  EXPECT_EQ(Soxi("-b", preview), "32");
  EXPECT_EQ(Soxi("-e", preview), "Floating Point PCM");

  // Every intermediate file is gone; the folder stays.
  ASSERT_TRUE(std::filesystem::is_directory(Work()));
  EXPECT_TRUE(std::filesystem::is_empty(Work()));
  // Each file advances the progress by 1 ÷ (files + 1), so a finished job of one file stands at a
  // half and never reaches 1 by itself.
  EXPECT_FLOAT_EQ(progress, 0.5f);
}

TEST_F(ContentPreparationTest, ThePreviewLastsAsLongAsTheSequenceNotTheBarsItIsImportedInto) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  const std::string encoder = StubEncoder();
  const struct {
    std::uint32_t ticks;
    const char* frames;
  } cases[] = {
      {384, "22050"},    // a quarter note used to render a whole bar, 88200 frames
      {100, "5742"},     // trunc(100 × 114.84375 ÷ 2)
      {6144, "352800"},  // four whole bars
  };
  for (const auto& each : cases) {
    // Changed after the preset was saved, and the preview still follows it: the sequence is asked
    // of the engine when the job opens the file, not read from the file. One preset and one stub
    // therefore serve all the cases.
    PreviewEngine::sTicks = each.ticks;
    const Vantor::Reference<PublishData, false> data = Prepare(encoder, {mHome + "/presets/Groove.tpv"});
    ASSERT_NE(data.Get(), nullptr);
    ASSERT_EQ(data->items.GetSize(), 1u);
    EXPECT_EQ(Soxi("-s", SaveBytes(data->items[0].preview, "preview-copy.wav")), each.frames) << each.ticks;
  }
}

TEST_F(ContentPreparationTest, SamplesOfOneNameInTwoFormatsKeepTwoEncodedFiles) {
  // Two of the three share both stem and extension from different folders, and the third shares
  // only the stem, so neither the file name nor the stem alone can tell them apart.
  Sox(mHome + "/presets/a/kick.wav", 4410);
  Sox(mHome + "/presets/b/kick.aif", 2205);
  Sox(mHome + "/presets/b/kick.wav", 1000);
  MakePreset(mHome + "/presets/Kit.tpv",
             {mHome + "/presets/a/kick.wav", mHome + "/presets/b/kick.aif", mHome + "/presets/b/kick.wav"});
  // With 0 ticks the engine leaves the sequence it was asked for untouched, that is empty.
  PreviewEngine::sTicks = 0;
  const std::string encoder = StubEncoder();
  const Vantor::Reference<PublishData, false> data = Prepare(encoder, {mHome + "/presets/Kit.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  ASSERT_EQ(data->items.GetSize(), 1u);
  // No sequence: no preview, so every call is a sample's.
  EXPECT_TRUE(data->items[0].preview.Empty());
  const std::vector<std::vector<std::string>> calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  // Maps output to input. Two calls writing the same output would fall on one key and leave fewer
  // than three entries, which the size check below catches.
  std::map<std::string, std::string> outputs;
  for (const auto& call : calls) {
    ASSERT_EQ(call.size(), 4u);
    outputs[call[3]] = call[2];
  }
  // Each used to be converted to "kick.mp3", each encoding replacing the last.
  EXPECT_EQ(outputs.size(), 3u);
  for (const auto& [output, input] : outputs) {
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // output lies in the work folder.
    EXPECT_EQ(output.rfind(Work(), 0), 0u) << output;
    EXPECT_EQ(std::filesystem::path(output).extension(), ".mp3");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Work()));
}

TEST_F(ContentPreparationTest, OnlyPresetsMakeItemsAndEachFileAdvancesTheProgress) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/One.tpv", {mHome + "/presets/a/kick.wav"});
  // The upper-case extension still opens, as the answer table compares in lower case, while the
  // item keeps the spelling of the file name.
  MakePreset(mHome + "/presets/Two.TPV", {mHome + "/presets/a/kick.wav"});
  const std::string encoder = StubEncoder();
  const Vantor::Reference<PublishData, false> data =
      Prepare(encoder, {mHome + "/presets/One.tpv", mHome + "/presets/a/kick.wav", mHome + "/presets/Two.TPV"});
  ASSERT_NE(data.Get(), nullptr);
  // The WAV in the middle is asked for like a preset, gets an empty answer and makes no item, yet
  // it still counts in the progress below.
  ASSERT_EQ(data->items.GetSize(), 2u);
  EXPECT_EQ(std::string(data->items[0].name.begin(), data->items[0].name.end()), "One");
  EXPECT_EQ(std::string(data->items[1].name.begin(), data->items[1].name.end()), "Two");
  EXPECT_EQ(std::string(data->items[1].fileType.begin(), data->items[1].fileType.end()), "TPV");
  // The progress as each file was asked for, a quarter a file.
  ASSERT_EQ(PresetOpener::seen.size(), 3u);
  // The opener notes the value before it looks at the extension, so the refused WAV has an entry
  // too. With three files a step is 1 ÷ 4.
  EXPECT_FLOAT_EQ(PresetOpener::seen[0], 0.0f);
  EXPECT_FLOAT_EQ(PresetOpener::seen[1], 0.25f);
  EXPECT_FLOAT_EQ(PresetOpener::seen[2], 0.5f);
  EXPECT_FLOAT_EQ(progress, 0.75f);
}

TEST_F(ContentPreparationTest, TwoPresetsReadAThirdAndTwoThirds) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/One.tpv", {mHome + "/presets/a/kick.wav"});
  MakePreset(mHome + "/presets/Two.tpv", {mHome + "/presets/a/kick.wav"});
  PreviewEngine::sTicks = 384;
  const Vantor::Reference<PublishData, false> data =
      Prepare(StubEncoder(), {mHome + "/presets/One.tpv", mHome + "/presets/Two.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  ASSERT_EQ(PresetOpener::seen.size(), 2u);
  // Two files make steps of 1 ÷ 3: the second request comes after one step, and the job ends after
  // two.
  EXPECT_FLOAT_EQ(PresetOpener::seen[1], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(progress, 2.0f / 3.0f);
  // A quarter note: the event player's pattern is a bar, the preview the note's length.
  EXPECT_EQ(Soxi("-s", SaveBytes(data->items[1].preview, "two.wav")), "22050");
}

TEST_F(ContentPreparationTest, AFailingEncoderLeavesNoPreviewAndPublishesTheOriginalSamples) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  // A stale MP3 of an earlier run must not pass for this run's preview.
  std::filesystem::create_directories(Work());
  std::ofstream(Work() + "preview.mp3") << "an old preview";
  // With exit code 1 the stub still logs its arguments but leaves out the copy, so no MP3 is
  // written by this run.
  const Vantor::Reference<PublishData, false> data = Prepare(StubEncoder(1), {mHome + "/presets/Groove.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  ASSERT_EQ(data->items.GetSize(), 1u);
  EXPECT_TRUE(data->items[0].preview.Empty());
  EXPECT_FALSE(data->items[0].content.Empty());
  EXPECT_FALSE(std::filesystem::exists(Work() + "preview.mp3"));
  // The preview and the sample's copy stay for a look.
  EXPECT_TRUE(std::filesystem::exists(Work() + "preview.wav"));
  EXPECT_TRUE(std::filesystem::exists(Work() + "Groove/kick.wav"));
  // The sample was tried as well: a failure on the preview does not keep the job from calling the
  // encoder again.
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ContentPreparationTest, TheHashIsTakenAfterRelocationAndRepeatsForAnUnchangedPreset) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  const std::string files = mHome + "/presets/Groove.tpv";
  // Each run writes the stub anew and prepares the same file; the hash is copied out before the
  // temporary result is released.
  const std::uint64_t first = Prepare(StubEncoder(), {files})->items[0].hash;
  const std::uint64_t again = Prepare(StubEncoder(), {files})->items[0].hash;
  // A failing encoder leaves the sample where it was: another path, another hash.
  const std::uint64_t unencoded = Prepare(StubEncoder(1), {files})->items[0].hash;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, again);
  // The preset's own data and the sample's audio are the same in both runs, so the difference
  // comes from the sample path kept in the content. Publishing after a failed encoding thus counts
  // as a change.
  EXPECT_NE(first, unencoded);
}

TEST_F(ContentPreparationTest, AClearedRunFlagGivesTheNullObject) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/One.tpv", {mHome + "/presets/a/kick.wav"});
  // Cleared before the job even starts, yet one file is still worked on, because the flag is
  // looked at only after a file is done.
  running.Clear();
  EXPECT_EQ(Prepare(StubEncoder(), {mHome + "/presets/One.tpv", mHome + "/presets/One.tpv"}).Get(), nullptr);
  // Checked after the file: the first was prepared, the second never asked for.
  EXPECT_EQ(PresetOpener::seen.size(), 1u);
}

TEST_F(ContentPreparationTest, DebiansLameEncodesThePreviewAt128Kbits) {
  if (!std::filesystem::exists("/usr/bin/lame")) GTEST_SKIP() << "lame is not installed";
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  const Vantor::Reference<PublishData, false> data = Prepare("/usr/bin/lame", {mHome + "/presets/Groove.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  ASSERT_EQ(data->items.GetSize(), 1u);
  const std::string mp3 = SaveBytes(data->items[0].preview, "preview.mp3");
  // The error stream is merged into the output, so if ffprobe fails, its message appears in the
  // failure text of the checks below.
  const std::string probe = ORV::Testing::RunTool(
      "ffprobe -v error -show_entries stream=codec_name,bit_rate,sample_rate,channels -of default=nw=1 '" + mp3 +
      "' 2>&1");
  EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
  EXPECT_NE(probe.find("bit_rate=128000"), std::string::npos) << probe;
  EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
  EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
  EXPECT_TRUE(std::filesystem::is_empty(Work()));
}

// The published preset used to name its samples by the publisher's work
// folder, a temporary one of kerf-publish, which no client has.
TEST_F(ContentPreparationTest, APublishedPresetNamesItsSamplesBesideItAndOpensThemEmbeddedAnywhere) {
  // The stub will not do here: its ".mp3" is a copied WAV, and the samples must really be decoded
  // by the MP3 loader further down.
  if (!std::filesystem::exists("/usr/bin/lame")) GTEST_SKIP() << "lame is not installed";
  // The sample library with the loader the product registers with its engine.
  const Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(ORV::global->GetResourcePool(), &DSP::Sample::Create);
  DSP::Sample::RegisterFormat(kMP3, &Engine::LoadMP3);
  Sox(mHome + "/presets/a/kick.wav", 4410);
  Sox(mHome + "/presets/b/kick.aif", 2205);
  MakePreset(mHome + "/presets/Embedded.tpv", {mHome + "/presets/a/kick.wav", mHome + "/presets/b/kick.aif"});
  PreviewEngine::sTicks = 0;
  const Vantor::Reference<PublishData, false> data = Prepare("/usr/bin/lame", {mHome + "/presets/Embedded.tpv"});
  ASSERT_NE(data.Get(), nullptr);
  ASSERT_EQ(data->items.GetSize(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(Work()));
  // Only the preset's own copies are left to open the samples from.
  std::filesystem::create_directories(mHome + "/downloads");
  // Saved outside the presets folder, so names relative to the original place lead nowhere and the
  // samples have to come with the preset.
  const std::string downloaded = SaveBytes(data->items[0].content, "downloads/Embedded.tpv");
  // sox's synth runs at its own rate: the files hold what it resampled.
  const unsigned int kick = std::stoul(Soxi("-s", mHome + "/presets/a/kick.wav"));
  const unsigned int other = std::stoul(Soxi("-s", mHome + "/presets/b/kick.aif"));
  std::filesystem::remove_all(mHome + "/presets");
  {
    Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
    // Flush takes the lock as its argument, and the braces release it again before the engine
    // opens the file.
    const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
    pool.Flush(lock);
  }
  Vantor::Reference<Nodal::Network, false> network(new (Vantor::Heap{}) Nodal::Network(ORV::global->GetResourcePool()));
  Vantor::Reference<PreviewEngine, false> engine(new (Vantor::Heap{}) PreviewEngine(*network));
  // Opened directly on a network of its own, without the job or a PresetOpener, to see only what
  // the saved bytes carry.
  ASSERT_TRUE(engine->Open(Wide(downloaded)));
  Nodal::Module::ResourceMap resources;
  engine->CollectResources(resources);
  std::map<std::string, unsigned int> frames;
  for (const auto& resource : resources) {
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(resource.key.GetView());
    EXPECT_FALSE(sample->IsFailedLoad()) << Narrow(resource.key);
    // Keyed by resource name, so two samples under one name would collapse into one entry and fail
    // the comparison below.
    frames[Narrow(resource.key)] = sample->GetFrames();
  }
  // One stem each, the MP3 of each as long as the sample it was made from.
  EXPECT_EQ(frames, (std::map<std::string, unsigned int>{{"Embedded/kick.mp3", kick}, {"Embedded/kick 1.mp3", other}}));
}

// Publishing.

constexpr char kProductSchema[] = R"(<S><Structure><CString id="Name"/><UInt32 id="ProductID"/></Structure></S>)";
// The product stands here by its name, not its ID, so Publish has to look the name up in the
// products table first. Hash is a 64-bit integer and is kept as eight raw bytes in the metadata.
constexpr char kContentSchema[] = R"(<S><Structure><CString id="Name"/><UInt64 id="Hash"/><Enum id="FileType"/>
<CString id="Product"/><CString id="Volume"/></Structure></S>)";

/// A database on no file with a schema, granting every level, owning every
/// record and keeping what it was handed.
class RecordingDatabase final : public Quarry::Database {
  VANTOR_OBJECT_CLASS(RecordingDatabase, Quarry::Database, "Plexa::Nimbus::RecordingDatabase")

 public:
  RecordingDatabase(const char* schema, std::uint32_t classKey)
      : Database(Vantor::Key32("local"), Vantor::Key32(classKey)) {
    // Builds the table straight from the schema text, so rows can be added and searched with no
    // file or server behind them.
    Quarry::Testing::RebuildTable(*this, schema, ORV::Database::GetAccess());
  }
  bool CheckAccess(Quarry::AccessLevel) const override { return true; }
  bool IsItemOwner(std::uint32_t) const override { return true; }
  // Only notes the call: no row is added and the callback is not run, so the table holds just what
  // a test put there through Add. The 0 marks an addition, which works because the tests number
  // their rows from 1.
  void OnAddItem(const Fields& fields, const Callback&) override { calls.push_back({0, fields}); }
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override { calls.push_back({uid, fields}); }
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    // Reports failure at once and returns no request, so stored content cannot be fetched for
    // comparison; what Publish decides has to rest on the rows' metadata.
    failed();
    return Vantor::Reference<Quarry::Request>();
  }

  /// A row with the record's fields and uid.
  void Add(Vantor::Data::Dynamic& record, std::uint32_t uid) {
    // The record's fields go to the columns of the schema, and the uid is written separately, as
    // neither schema lists it. The uid is what OnUpdateItem later reports for the row.
    ORV::Database::Table::RecordType row = GetTable().AddRecord();
    Quarry::MetaDataToRecord(record, row);
    row.Write(*GetColumnByID(GetTable(), Quarry::kUniqueIDColumn), &uid);
  }

  struct Call {
    std::uint32_t uid;  ///< 0 for an addition
    Fields fields;
  };
  std::vector<Call> calls;
};

// Supplies a products table and a content table in memory, with helpers to fill them, to make
// items by hand and to read back the chunks of a recorded call.
class PublishTest : public ContentPreparationTest {
 protected:
  void AddProduct(const std::string& name, std::uint32_t id, std::uint32_t uid) {
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, Vantor::CStringView(name.data(), name.size()),
                        false);
    Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kProductID, id, false);
    products->Add(record, uid);
  }
  // Sets only name and hash, the two fields by which an item is matched and found changed or
  // unchanged.
  void AddContent(const std::string& name, std::uint64_t hash, std::uint32_t uid) {
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, Vantor::CStringView(name.data(), name.size()),
                        false);
    Quarry::SetMetaData(record, Quarry::DataType::kUInt64, kHash, hash, false);
    content->Add(record, uid);
  }
  static void AddItem(PublishData& data, const std::string& name, std::uint64_t hash) {
    PublishData::Item item;
    item.name = Vantor::CString(Vantor::CStringView(name.data(), name.size()));
    item.fileType = Vantor::CString(Vantor::CStringView("kf", 2));
    // Content and preview differ in size, 3 bytes against 2, so a check on length also shows that
    // they were not swapped. The hash is the caller's and has nothing to do with these bytes,
    // which lets a test claim equal or changed content at will.
    item.content = Bytes{1, 2, 3};
    item.preview = Bytes{4, 5};
    item.hash = hash;
    data.items.Append(std::move(item));
  }
  /// The chunk keys of a call, in key order.
  static std::vector<std::uint32_t> Keys(const RecordingDatabase::Call& call) {
    std::vector<std::uint32_t> keys;
    for (const auto& entry : call.fields) keys.push_back(entry.key.GetValue());
    return keys;
  }
  /// The metadata field under key as text; "(absent)" without it.
  static std::string MetaText(const RecordingDatabase::Call& call, Vantor::Key32 key) {
    const Bytes* bytes = call.fields.SearchValue(Quarry::kMetaData, static_cast<const Bytes*>(nullptr));
    if (!bytes) return "(no metadata)";
    // The field found below points into this record, so the record must stay alive until the text
    // has been copied out.
    Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::DecodeMetaData(bytes->GetView());
    const Bytes* field = Quarry::FindField(*record, key);
    // Gives the bytes as stored, not formatted: a CString field reads as its text, but the hash
    // comes out as eight binary bytes.
    return field ? std::string(field->begin(), field->end()) : "(absent)";
  }

  // Both are built with the fixture, before SetUp opens the shell, and released after TearDown.
  Vantor::Reference<RecordingDatabase, false> products{new (Vantor::Heap{}) RecordingDatabase(kProductSchema, 11)};
  Vantor::Reference<RecordingDatabase, false> content{new (Vantor::Heap{}) RecordingDatabase(kContentSchema, 12)};
};

TEST_F(PublishTest, ANewNameIsAddedWithItsMetadataContentAndPreview) {
  // Another product in the first row: a lookup that took the first row instead of matching the ID
  // would give "Other".
  AddProduct("Other", 1000, 1);
  AddProduct("Kerf Drums", 1001, 2);
  PublishData data(1001);
  AddItem(data, "Groove", 0x1122334455667788ull);
  Publish(data, *products, *content);
  ASSERT_EQ(content->calls.size(), 1u);
  const RecordingDatabase::Call& call = content->calls[0];
  EXPECT_EQ(call.uid, 0u);
  // The expected order is that of the numeric key values, since that is how the fields are
  // iterated.
  EXPECT_EQ(Keys(call), (std::vector<std::uint32_t>{Quarry::kMetaData.GetValue(), kPreview.GetValue(),
                                                    kContent.GetValue()}));
  EXPECT_EQ(call.fields.SearchValue(kContent, nullptr)->GetSize(), 3u);
  EXPECT_EQ(call.fields.SearchValue(kPreview, nullptr)->GetSize(), 2u);
  EXPECT_EQ(MetaText(call, kProduct), "Kerf Drums");
  const Vantor::CString volume = GetVolumeText(Vantor::CStringView("Kerf Drums", 10));
  EXPECT_EQ(MetaText(call, kVolume), std::string(volume.begin(), volume.end()));
  EXPECT_EQ(MetaText(call, kName), "Groove");
  EXPECT_EQ(MetaText(call, kFileType), "kf");
  const std::string hash = MetaText(call, kHash);
  // Has to stop the test on a wrong size, as the copy below reads eight bytes regardless.
  ASSERT_EQ(hash.size(), 8u);
  std::uint64_t value = 0;
  std::memcpy(&value, hash.data(), 8);
  EXPECT_EQ(value, 0x1122334455667788ull);
}

TEST_F(PublishTest, AProductWithoutANameGivesNoProductFieldAndTheEmptyVolume) {
  // No product was added to the table, so this ID finds no name.
  PublishData data(4242);
  AddItem(data, "Groove", 1);
  Publish(data, *products, *content);
  ASSERT_EQ(content->calls.size(), 1u);
  EXPECT_EQ(MetaText(content->calls[0], kProduct), "(absent)");
  // The volume of an empty name, the bare starting key 5381; the field is sent even though the
  // product field is left out.
  EXPECT_EQ(MetaText(content->calls[0], kVolume), "05150000");
}

TEST_F(PublishTest, TheSameNameIsUpdatedAndSendsContentOnlyWhenItsHashChanged) {
  // Two rows share a name with different hashes. The item goes to the first of them, 31, and the
  // second is left alone, so one item makes one call.
  AddContent("Groove", 7, 31);
  AddContent("Groove", 9, 32);
  AddContent("Break", 8, 33);
  PublishData data(1001);
  AddItem(data, "Groove", 7);  // unchanged: metadata only
  AddItem(data, "Break", 5);   // changed: everything
  Publish(data, *products, *content);
  ASSERT_EQ(content->calls.size(), 2u);
  EXPECT_EQ(content->calls[0].uid, 31u);
  EXPECT_EQ(Keys(content->calls[0]), std::vector<std::uint32_t>{Quarry::kMetaData.GetValue()});
  EXPECT_EQ(content->calls[1].uid, 33u);
  // Metadata, preview and content: 5 differs from the stored 8, so the whole item is sent to the
  // existing row.
  EXPECT_EQ(Keys(content->calls[1]).size(), 3u);
}

TEST_F(PublishTest, ANewNameWhoseContentEqualsAnotherRecordIsAddedWithItsContent) {
  AddContent("Groove", 7, 31);
  PublishData data(1001);
  AddItem(data, "Groove Copy", 7);
  Publish(data, *products, *content);
  ASSERT_EQ(content->calls.size(), 1u);
  // The hash is compared only within the row of the same name; an equal hash under "Groove"
  // neither turns this into an update nor spares the content.
  EXPECT_EQ(content->calls[0].uid, 0u);
  // It used to be added with the metadata alone, as the hash stood in another row.
  EXPECT_EQ(Keys(content->calls[0]).size(), 3u);
}

/// Publishing into a content repository of a real quarry-server, signed in
/// as its administrator; the server's write log shows what each publish sent.
class PublishToServerTest : public PublishTest {
 protected:
  // Used for the server's schema, for the database retrieved from the session and for reading the
  // write log; the three must agree.
  static constexpr std::uint32_t kContentKey = 12;
  static void SetUpTestSuite() {
    // One server serves the whole suite and is owned by the raw pointer until TearDownTestSuite
    // deletes it, so its records outlast a single test.
    sServer = new Quarry::Testing::QuarryServer(
        {{kContentKey, R"(<Schema><Properties title="Content" write="9" admin="9"/><Structure><CString id="Name"/>
<UInt64 id="Hash"/><Enum id="FileType"/><CString id="Product"/><CString id="Volume"/></Structure></Schema>)"}});
    sHost = sServer->GetHost();
    sCertificate = sServer->GetCertificate();
  }
  static void TearDownTestSuite() {
    sHost.clear();
    sCertificate.clear();
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override {
    // An empty host means that the server did not start. The fatal check ends SetUp here, and the
    // test body is then not run.
    ASSERT_FALSE(sServer->GetHost().empty()) << "quarry-server and openssl run the tests' server";
    PublishTest::SetUp();
    session = Quarry::Testing::AquireCloudSession();
    // Signing in comes before the database is retrieved, and the wait below lets it settle before
    // a test publishes into it.
    ASSERT_TRUE(Quarry::Testing::SignInAs("admin@example.com", "secret09"));
    cloud = &session->Retrieve(Vantor::Key32(Quarry::Testing::kSpace), Vantor::Key32(kContentKey));
    ASSERT_TRUE(Settled());
  }
  void TearDown() override {
    // Settles the service client while the database and session are still held, then lets them go
    // in the reverse order of SetUp.
    Quarry::Testing::ServiceClient::Settle();
    cloud = nullptr;
    session = nullptr;
    PublishTest::TearDown();
  }

  bool Settled() { return Testing::SettleWrites(*cloud); }
  std::vector<std::string> Stored() const { return Testing::StoredWrites(*sServer, kContentKey); }

  static inline Quarry::Testing::QuarryServer* sServer = nullptr;
  Vantor::Reference<Quarry::Session> session;
  Vantor::Reference<Quarry::Database> cloud;
};

TEST_F(PublishToServerTest, RepublishingAnUnchangedPresetSendsOnlyTheMetadata) {
  Sox(mHome + "/presets/a/kick.wav");
  MakePreset(mHome + "/presets/Groove.tpv", {mHome + "/presets/a/kick.wav"});
  // A quarter note, 22050 frames, is enough here and keeps the preview sent to the server small.
  PreviewEngine::sTicks = 384;
  AddProduct("Kerf Drums", 1001, 2);
  const std::string preset = mHome + "/presets/Groove.tpv";

  const Vantor::Reference<PublishData, false> first = Prepare(StubEncoder(), {preset});
  ASSERT_NE(first.Get(), nullptr);
  ASSERT_EQ(first->items.GetSize(), 1u);
  Publish(*first, *products, *cloud);
  // Needed between the two publishes: the second finds the record by name in the local table, and
  // before the synchronisation has brought it there the preset would be added a second time.
  ASSERT_TRUE(Settled());
  ASSERT_EQ(cloud->GetTable().GetRecordCount(), 1u) << "the synchronisation brings the new record";

  const Vantor::Reference<PublishData, false> again = Prepare(StubEncoder(), {preset});
  ASSERT_NE(again.Get(), nullptr);
  ASSERT_EQ(again->items.GetSize(), 1u);
  // The precondition for the short second write; if the hashes differed, the content would rightly
  // be sent again.
  EXPECT_EQ(again->items[0].hash, first->items[0].hash);
  Publish(*again, *products, *cloud);
  ASSERT_TRUE(Settled());

  // The record's first write carries everything, the second the metadata alone.
  const std::vector<std::string> writes = Stored();
  ASSERT_EQ(writes.size(), 2u);
  const std::string metadataField = " " + Testing::KeyText(Quarry::kMetaData) + "=";
  // Matches only at the start of the entry, so the write must be an addition and its record number
  // 1.
  EXPECT_EQ(writes[0].rfind("add 1 ", 0), 0u) << writes[0];
  for (const Vantor::Key32 key : {Quarry::kMetaData, kPreview, kContent})
    EXPECT_NE(writes[0].find(" " + Testing::KeyText(key) + "="), std::string::npos) << Testing::KeyText(key);
  EXPECT_EQ(writes[1].rfind("change 1" + metadataField, 0), 0u) << writes[1];
  // Each field in an entry is written with one "=", so a count of one means that nothing followed
  // the metadata.
  EXPECT_EQ(std::count(writes[1].begin(), writes[1].end(), '='), 1) << writes[1];
  EXPECT_EQ(cloud->GetTable().GetRecordCount(), 1u);
}

}  // namespace
}  // namespace Plexa::Nimbus

/*
 * Renders jobs of a test instrument to WAV files in a temporary folder and measures the files with
 * sox, soxi and sndfile-info. A test queues settings with Add, then Render starts the worker and
 * ticks the main timer until the completion has run. Those ticks are essential: a job that carries
 * a stored state makes the worker wait until the main thread has decoded it. Results such as the
 * peak and whether a file was written come back in each job's own settings. With 44100 frames and
 * 2 beats per second, one beat is 22050 frames, the figure behind most of the expected lengths.
 */
#include "instrument/engine/OfflineRenderer.h"

#include "audio/network/Library.h"
#include "audio/network/Network.h"
#include "instrument/engine/tests/HostedEngine.h"
#include "instrument/engine/tests/OfflineRendererTesting.h"
#include "shell/Library.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Plexa::Engine {
namespace {

using Vantor::Data::Detail::Setter;
using ORV::Testing::RunTool;
using Testing::ToneEngine;

class OfflineRendererTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    library = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
    // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/kerf-render-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    renderer = OfflineRenderer::Create(L"Test").Get();
    Nodal::Network& network = renderer->GetNetwork();
    network.SetVariable(Nodal::Core::kSampleRate, 44100.0f);
    SetBits(16);
    // Built in the renderer's own network, after the sample rate and bit depth are set there.
    tone = new (Vantor::Heap{}) ToneEngine(network);
  }
  void TearDown() override {
    // The tone lives in the renderer's network and is let go first, then the renderer, then the
    // library. The files are removed once nothing can write them any more.
    tone = nullptr;
    renderer = nullptr;
    library = nullptr;
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed removal cannot stop the base
    // class's teardown.
    std::filesystem::remove_all(folder, ignored);
    ShellTest::TearDown();
  }

  void SetBits(int bits) { renderer->GetNetwork().SetVariable(OfflineRenderer::kBitDepth, bits); }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  Vantor::WString WPath(const std::string& name) const {
    const std::string path = Path(name);
    // Widens character by character, which holds for the plain ASCII paths used here.
    return Vantor::WString(std::wstring(path.begin(), path.end()).c_str());
  }

  /// Settings of beats at 2 beats per second, with or without the tail.
  static Vantor::Reference<Vantor::Data::Dynamic> Settings(double beats, bool tail = false) {
    auto& settings = *new (Vantor::Heap{}) Vantor::Data::Dynamic();
    Setter<double>::Set(settings, OfflineRenderer::kBeatsKey, beats);
    // The tempo is in beats per second; the 2.0 shows up in the written file as 120 beats per
    // minute.
    Setter<double>::Set(settings, OfflineRenderer::kRenderTempoKey, 2.0);
    Setter<bool>::Set(settings, OfflineRenderer::kRenderTailKey, tail);
    return Vantor::Reference<Vantor::Data::Dynamic>(settings);
  }
  void Add(OfflineRenderer::JobType type, const std::string& name, Vantor::Data::Dynamic& settings) {
    renderer->AddJob(type, WPath(name), settings);
  }

  /// Renders and ticks the main timer until the completion has run; the
  /// peak divisor it got.
  float Render() {
    completions = 0;
    float divisor = 0.0f;
    renderer->Render(*tone, [this, &divisor](float value) {
      ++completions;
      divisor = value;
    });
    // A completion that never comes ends as a failed expectation after a minute instead of hanging
    // the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
      // Each tick lets the main thread do what the worker is waiting for, as well as run the
      // completion.
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completions, 1);
    // Further ticks, to catch a completion that runs a second time.
    Tick(3);
    EXPECT_EQ(completions, 1) << "the completion runs once";
    return divisor;
  }

  /// A job's result entries, by index.
  template <class T>
  T Result(unsigned int index, Vantor::Key32 key, T fallback) {
    // Jobs are numbered in the order they are enumerated. The fallback is returned if there is no
    // such job as well as if the job has no such entry.
    T value = fallback;
    unsigned int at = 0;
    renderer->EnumerateJobs([&](const OfflineRenderer::Job& job) {
      if (at++ == index) value = Setter<T>::Get(*job.Get<2>(), key, fallback);
    });
    return value;
  }
  // A job without the entry counts as not written.
  bool Written(unsigned int index) { return Result(index, OfflineRenderer::kRenderWrittenKey, false); }

  std::string Soxi(const std::string& option, const std::string& name) {
    std::string text = RunTool("soxi " + option + " '" + Path(name) + "'");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  unsigned long Frames(const std::string& name) { return std::stoul(Soxi("-s", name)); }
  /// sox's "Maximum amplitude" of a file, or of its trimmed part.
  double MaximumAmplitude(const std::string& name, const std::string& trim = "") {
    // sox prints its statistics to the error stream, hence the redirection; -n means that no audio
    // file is written.
    const std::string text = RunTool("sox '" + Path(name) + "' -n " + trim + " stat 2>&1");
    const std::size_t at = text.find("Maximum amplitude:");
    EXPECT_NE(at, std::string::npos) << text;
    // The searched label is 18 characters long, so the number begins right after it; stod skips
    // the blanks between. A missing label gives -1, which no amplitude can be.
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + 18));
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  Vantor::Reference<Nodal::Library, false> library;
  std::string folder;
  Vantor::Reference<OfflineRenderer, false> renderer;
  Vantor::Reference<ToneEngine, false> tone;
  int completions = 0;
};

TEST_F(OfflineRendererTest, AClockJobOfFourBeatsWritesExactlyThemWithBeatsAndTempo) {
  tone->tone->followsClock = true;
  Add(OfflineRenderer::kJobClock, "clock.wav", *Settings(4.0));
  Render();
  ASSERT_TRUE(Written(0));
  // 4 beats of 22050 frames each.
  EXPECT_EQ(Frames("clock.wav"), 88200u);
  const std::string info = RunTool("sndfile-info '" + Path("clock.wav") + "'");
  EXPECT_NE(info.find("Beats     : 4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Tempo     : 120.000000"), std::string::npos) << info;
  EXPECT_FALSE(Exists("clock.wav.raw")) << "the raw file is deleted";
  EXPECT_FLOAT_EQ(renderer->GetProgress(), 1.0f);
}

TEST_F(OfflineRendererTest, ALoopIsStoredAsStartAndLengthSoItsEndIsRight) {
  // The loop used to be stored as (start, end) where the entry holds
  // (start, length): a loop from beat 1 to 3 ended at frame 88199, past the file.
  auto settings = Settings(4.0);
  // The setting names the loop's start and end in beats, 1 and 3, whereas the file's entry needs a
  // start and a length.
  Setter<OfflineRenderer::Loop>::Set(*settings, OfflineRenderer::kLoopKey, OfflineRenderer::Loop(1.0, 3.0));
  Add(OfflineRenderer::kJobClock, "loop.wav", *settings);
  Render();
  const std::string info = RunTool("sndfile-info '" + Path("loop.wav") + "'");
  // Beat 1 is frame 22050 and the length is 2 beats, 44100 frames. The tool prints the last frame
  // inside the loop: 22050 + 44100 - 1 = 66149.
  EXPECT_NE(info.find("Start : 22050  End : 66149"), std::string::npos) << info;
}

TEST_F(OfflineRendererTest, ATailPastTheBeatsLengthensTheFileToTheNextWholeBeatWithSilence) {
  // Ticks stop at frame 88200; the tone sounds 11800 frames more, so the
  // raw file's sound ends at 100000.
  tone->tone->followsClock = true;
  tone->tone->tailFrames = 11800;
  Add(OfflineRenderer::kJobClock, "tail.wav", *Settings(4.0, true));
  Render();
  ASSERT_TRUE(Written(0));
  // 100000 frames are about 4.5 beats, rounded up to 5, and 5 times 22050 is 110250.
  EXPECT_EQ(Frames("tail.wav"), 110250u);
  const std::string info = RunTool("sndfile-info '" + Path("tail.wav") + "'");
  EXPECT_NE(info.find("Beats     : 5\n"), std::string::npos) << info;
  // The last 100 frames before the sound ends are one full period of the wave, so they have to
  // reach its amplitude of 0.5.
  EXPECT_GT(MaximumAmplitude("tail.wav", "trim 99900s 100s"), 0.4);
  EXPECT_EQ(MaximumAmplitude("tail.wav", "trim 100000s"), 0.0) << "the last 10250 frames are silent";
}

TEST_F(OfflineRendererTest, ANoteJobsTrailingSilenceIsCut) {
  tone->tone->tailFrames = 1000;
  Add(OfflineRenderer::kJobNote, "note.wav", *Settings(4.0, true));
  Render();
  ASSERT_TRUE(Written(0));
  EXPECT_EQ(tone->tone->notes, 1u);
  // The file ends exactly where the tail does, 1000 frames after the release, with no rounding to
  // a whole beat as for a clock job.
  EXPECT_EQ(Frames("note.wav"), tone->tone->releasedAt + 1000);
  EXPECT_LT(tone->tone->releasedAt, 88200u);
  EXPECT_GT(tone->tone->releasedAt, 88200u - 100) << "the note off comes at the last tick";
}

TEST_F(OfflineRendererTest, TheLoudestJobSetsOneGainForAllAndQuietOnesStayUnscaled) {
  // Each job loads its state (the tone's amplitude) on the main thread first.
  auto quiet = Settings(1.0);
  // EncodeAt puts the tone's own amplitude back, so the level is carried by the job's state alone.
  Setter<Vantor::Array<unsigned char>>::Set(*quiet, OfflineRenderer::kChunkKey, tone->EncodeAt(0.5f));
  auto loud = Settings(1.0);
  Setter<Vantor::Array<unsigned char>>::Set(*loud, OfflineRenderer::kChunkKey, tone->EncodeAt(2.0f));
  Add(OfflineRenderer::kJobNote, "quiet.wav", *quiet);
  Add(OfflineRenderer::kJobNote, "loud.wav", *loud);
  // The loudest peak, 2.0, becomes the divisor for both files: 0.5 / 2 = 0.25 for the quiet one
  // and 2 / 2 = 1 for the loud one.
  EXPECT_FLOAT_EQ(Render(), 2.0f);
  // The stored peaks are those before the division.
  EXPECT_FLOAT_EQ(Result(0, OfflineRenderer::kRenderPeakKey, -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Result(1, OfflineRenderer::kRenderPeakKey, -1.0f), 2.0f);
  EXPECT_NEAR(MaximumAmplitude("quiet.wav"), 0.25, 0.001);
  EXPECT_NEAR(MaximumAmplitude("loud.wav"), 1.0, 0.001);

  renderer->ClearJobs();
  Add(OfflineRenderer::kJobNote, "alone.wav", *quiet);
  // The divisor does not go below 1. With a peak of 0.5 it would otherwise raise the file to full
  // level.
  EXPECT_FLOAT_EQ(Render(), 1.0f);
  EXPECT_NEAR(MaximumAmplitude("alone.wav"), 0.5, 0.001) << "a peak below 1 leaves the audio as it is";
}

TEST_F(OfflineRendererTest, EqualChannelsWriteOneChannelAndDifferentOnesTwo) {
  Add(OfflineRenderer::kJobNote, "mono.wav", *Settings(1.0));
  Render();
  EXPECT_EQ(Soxi("-c", "mono.wav"), "1");
  EXPECT_EQ(Frames("mono.wav"), 22050u);
  tone->tone->rightGain = 0.5f;
  // The job is still in the list after a render, so this renders it again and replaces the file,
  // now with a right channel at half level.
  Render();
  EXPECT_EQ(Soxi("-c", "mono.wav"), "2");
  EXPECT_EQ(Frames("mono.wav"), 22050u);
}

TEST_F(OfflineRendererTest, TheBitDepthOfTheNetworkIsTheFilesAndAnyOtherWritesNothing) {
  Add(OfflineRenderer::kJobNote, "bits.wav", *Settings(1.0));
  for (const int bits : {16, 24, 32}) {
    // Set between renders of one and the same job, so the depth has to be read anew each time.
    SetBits(bits);
    Render();
    ASSERT_TRUE(Written(0)) << bits;
    EXPECT_EQ(Soxi("-b", "bits.wav"), std::to_string(bits));
    EXPECT_EQ(Frames("bits.wav"), 22050u);
  }
  // Removes what the 32-bit render left, or the check for a missing file below would find that
  // one.
  std::filesystem::remove(Path("bits.wav"));
  SetBits(8);
  Render();
  // The same job was marked as written by the render before, so a failed one has to reset the
  // entry.
  EXPECT_FALSE(Written(0));
  EXPECT_FALSE(Exists("bits.wav"));
  EXPECT_FALSE(Exists("bits.wav.raw"));
}

TEST_F(OfflineRendererTest, ASilentJobMakesNoFileButLoadsItsStateAndCountsInTheProgress) {
  auto silent = Settings(1.0);
  Setter<Vantor::Array<unsigned char>>::Set(*silent, OfflineRenderer::kChunkKey, tone->EncodeAt(0.25f));
  Add(OfflineRenderer::kJobSilent, "silent.wav", *silent);
  Render();
  EXPECT_FALSE(Written(0));
  EXPECT_FALSE(Exists("silent.wav"));
  EXPECT_FALSE(Exists("silent.wav.raw"));
  // The tone starts at 0.5, so 0.25 proves that the job's state was decoded although nothing was
  // recorded.
  EXPECT_FLOAT_EQ(tone->tone->amplitude, 0.25f);
  EXPECT_FLOAT_EQ(renderer->GetProgress(), 1.0f);
}

TEST_F(OfflineRendererTest, WithoutJobsTheCompletionRunsOnceOnTheNextTick) {
  // With no job there is no peak either, and the divisor is 1.
  EXPECT_FLOAT_EQ(Render(), 1.0f);
  EXPECT_FALSE(renderer->IsBusy());
}

TEST_F(OfflineRendererTest, AJobThatCannotBeWrittenFailsAloneAndSaysSo) {
  // A failed job used to leave no trace: the completion got only the peak
  // divisor. Its settings now say which files exist.
  std::ofstream(Path("file")) << "in the way";
  // "file" is an ordinary file, so no folder can be made beneath it and this path cannot be
  // opened.
  Add(OfflineRenderer::kJobNote, "file/sub/blocked.wav", *Settings(1.0));
  Add(OfflineRenderer::kJobNote, "fine.wav", *Settings(1.0));
  Render();
  EXPECT_FALSE(Written(0));
  // The failure before it does not stop the second job.
  EXPECT_TRUE(Written(1));
  EXPECT_TRUE(Exists("fine.wav"));
}

TEST_F(OfflineRendererTest, ATempoOrLengthThatIsNotPositiveAndFiniteFailsWithoutRendering) {
  // Such settings used to be played as they came: a tempo of 0 divided the
  // frame count by zero.
  const double bad[][2] = {{0.0, 2.0}, {-1.0, 2.0}, {4.0, 0.0}, {4.0, -2.0}, {std::nan(""), 2.0}, {4.0, HUGE_VAL}, {1e300, 2.0}};
  // Settings fills in a tempo of 2, which is then replaced by the pair's second value. The pairs
  // cover zero, negative, not-a-number and infinite values. The last is positive and finite, but
  // its 1e300 beats give a frame count beyond any integer type.
  for (const auto& values : bad) {
    auto settings = Settings(values[0]);
    Setter<double>::Set(*settings, OfflineRenderer::kRenderTempoKey, values[1]);
    Add(OfflineRenderer::kJobNote, "bad.wav", *settings);
  }
  Add(OfflineRenderer::kJobNote, "good.wav", *Settings(1.0));
  Render();
  for (unsigned int i = 0; i < std::size(bad); ++i) EXPECT_FALSE(Written(i)) << i;
  // The good job was added last, so its index equals the number of bad ones.
  EXPECT_TRUE(Written(std::size(bad)));
  EXPECT_FALSE(Exists("bad.wav"));
  EXPECT_EQ(tone->tone->notes, 1u) << "only the good job played";
}

TEST_F(OfflineRendererTest, ACallDuringARenderWaitsForItAndServesItsDecodesMeanwhile) {
  // The worker waits for the main thread to decode a job's state; a call
  // that waited for the worker without decoding waited for ever.
  for (int i = 0; i < 3; ++i) {
    auto settings = Settings(1.0);
    Setter<Vantor::Array<unsigned char>>::Set(*settings, OfflineRenderer::kChunkKey, tone->EncodeAt(0.5f));
    Add(OfflineRenderer::kJobNote, "job" + std::to_string(i) + ".wav", *settings);
  }
  bool completed = false;
  renderer->Render(*tone, [&completed](float) { completed = true; });
  // Not ticked yet, so the three decodes are still to be served. This call has to do that itself
  // while it waits, and returns once the render is over.
  renderer->AddJob(OfflineRenderer::kJobNote, WPath("late.wav"), *Settings(1.0));
  EXPECT_FALSE(renderer->IsBusy());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Exists("job" + std::to_string(i) + ".wav")) << i;
  // The wait finished the files but not the completion's delivery, for which a tick is given here.
  Tick();
  EXPECT_TRUE(completed);
}

TEST_F(OfflineRendererTest, DestroyingTheRendererCutsShortAWorkerWaitingForADecode) {
  auto settings = Settings(1.0);
  // The stored state is what makes the worker wait: it cannot go on until the main thread has
  // decoded it.
  Setter<Vantor::Array<unsigned char>>::Set(*settings, OfflineRenderer::kChunkKey, tone->EncodeAt(0.5f));
  Add(OfflineRenderer::kJobNote, "never.wav", *settings);
  bool completed = false;
  renderer->Render(*tone, [&completed](float) { completed = true; });
  // No tick: the worker waits for the main thread until the renderer goes.
  tone = nullptr;
  // Has to return although the worker is still waiting for a decode that will not come.
  renderer = nullptr;
  // Ticks after the end, to show that no completion was left behind to run for a renderer that is
  // gone.
  Tick(3);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(Exists("never.wav"));
}

}  // namespace
}  // namespace Plexa::Engine

/*
 * Runs the trim command of the marker layer from the file dialog to the written WAV file and the
 * messages that follow. Each test sets a trim range, scripts the dialog's answer, calls ApplyTrim,
 * then checks the file's samples, the ids in heard, the message in last and the failures logged.
 * The answer has to be scripted before ApplyTrim, which asks for the path while it runs. The
 * source is a ramp with known values, so a shifted, swapped or missing frame changes the words
 * read back.
 */
#include "audio/dsp/Markers.h"

#include "audio/dsp/Log.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"
#include "audio/dsp/tests/SampleTesting.h"

#include "framework/core/file/ResourcePool.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// "Apply Trim" with zenity stubbed: the files written are read back with
// sndfile-info and with python3's wave module and numpy.

namespace DSP {
namespace {

using Markers = SampleDisplay::Markers;
using Vantor::Reference;

/// The failures printed to the DSP log while the test runs.
std::vector<std::string> gFailures;
// The routine is given no context argument, so what it collects goes to a global that SetUp
// empties for each test.
void CollectFailures(Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
  if (type == Vantor::Debug::kLogFailure) gFailures.emplace_back(text.GetData(), text.GetSize());
}

class ApplyTrimTest : public Testing::SampleDisplayTest {
 protected:
  static constexpr unsigned int kFrames = 3000;

  void SetUp() override {
    SampleDisplayTest::SetUp();
    gFailures.clear();
    savedOutput = log.GetOutput();
    log.SetOutput(&CollectFailures);
    zenity.emplace(Native("stub"), "zenity");
    // The temporary reference from MakeStereo lives until the end of this statement, by which time
    // source holds its own.
    source = MakeStereo(Path("loop.wav")).Get();
    display->SetSample(*source, {0, SampleDisplay::kWhole});
    markers = new (Vantor::Heap{}) Markers(*display);
    Layout();
  }
  void TearDown() override {
    // Members would otherwise live until the fixture is destroyed, after the base's TearDown has
    // run. The markers were built on the base's display, so they and the sample are let go first.
    markers = nullptr;
    source = nullptr;
    zenity.reset();
    log.SetOutput(savedOutput);
    SampleDisplayTest::TearDown();
  }

  /// Left (i - 1500) / 2000, right -(i - 1500) / 3000 at frame i: every
  /// frame and channel its own value.
  static Reference<Sample> MakeStereo(const Vantor::WString& name) {
    Reference<Sample> made(new (Vantor::Heap{}) Sample(name, 44100.0f, 2, kFrames));
    for (unsigned int i = 0; i < kFrames; ++i) {
      made->GetPlane(0)[i] = Left(i);
      made->GetPlane(1)[i] = Right(i);
    }
    return made;
  }
  static float Left(unsigned int i) { return (static_cast<float>(i) - 1500.0f) / 2000.0f; }
  static float Right(unsigned int i) { return -(static_cast<float>(i) - 1500.0f) / 3000.0f; }
  // Full scale is 2^23 - 1, rounded to the nearest integer. Frame 1000 on the left is -0.25, which
  // gives -2097151.75 and so the word -2097152. The product is taken in double because a float's
  // 24 significant bits could already round it.
  static long Word(float value) { return std::lrint(static_cast<double>(value) * 8388607.0); }

  /// The 24-bit words of the WAV file at path, interleaved, as numpy reads
  /// them, after the channel count, byte width and frame count.
  std::vector<long> ReadWords(const std::string& path) const {
    // Each word is three bytes, lowest first. They are widened to 32 bits before the shifts, which
    // would lose the upper bytes in 8-bit arithmetic. Words from 2^23 up are negative: 0xFFFFFF
    // becomes 16777215 - 16777216 = -1.
    const std::string script =
        "import sys, wave, numpy\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "raw = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.uint8).reshape(-1, 3).astype(numpy.int32)\n"
        "words = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)\n"
        "words = numpy.where(words >= 1 << 23, words - (1 << 24), words)\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getnframes(), *words.tolist())\n";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(Native("read.py")) << script;
    int status = 0;
    std::istringstream out(Run(std::string(kPython) + " '" + Native("read.py") + "' '" + path + "'", &status));
    EXPECT_EQ(status, 0);
    std::vector<long> values;
    // Reading stops at the first text that is no number. A failed script can therefore give a
    // short or empty list, which is why callers assert the size before they index.
    for (long value; out >> value;) values.push_back(value);
    return values;
  }

  std::optional<Vantor::System::Testing::ScriptedProgram> zenity;
  Vantor::Debug::OutputRoutine savedOutput = nullptr;
  Reference<Sample, false> source;
  Reference<Markers, false> markers;
};

TEST_F(ApplyTrimTest, AStereoTrimWritesItsWholeFramesInterleavedAt24BitsAndAnnouncesThem) {
  // The argument false selects the trim range. Both numbers carry a fraction to show that start
  // and length are each cut down: 1000.7 becomes frame 1000 and 500.9 becomes 500 frames.
  markers->SetRange(false, 1000.7, 500.9);
  zenity->Script({Native("cut.wav")});
  markers->ApplyTrim();
  EXPECT_NE(zenity->Log().find("Select Output File"), std::string::npos) << zenity->Log();
  EXPECT_NE(zenity->Log().find("loop 01.wav"), std::string::npos) << "the next numbered name: " << zenity->Log();

  const std::string info = Run("sndfile-info '" + Native("cut.wav") + "'");
  for (const char* line : {"Channels      : 2", "Sample Rate   : 44100", "Bit Width     : 24", "Frames      : 500"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  const std::vector<long> words = ReadWords(Native("cut.wav"));
  // Three leading numbers, then 500 frames of two words each. The left word of file frame i is at
  // 3 + 2i and the right one at 4 + 2i.
  ASSERT_EQ(words.size(), 3u + 1000u);
  EXPECT_EQ(words[0], 2);
  EXPECT_EQ(words[1], 3);
  EXPECT_EQ(words[2], 500);
  for (unsigned int i = 0; i < 500; ++i) {
    ASSERT_EQ(words[3 + 2 * i], Word(Left(1000 + i))) << "left of frame " << 1000 + i;
    ASSERT_EQ(words[4 + 2 * i], Word(Right(1000 + i))) << "right of frame " << 1000 + i;
  }

  // A fatal check, because the cast below is only valid when the last message really is a
  // TrimAppliedMsg.
  ASSERT_EQ(heard, (std::vector<unsigned int>{TrimAppliedMsg::kID.GetValue()}));
  const auto& applied = static_cast<const TrimAppliedMsg&>(*last);
  EXPECT_EQ(applied.GetStart(), 1000u);
  EXPECT_EQ(applied.GetLength(), 500u);
  EXPECT_EQ(applied.GetSample().GetFrames(), 500u);
  EXPECT_EQ(applied.GetSample().GetName(), Path("cut.wav"));
  EXPECT_EQ(markers->GetRange(false), (Markers::FrameRange{1000.7, 500.9})) << "the trim stays as it was";
  EXPECT_EQ(&display->GetSample(), source.Get()) << "the owner took the new sample";
}

TEST_F(ApplyTrimTest, ATrimReachingOutOfTheSampleWritesOnlyItsFramesInside) {
  struct Case {
    const char* name;
    Markers::FrameRange trim;
    unsigned int start;
    unsigned int length;
  };
  // The frames used to be copied as given, from the padding and past it.
  const Case cases[] = {
      {"past the end", {2800.0, 1000.0}, 2800, 200},
      {"before the start", {-100.0, 300.0}, 0, 200},
      {"over the whole sample and more", {-5.0, 1e12}, 0, kFrames},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    heard.clear();
    markers->SetRange(false, test.trim.Get<0>(), test.trim.Get<1>());
    const std::string name = std::string(test.name).substr(0, 4) + ".wav";
    zenity->Script({Native(name)});
    markers->ApplyTrim();
    ASSERT_EQ(heard, (std::vector<unsigned int>{TrimAppliedMsg::kID.GetValue()}));
    const auto& applied = static_cast<const TrimAppliedMsg&>(*last);
    EXPECT_EQ(applied.GetStart(), test.start);
    EXPECT_EQ(applied.GetLength(), test.length);
    const std::vector<long> words = ReadWords(Native(name));
    ASSERT_EQ(words.size(), 3u + 2u * test.length);
    // The first left word and the last right word pin both ends of the cut. For the first case
    // these are frames 2800 and 2999.
    EXPECT_EQ(words[3], Word(Left(test.start)));
    EXPECT_EQ(words.back(), Word(Right(test.start + test.length - 1)));
  }
}

TEST_F(ApplyTrimTest, WhatCannotBeWrittenOrHoldsNoFrameSendsNothingAndChangesNothing) {
  struct Case {
    const char* name;
    Markers::FrameRange trim;
    std::string answer;
    bool failure;
  };
  // A regular file stands where the first case needs a folder, so creating plain/cut.wav fails.
  std::ofstream(Native("plain")) << "a file, no folder";
  // A file that could not be written used to be announced all the same, as
  // the one silent frame of a file that does not load.
  const Case cases[] = {
      {"a folder that is a file", {1000.0, 500.0}, Native("plain/cut.wav"), true},
      {"a trim wholly past the end", {5000.0, 10.0}, Native("past.wav"), true},
      {"a trim of no frame", {1000.0, 0.5}, Native("empty.wav"), true},
      {"the dialog cancelled", {1000.0, 500.0}, "exit 1", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    heard.clear();
    gFailures.clear();
    markers->SetRange(false, test.trim.Get<0>(), test.trim.Get<1>());
    zenity->Script({test.answer});
    markers->ApplyTrim();
    // The dialog is asked even when the trim holds no frame; the refusal comes after the answer.
    EXPECT_FALSE(zenity->Log().empty()) << "the dialog ran";
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(&display->GetSample(), source.Get());
    EXPECT_EQ(markers->GetRange(false), test.trim);
    EXPECT_EQ(gFailures.size(), test.failure ? 1u : 0u) << "a failure is logged, a cancel is none";
  }
  EXPECT_FALSE(std::filesystem::exists(Native("past.wav"))) << "nothing to write, no file";
}

TEST_F(ApplyTrimTest, NobodyTakingTheTrimMakesTheDisplayShowIt) {
  // With take off, the fixture leaves TrimAppliedMsg untaken. The display then follows with a
  // SampleMsg, so last holds that second message, carrying the trimmed sample.
  take = false;
  markers->SetRange(false, 100, 200);
  zenity->Script({Native("cut.wav")});
  markers->ApplyTrim();
  EXPECT_EQ(heard, (std::vector<unsigned int>{TrimAppliedMsg::kID.GetValue(), SampleMsg::kID.GetValue()}));
  const Sample& shown = static_cast<const SampleMsg&>(*last).GetSample();
  EXPECT_EQ(shown.GetName(), Path("cut.wav"));
  EXPECT_EQ(shown.GetFrames(), 200u);
}

TEST_F(ApplyTrimTest, OverwritingThePooledSourceAnnouncesTheNewFileAndTellsThePoolsListenersNothing) {
  int status = 0;
  // The length 3000s is in samples, matching kFrames, so a trim of 1000 to 1500 lies inside this
  // file too.
  Run("sox -r 44100 -n -c 2 -b 24 '" + Native("source.wav") + "' synth 3000s sine 440 2>&1", &status);
  ASSERT_EQ(status, 0);
  // Holding this reference keeps the old sample alive across the overwrite. Its address cannot be
  // reused, so the pointer comparison below proves that a different object was announced.
  const Reference<Sample> pooled = Retrieve("source.wav");
  ASSERT_EQ(pooled->GetFrames(), kFrames);
  display->SetSample(*pooled, {0, SampleDisplay::kWhole});
  std::vector<Vantor::File::ResourcePoolNotification> told;
  // The callback writes into told, which is declared first and so outlives the listener.
  const Vantor::File::ResourcePool::Listener listener(
      Testing::LibraryEnvironment::GetPool(),
      [&told](Vantor::File::ResourcePoolNotification kind, Vantor::WStringView, Vantor::WStringView) {
        told.push_back(kind);
      });
  markers->SetRange(false, 1000, 500);
  zenity->Script({Native("source.wav")});
  markers->ApplyTrim();
  // The pool used to hand back the sample it held for the path: the old,
  // untrimmed file, announced as the trim.
  ASSERT_EQ(heard, (std::vector<unsigned int>{TrimAppliedMsg::kID.GetValue()}));
  Sample& applied = static_cast<const TrimAppliedMsg&>(*last).GetSample();
  EXPECT_NE(&applied, pooled.Get());
  EXPECT_EQ(applied.GetFrames(), 500u);
  EXPECT_EQ(Retrieve("source.wav").Get(), &applied) << "the pool gives the new file from now on";
  EXPECT_EQ(pooled->GetFrames(), kFrames) << "its holders keep the old sample";
  EXPECT_TRUE(told.empty()) << "listeners would take the path for a discarded file and drop its users";
}

}  // namespace
}  // namespace DSP

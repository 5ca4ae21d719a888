/*
 * Converts small files with the real encoder and with throwaway python scripts in its place, then
 * checks the answer and what is left on disk. The scripts receive the arguments the real encoder
 * would get, with the output path as the fourth, so each can play one outcome: success, an empty
 * file, a failure halfway or a hang. An outcome counts as a conversion only when the encoder exits
 * with 0 and leaves a file that is not empty.
 */
#include "instrument/engine/ConvertToMP3.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "framework/system/Task.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace Plexa {
namespace {

using DSP::Testing::SampleTest;

class ConvertToMP3Test : public SampleTest {
 protected:
  /// An executable python3 script at name with body after its imports.
  std::string Script(const std::string& name, const std::string& body) {
    WriteNative(Native(name), "#!/usr/bin/env python3\nimport sys, time\n" + body);
    // The converter runs this file as a program, so it needs the executable bit.
    chmod(Native(name).c_str(), 0755);
    return Native(name);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Native(name)); }
};

TEST_F(ConvertToMP3Test, LameEncodesTheWavBesideItAt128Kbps) {
  int status = 0;
  // One second of a 440 Hz sine in stereo. Error output is merged into the result so that the
  // assertion can print it.
  const std::string made = Run("sox -n -r 44100 -c 2 '" + Native("t.wav") + "' synth 1 sine 440 2>&1", &status);
  ASSERT_EQ(status, 0) << made;
  ASSERT_TRUE(ConvertToMP3(L"/usr/bin/lame", Path("t.wav"), 128));
  const std::string probe = Run("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate,bit_rate "
                                "-of default=noprint_wrappers=1 '" + Native("t.mp3") + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << probe;
  EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
  EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
  EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
  EXPECT_NE(probe.find("bit_rate=128000"), std::string::npos) << probe;
}

TEST_F(ConvertToMP3Test, TheEncoderGetsFourArgumentsTheRateWholeAndThePathsBare) {
  // Records its arguments one per line next to itself, then writes a few bytes to the output path,
  // since an empty result would be refused.
  const std::string encoder = Script("encoder",
                                     "open(sys.argv[0] + '.args', 'w').write('\\n'.join(sys.argv[1:]))\n"
                                     "open(sys.argv[4], 'wb').write(b'mp3')\n");
  WriteNative(Native("take.wav"), "RIFF");
  EXPECT_TRUE(ConvertToMP3(Wide(encoder), Path("take.wav"), 128));
  // The option and its number arrive together as one argument, space included: four lines, not
  // six.
  EXPECT_EQ(ReadNative(encoder + ".args"), "-b 128\n-q 0\n" + Native("take.wav") + "\n" + Native("take.mp3"));
  // A name without an extension gets one.
  WriteNative(Native("plain"), "RIFF");
  EXPECT_TRUE(ConvertToMP3(Wide(encoder), Path("plain"), 320));
  EXPECT_EQ(ReadNative(encoder + ".args"), "-b 320\n-q 0\n" + Native("plain") + "\n" + Native("plain.mp3"));
}

TEST_F(ConvertToMP3Test, AFailingOrMissingEncoderLeavesNoFileWhateverWasThereBefore) {
  WriteNative(Native("t.wav"), "RIFF");
  // An MP3 from an earlier run used to make a failed conversion look successful.
  WriteNative(Native("t.mp3"), "stale");
  EXPECT_FALSE(ConvertToMP3(L"/bin/false", Path("t.wav"), 128));
  EXPECT_FALSE(Exists("t.mp3"));
  // The failed run above has removed the first stale file, so a new one is needed to test the
  // missing encoder.
  WriteNative(Native("t.mp3"), "stale");
  EXPECT_FALSE(ConvertToMP3(Path("no-such-encoder"), Path("t.wav"), 128));
  EXPECT_FALSE(Exists("t.mp3"));
  // Exit 0 without a file, or with an empty one, is no conversion either.
  EXPECT_FALSE(ConvertToMP3(L"/bin/true", Path("t.wav"), 128));
  const std::string empty = Script("empty", "open(sys.argv[4], 'wb').close()\n");
  EXPECT_FALSE(ConvertToMP3(Wide(empty), Path("t.wav"), 128));
  EXPECT_FALSE(Exists("t.mp3"));
  // Leaves a file with content but exits with 2: the exit code decides, and the half-written file
  // must go.
  const std::string failing = Script("failing", "open(sys.argv[4], 'wb').write(b'half')\nsys.exit(2)\n");
  EXPECT_FALSE(ConvertToMP3(Wide(failing), Path("t.wav"), 128));
  EXPECT_FALSE(Exists("t.mp3"));
}

TEST_F(ConvertToMP3Test, AnMP3GivenAsInputIsNeitherDeletedNorEncodedOntoItself) {
  WriteNative(Native("song.mp3"), "original");
  // Replacing the extension of song.mp3 gives song.mp3 again, so input and output would be the
  // same file.
  EXPECT_FALSE(ConvertToMP3(L"/usr/bin/lame", Path("song.mp3"), 128));
  EXPECT_EQ(ReadNative(Native("song.mp3")), "original");
}

TEST_F(ConvertToMP3Test, TerminatingTheCallingWorkerStopsTheEncoderAndAnswersFalse) {
  // The conversion used to wait for the encoder without any limit.
  const std::string sleeper = Script("sleeper", "open(sys.argv[4], 'wb').write(b'part')\ntime.sleep(30)\n");
  WriteNative(Native("t.wav"), "RIFF");
  // Starts at -1 so that the 0 expected at the end can only mean that the conversion returned
  // false. The worker writes to it by reference, so the test must wait for the worker before
  // leaving.
  std::atomic<int> result{-1};
  const Vantor::WString encoder = Wide(sleeper);
  const Vantor::WString input = Path("t.wav");
  Vantor::Reference<Vantor::System::Task> worker = Vantor::System::Task::Create(
      [&](const Vantor::System::Task::RunFlagStruct&) { result = ConvertToMP3(encoder, input, 128) ? 1 : 0; });
  // Gives the script time to start and write its partial file.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(worker->IsBusy());
  const auto stopped = std::chrono::steady_clock::now();
  worker->Terminate();
  worker->Wait();
  // One second is far below the 30 the script would sleep, so this passes only if the wait is
  // really cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists("t.mp3"));
}

}  // namespace
}  // namespace Plexa

#pragma once

#include "instrument/engine/SampleLoaders.h"

#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa::Engine::Testing {

/// A folder of its own per test where samples load MP3 files, which the
/// test encodes with sox and lame.
class MP3Test : public DSP::Testing::SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    DSP::Sample::RegisterFormat(kMP3, &LoadMP3);
  }

  /// One second of sweeps, up on the left and down on the right (or one sweep up), in source.wav, encoded
  /// by lame at 128 kbit/s with options into name. A sweep, unlike a steady tone, matches itself at one
  /// delay only.
  void Encode(const std::string& name, const std::string& options, unsigned int channels = 2) {
    int status = 0;
    const std::string sines = channels == 2 ? "sine 200-3000 sine 3000-200" : "sine 200-3000";
    Run("sox -n -r 44100 -b 16 -c " + std::to_string(channels) + " '" + Native("source.wav") + "' synth 1 " + sines +
            " vol 0.5 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    Run("lame --silent -b 128 " + options + " '" + Native("source.wav") + "' '" + Native(name) + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
  }

  /// A 440 Hz sine of channels at rate, length as sox's synth takes it ("1" a second, "441s" frames), in
  /// stem.wav, encoded by lame with options (the bit rate among them) into stem.mp3.
  void EncodeSine(const std::string& stem, unsigned int rate, const std::string& length, const std::string& options,
                  unsigned int channels = 2) {
    int status = 0;
    Run("sox -n -r " + std::to_string(rate) + " -b 16 -c " + std::to_string(channels) + " '" + Native(stem + ".wav") +
            "' synth " + length + " sine 440 vol 0.5 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    Run("lame --silent " + options + " '" + Native(stem + ".wav") + "' '" + Native(stem + ".mp3") + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
  }
};

}  // namespace Plexa::Engine::Testing

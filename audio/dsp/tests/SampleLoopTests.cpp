#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <string>

// Loop points written by other tools: files made by sox, the loop added by a
// script with python's struct (tests/data/add_loop.py), read back through
// the sample library's pool.

namespace DSP {
namespace {

using namespace Testing;

class SampleLoop : public SampleTest {
 protected:
  /// A one-second mono sine of 8000 frames from sox, with a loop from start
  /// to end (inclusive) when end is not below start.
  Vantor::Reference<Sample> Make(const std::string& name, unsigned int start, unsigned int end) {
    int status = 0;
    Run("sox -n -r 8000 -b 16 -c 1 " + Native(name) + " synth 1 sine 440", &status);
    EXPECT_EQ(status, 0) << "sox makes the file";
    if (end >= start) {
      Run(std::string(kPython) + " " KERF_DSP_TEST_DATA "/add_loop.py " + Native(name) + " " +
              std::to_string(start) + " " + std::to_string(end),
          &status);
      EXPECT_EQ(status, 0) << "add_loop.py adds the loop";
    }
    return Retrieve(name);
  }
};

TEST_F(SampleLoop, WaveAndAiffLoopsBecomeTheLoopEntryOfStartAndLength) {
  for (const char* name : {"loop.wav", "loop.aif"}) {
    const Vantor::Reference<Sample> sample = Make(name, 1000, 2999);
    ASSERT_FALSE(sample->IsMissing()) << name;
    ASSERT_EQ(sample->GetFrames(), 8000u) << name;
    const Sample::Loop* loop = Sample::Loop::Find(*sample, Sample::kLoop);
    ASSERT_NE(loop, nullptr) << name;
    EXPECT_EQ(loop->GetValue().Get<0>(), 1000u) << name;
    EXPECT_EQ(loop->GetValue().Get<1>(), 2000u) << name;
  }
}

TEST_F(SampleLoop, FilesWithoutLoopPointsHaveNoLoopEntry) {
  for (const char* name : {"plain.wav", "plain.aif"}) {
    const Vantor::Reference<Sample> sample = Make(name, 1, 0);
    ASSERT_FALSE(sample->IsMissing()) << name;
    EXPECT_EQ(Sample::Loop::Find(*sample, Sample::kLoop), nullptr) << name;
  }
}

}  // namespace
}  // namespace DSP

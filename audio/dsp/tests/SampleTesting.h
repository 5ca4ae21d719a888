#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DSP::Testing {

/// Holds the file library and the sample library, over a pool of its own
/// with the plain-path locator, for every test of the program, as a plug-in
/// instance holds them for its life.
class LibraryEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { Hold(); }
  /// Lets everything go, the sample library first.
  void TearDown() override;

  /// Takes the program's references; does nothing while they are held.
  static void Hold();
  /// Lets the sample library go, for tests of its own life; the pool stays.
  static void LetGo();
  static Vantor::File::ResourcePool& GetPool();
};

/// A folder of its own per test, with the tools the tests check against.
class SampleTest : public Vantor::File::Testing::DiskTest {
 protected:
  /// The standard output of a shell command; status is its exit status.
  static std::string Run(const std::string& command, int* status = nullptr);
  /// Debian's python3, where python3-numpy and python3-soundfile live
  /// (a python3 earlier on the path may lack them).
  static constexpr const char* kPython = "/usr/bin/python3";

  Vantor::Reference<Sample> Retrieve(const std::string& name) const { return Sample::Retrieve(Path(name)); }

  /// What numpy makes of x: body reads x (float32) and sets y, which comes
  /// back as doubles. Fails the test when the script does not run.
  std::vector<double> Numpy(const std::string& body, const std::vector<float>& x) const;
};

/// A sample made by the loading constructor from bytes, as if read from a
/// file at name.
Vantor::Reference<Sample> LoadBytes(const std::string& bytes, const wchar_t* name = L"test.wav");

/// What a reader of sample makes of a chunk file: the failure text, or
/// empty when it filled the sample: LoadWAVE for "RIFF", LoadAIFF for "FORM".
std::string ReadChunks(Sample& sample, const std::string& file);

/// Plane channel of sample as floats.
std::vector<float> Plane(const Sample& sample, unsigned int channel);

/// Whether sample is in the failed-load state: one channel of one zero frame at rate 1.
::testing::AssertionResult IsFailedLoad(const Sample& sample);

/// Words in either byte order.
std::string Little16(unsigned int value);
std::string Little32(unsigned int value);
std::string Big16(unsigned int value);
std::string Big32(unsigned int value);

/// A chunk file made by hand: "RIFF" (little-endian sizes) or "FORM", the
/// form type, then each (id, data) chunk with its pad byte. size overrides a
/// chunk's size field when it is not -1.
struct TestChunk {
  std::string id;
  std::string data;
  std::int64_t size = -1;
};
std::string ChunkFile(bool bigEndian, const std::string& type, const std::vector<TestChunk>& chunks);

/// A 16-byte "fmt " chunk body.
std::string WaveFormat(unsigned int tag, unsigned int channels, unsigned int rate, unsigned int bits);
/// An AIFF "COMM" body (AIFC when compression is not empty) at 44100 Hz.
std::string AiffCommon(int channels, unsigned int frames, int bits, const std::string& compression = "");

}  // namespace DSP::Testing

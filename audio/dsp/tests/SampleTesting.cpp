/*
 * Gives the sample tests their shared set-up and checks: one set of library references for the
 * whole program, shell and numpy runs, and chunk files built byte by byte. The references live in
 * a single static Held, which Hold fills, LetGo empties in part and TearDown clears, so GetPool
 * needs a Hold before it. Bytes from ChunkFile go to ReadChunks, which parses them into a sample
 * and then loads the same bytes again through LoadBytes to compare the two results.
 */
#include "audio/dsp/tests/SampleTesting.h"

#include "audio/dsp/Library.h"

#include "framework/core/Library.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/RIFF.h"
#include "framework/testing/RunTool.h"

#include <cstring>

namespace DSP::Testing {

namespace {

// The members stand in the order they are acquired, so even without a TearDown they are destroyed
// in reverse, samples first and files last.
struct Held {
  Vantor::Reference<Vantor::Object, false> files;
  Vantor::Reference<Vantor::File::FileSystem, false> fileSystem;
  Vantor::Reference<Vantor::File::ResourcePool, false> pool;
  Vantor::Reference<Vantor::Object, false> samples;
};

Held& GetHeld() {
  static Held held;
  return held;
}

// Registered during static initialisation, so the environment is known to googletest before the
// tests run. googletest owns the object; the pointer is kept only to have something to initialise.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// Byte i of value, counted from the lowest, lands at index i, or at bytes - 1 - i when big-endian:
// 0x1234 in two bytes gives 12 34 big-endian and 34 12 little-endian. Bytes of value above the
// word's width are dropped.
std::string Word(unsigned int value, unsigned int bytes, bool bigEndian) {
  std::string word(bytes, '\0');
  for (unsigned int i = 0; i < bytes; ++i) word[bigEndian ? bytes - 1 - i : i] = static_cast<char>(value >> (8 * i));
  return word;
}

}  // namespace

void LibraryEnvironment::Hold() {
  Held& held = GetHeld();
  // files stands for the first three members, which are set and cleared together. The lock lasts
  // to the end of this block, so the pool is created under it too.
  if (!held.files.Get()) {
    held.files = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    held.fileSystem = Vantor::File::FileSystem::Create(true).Get();
    const Vantor::File::FileSystem::Lock lock(*held.fileSystem);
    Vantor::File::CreateStandardLocator()->Attach(lock, true);
    held.pool = Vantor::File::ResourcePool::Create("Samples", *held.fileSystem).Get();
  }
  // Tested apart from files, so that a Hold after LetGo takes the sample library again over the
  // pool that stayed.
  if (!held.samples.Get()) held.samples = AquireLibrary(*held.pool, &Sample::Create).Get();
}

void LibraryEnvironment::LetGo() { GetHeld().samples = nullptr; }

// Releases in the reverse order of Hold, since the sample library was acquired over the pool and
// the pool was created over the file system.
void LibraryEnvironment::TearDown() {
  Held& held = GetHeld();
  held.samples = nullptr;
  held.pool = nullptr;
  held.fileSystem = nullptr;
  held.files = nullptr;
}

Vantor::File::ResourcePool& LibraryEnvironment::GetPool() { return *GetHeld().pool; }

std::string SampleTest::Run(const std::string& command, int* status) {
  return Vantor::Testing::CommandOutput(command, status);
}

// x travels as raw float32 and y as raw float64, so no precision is lost to text. The script's
// error output is merged into its standard output, which makes a Python traceback the message of
// the failed expectation.
std::vector<double> SampleTest::Numpy(const std::string& body, const std::vector<float>& x) const {
  WriteNative(Native("numpy-in"), std::string(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(float)));
  WriteNative(Native("reference.py"), "import sys\nimport numpy as np\n"
                                  "x = np.fromfile(sys.argv[1], dtype=np.float32)\n" +
                                      body + "\nnp.asarray(y, dtype=np.float64).tofile(sys.argv[2])\n");
  int status = 0;
  const std::string errors = Run(std::string(kPython) + " '" + Native("reference.py") + "' '" + Native("numpy-in") +
                                     "' '" + Native("numpy-out") + "' 2>&1",
                                 &status);
  EXPECT_EQ(status, 0) << errors;
  const std::string out = ReadNative(Native("numpy-out"));
  // The division drops a trailing partial double, and an empty output gives an empty vector, so
  // callers check the size before they index.
  std::vector<double> y(out.size() / sizeof(double));
  if (!y.empty()) std::memcpy(y.data(), out.data(), y.size() * sizeof(double));
  return y;
}

Vantor::Reference<Sample> LoadBytes(const std::string& bytes, const wchar_t* name) {
  Vantor::File::ResourcePool::Token token;
  token.name = name;
  token.path = name;
  Vantor::File::InStream stream = Vantor::File::ReadMemory(
      {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size())});
  return Sample::Create(token, stream);
}

namespace {

// Equal means absent from both samples, or present in both with the same value and tag; an entry
// in only one of them is a difference.
template <class Entry>
::testing::AssertionResult SameEntry(Sample& a, Sample& b, Vantor::Key32 key, const char* what) {
  const Entry* x = Entry::Find(a, key);
  const Entry* y = Entry::Find(b, key);
  if (!x && !y) return ::testing::AssertionSuccess();
  if (x && y && x->GetValue() == y->GetValue() && x->tag == y->tag) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " entries differ";
}

/// Whether the loading constructor, which reads a file's chunks straight
/// from its bytes, makes of file what a reader made of it parsed whole.
::testing::AssertionResult LoadsAsParsed(const std::string& file, Sample& parsed, bool failed) {
  const Vantor::Reference<Sample> loaded = LoadBytes(file);
  if (failed) return IsFailedLoad(*loaded);
  if (loaded->GetRate() != parsed.GetRate() || loaded->GetChannels() != parsed.GetChannels() ||
      loaded->GetFrames() != parsed.GetFrames())
    return ::testing::AssertionFailure() << "loaded " << loaded->GetChannels() << " x " << loaded->GetFrames()
                                         << " at " << loaded->GetRate() << ", parsed " << parsed.GetChannels()
                                         << " x " << parsed.GetFrames() << " at " << parsed.GetRate();
  // The shapes are known to match here, so one length serves both planes. The comparison is of
  // bits: 0.0 and -0.0 would count as different.
  for (unsigned int c = 0; c < parsed.GetChannels(); ++c)
    if (std::memcmp(loaded->GetPlane(c), parsed.GetPlane(c), parsed.GetFrames() * sizeof(float)) != 0)
      return ::testing::AssertionFailure() << "channel " << c << " differs";
  const ::testing::AssertionResult loop = SameEntry<Sample::Loop>(*loaded, parsed, Sample::kLoop, "loop");
  return loop ? SameEntry<Sample::Beats>(*loaded, parsed, Sample::kBeats, "beats") : loop;
}

}  // namespace

std::string ReadChunks(Sample& sample, const std::string& file) {
  Vantor::Data::Dynamic chunks;
  Vantor::File::kRIFF.OnUnpack(
      {reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned int>(file.size())}, chunks,
      Vantor::File::ErrorHandler());
  const bool aiff = file.compare(0, 4, "FORM") == 0;
  std::string text;
  try {
    if (!aiff)
      sample.LoadWAVE(chunks);
    else
      sample.LoadAIFF(chunks, file.compare(8, 4, "AIFC") == 0);
  } catch (const Sample::Failure& failure) {
    text = failure.text;
  }
  // Only the form types the loading constructor hands to these readers.
  const std::string type = file.size() >= 12 ? file.substr(8, 4) : std::string();
  // A reader's failure must show as the failed-load state in the loaded sample, and a success as
  // equal contents. A mismatch fails the test but the text is still returned.
  if (type == "WAVE" || type == "AIFF" || type == "AIFC") {
    EXPECT_TRUE(LoadsAsParsed(file, sample, !text.empty()));
  }
  return text;
}

std::vector<float> Plane(const Sample& sample, unsigned int channel) {
  const float* plane = sample.GetPlane(channel);
  return std::vector<float>(plane, plane + sample.GetFrames());
}

::testing::AssertionResult IsFailedLoad(const Sample& sample) {
  if (sample.GetRate() != 1.0f || sample.GetChannels() != 1 || sample.GetFrames() != 1 ||
      sample.GetPlane(0)[0] != 0.0f)
    return ::testing::AssertionFailure() << "rate " << sample.GetRate() << ", " << sample.GetChannels()
                                         << " channels, " << sample.GetFrames() << " frames";
  return ::testing::AssertionSuccess();
}

std::string Little16(unsigned int value) { return Word(value, 2, false); }
std::string Little32(unsigned int value) { return Word(value, 4, false); }
std::string Big16(unsigned int value) { return Word(value, 2, true); }
std::string Big32(unsigned int value) { return Word(value, 4, true); }

std::string ChunkFile(bool bigEndian, const std::string& type, const std::vector<TestChunk>& chunks) {
  std::string body = type;
  for (const TestChunk& chunk : chunks) {
    const auto size = static_cast<unsigned int>(chunk.size >= 0 ? chunk.size : chunk.data.size());
    body += chunk.id + Word(size, 4, bigEndian) + chunk.data;
    // The pad byte follows the real length of the data, even when size overrides the field. It is
    // left out of the chunk's own size but counted in the outer one: a single chunk of 3 bytes has
    // size 3, and the outer size is 4 + 8 + 3 + 1 = 16.
    if (chunk.data.size() % 2) body += '\0';
  }
  return (bigEndian ? "FORM" : "RIFF") + Word(static_cast<unsigned int>(body.size()), 4, bigEndian) + body;
}

std::string WaveFormat(unsigned int tag, unsigned int channels, unsigned int rate, unsigned int bits) {
  // Bits are rounded up to whole bytes per channel: 2 channels of 12 bits give 2 * (19 / 8) = 4
  // bytes a frame.
  const unsigned int align = channels * ((bits + 7) / 8);
  return Little16(tag) + Little16(channels) + Little32(rate) + Little32(rate * align) + Little16(align) +
         Little16(bits);
}

std::string AiffCommon(int channels, unsigned int frames, int bits, const std::string& compression) {
  // 44100 as an 80-bit extended: exponent 0x400E, mantissa 44100 << 16 << 32.
  const std::string rate = Big16(0x400E) + Big32(44100u << 16) + Big32(0);
  std::string common = Big16(static_cast<unsigned int>(channels)) + Big32(frames) +
                       Big16(static_cast<unsigned int>(bits)) + rate;
  // Two zero bytes follow the compression type: an empty counted string and its pad. The explicit
  // length of 1 is needed, as "\0" alone would convert to an empty string.
  if (!compression.empty()) common += compression + std::string("\0", 1) + std::string("\0", 1);
  return common;
}

}  // namespace DSP::Testing

/*
 * Tests the onset detector on made-up audio, mostly clicks over silence or a steady floor, and on
 * loops that a script writes. A Source holds the frames, FetchFrames hands them to the detector
 * piece by piece, and Collect takes the transients; Detect joins these into one call. Without
 * snapping, an onset is the first frame of its block of 64, which is why expected values go
 * through BlockOf. Several tests repeat a run with other chunk sizes, since the size of the
 * fetches must not change the result. Others check the envelope, the sensitivity scale and the
 * backward fetch on their own.
 */
#include "product/engine/Slicer.h"

#include "framework/core/file/tests/DiskTest.h"
#include "framework/testing/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Slicer {

// Strengths are compared exactly, so runs in chunks must match to the last bit. The operator
// stands outside the unnamed namespace because the comparison of two vectors finds it through the
// namespace of Transient.
bool operator==(const Transient& a, const Transient& b) { return a.frame == b.frame && a.strength == b.strength; }

void PrintTo(const Transient& transient, std::ostream* out) {
  *out << "{" << transient.frame << ", " << transient.strength << "}";
}

namespace {

constexpr float kRate = 44100.0f;
// Larger than every input here, so one fetch covers all the frames.
constexpr unsigned int kWhole = 0xFFFFFFFF;
/// The chunk sizes every case runs with besides the whole input.
constexpr unsigned int kChunks[] = {64, 1000, 4096};
/// The threshold of the default sensitivity, 0xBFFF.
const float kDefaultThreshold = ScaleSensitivity(0xBFFF / 65535.0f);

/// The audio the detector reads, and how far reads may go.
struct Source {
  std::vector<float> frames;
  /// Fetches reaching past this frame give null.
  unsigned int readable = 0xFFFFFFFF;
  // Counts the fetches that give null too.
  unsigned int fetches = 0;
};

const float* FetchFrames(void* user, unsigned int first, unsigned int count) {
  Source& source = *static_cast<Source*>(user);
  ++source.fetches;
  // The sum is taken in 64 bits because it could wrap in 32. Reading past the input fails the
  // test, while reading past readable is a planned null.
  EXPECT_LE(std::uint64_t{first} + count, source.frames.size());
  if (std::uint64_t{first} + count > source.readable) return nullptr;
  return source.frames.data() + first;
}

// The input points at source and takes its frame count now, so the frames must be filled in first
// and source must outlive the input. A negative length means all frames.
Input InputOf(Source& source, float rate = kRate, int offset = 0, int length = -1) {
  const auto frames = static_cast<unsigned int>(source.frames.size());
  return {&source, &FetchFrames, frames, rate, offset, length < 0 ? static_cast<int>(frames) : length};
}

struct Result {
  std::vector<Transient> transients;
  unsigned int calls = 0;
};

void Collect(void* user, const Transient* transients, unsigned int count) {
  Result& result = *static_cast<Result*>(user);
  // This replaces what an earlier call left, so a second call would show only in the count, which
  // Detect checks.
  result.transients.assign(transients, transients + count);
  ++result.calls;
}

std::vector<Transient> Detect(const Input& input, unsigned int chunk, bool snap) {
  Result result;
  Slice(input, {&result, &Collect}, chunk, snap);
  EXPECT_EQ(result.calls, 1u) << "the output is called exactly once";
  return result.transients;
}

/// A two-sample click of level at frame.
void Click(std::vector<float>& frames, unsigned int frame, float level) {
  frames[frame] = level;
  frames[frame + 1] = -level;
}

/// The frame of the block holding frame.
int BlockOf(int frame) { return frame / 64 * 64; }

struct Case {
  const char* name;
  // Fills a Source that is new for each case.
  std::function<void(Source&)> make;
  int offset;
  int length;
  bool snap;
  /// The frames expected after the range start, which always comes first with strength 1.0.
  std::vector<int> onsets;
};

std::vector<float> Silence(unsigned int frames) { return std::vector<float>(frames, 0.0f); }

const std::vector<Case>& EdgeCases() {
  static const std::vector<Case> cases = {
      {"silence has only the range start", [](Source& s) { s.frames = Silence(20000); }, 0, -1, true, {}},
      {"no frames have only the range start", [](Source& s) { s.frames = {}; }, 0, -1, false, {}},
      {"a short input is one partial block",
       [](Source& s) {
         s.frames = Silence(50);
         Click(s.frames, 10, 1.0f);
       },
       0, -1, false, {}},
      {"equal hits 30 ms apart are one onset",
       [](Source& s) {
         s.frames = Silence(20000);
         Click(s.frames, 4410, 0.8f);
         // 1323 frames are 30 ms. The envelope holds a peak for 40 ms, so an equal hit in that
         // time makes it rise no further.
         Click(s.frames, 4410 + 1323, 0.8f);
       },
       0, -1, false, {BlockOf(4410)}},
      {"hits 60 ms apart over silence are two",
       [](Source& s) {
         s.frames = Silence(20000);
         Click(s.frames, 4410, 0.8f);
         // After 60 ms the hold is over and the envelope has fallen, so the same level is a rise
         // again.
         Click(s.frames, 4410 + 2646, 0.8f);
       },
       0, -1, false, {BlockOf(4410), BlockOf(4410 + 2646)}},
      {"a stronger hit 20 ms later moves the onset",
       [](Source& s) {
         s.frames = Silence(20000);
         Click(s.frames, 4410, 0.3f);
         // The first hit rises by 0.3 and this one by 0.7 above the held level, so the onset moves
         // here and no second one is added.
         Click(s.frames, 4410 + 882, 1.0f);
       },
       0, -1, false, {BlockOf(4410 + 882)}},
      {"a stronger hit 40 ms later moves the onset",
       [](Source& s) {
         s.frames = Silence(20000);
         Click(s.frames, 4410, 0.3f);
         Click(s.frames, 4410 + 1764, 1.0f);
       },
       0, -1, false, {BlockOf(4410 + 1764)}},
      {"a weaker hit 20 ms later does not",
       [](Source& s) {
         s.frames = Silence(20000);
         Click(s.frames, 4410, 1.0f);
         // 0.5 stays below the held 1.0, so the envelope does not rise at all.
         Click(s.frames, 4410 + 882, 0.5f);
       },
       0, -1, false, {BlockOf(4410)}},
      {"a hit in the first 25 ms of the range is dropped",
       [](Source& s) {
         s.frames = Silence(20000);
         // Frame 441 is 10 ms into the range.
         Click(s.frames, 441, 1.0f);
       },
       0, -1, false, {}},
      {"only onsets inside the range count",
       [](Source& s) {
         s.frames = Silence(40000);
         // The range is frames 10000 to 29999. The first hit lies before it and the last after it,
         // and 10441 falls in its first 25 ms, so only 15000 is left.
         for (const unsigned int hit : {5000u, 10441u, 15000u, 31000u}) Click(s.frames, hit, 1.0f);
       },
       10000, 20000, false, {BlockOf(15000)}},
      {"snapping moves the onset to the crossing before it",
       [](Source& s) {
         s.frames = Silence(20000);
         // The sign changes at 4000, which is 352 frames before the onset's block at 4352 and
         // within the 661 frames that make 15 ms.
         for (unsigned int i = 0; i < 4410; ++i) s.frames[i] = i < 4000 ? 0.004f : -0.004f;
         Click(s.frames, 4410, 1.0f);
       },
       0, -1, true, {4000}},
      {"snapping never moves an onset later",
       [](Source& s) {
         s.frames = Silence(20000);
         // The only sign change is at the click itself, frame 4410, after the block's start at
         // 4352, so the onset stays where it is.
         for (unsigned int i = 0; i < 4410; ++i) s.frames[i] = -0.004f;
         Click(s.frames, 4410, 1.0f);
       },
       0, -1, true, {BlockOf(4410)}},
      {"snapping looks no further back than 15 ms",
       [](Source& s) {
         s.frames = Silence(20000);
         // The crossing is 700 frames before the block, just beyond the 661 that are searched.
         for (int i = 0; i < 4410; ++i) s.frames[i] = i < BlockOf(4410) - 700 ? 0.004f : -0.004f;
         Click(s.frames, 4410, 1.0f);
       },
       0, -1, true, {BlockOf(4410)}},
  };
  return cases;
}

TEST(Slicer, EdgeCasesGiveTheSameOnsetsWholeAndInChunks) {
  for (const Case& c : EdgeCases()) {
    SCOPED_TRACE(c.name);
    Source source;
    c.make(source);
    const Input input = InputOf(source, kRate, c.offset, c.length);
    const std::vector<Transient> whole = Detect(input, kWhole, c.snap);
    ASSERT_FALSE(whole.empty());
    // The range start is reported even for an input without frames.
    EXPECT_EQ(whole[0].frame, c.offset);
    EXPECT_EQ(whole[0].strength, 1.0f);
    std::vector<int> onsets;
    for (std::size_t i = 1; i < whole.size(); ++i) onsets.push_back(whole[i].frame);
    EXPECT_EQ(onsets, c.onsets);
    for (const unsigned int chunk : kChunks) EXPECT_EQ(Detect(input, chunk, c.snap), whole) << "chunks of " << chunk;
  }
}

TEST(Slicer, AnOnsetsStrengthIsItsRiseRelativeToThePeak) {
  Source source;
  source.frames = Silence(30000);
  Click(source.frames, 4410, 0.25f);
  Click(source.frames, 15000, 0.5f);
  const std::vector<Transient> transients = Detect(InputOf(source), kWhole, false);
  ASSERT_EQ(transients.size(), 3u);
  unsigned int chunk = kWhole;
  float peakRate = 0.0f;
  Vantor::Array<float> envelope;
  const float peak = CreatePeakTable(InputOf(source), chunk, peakRate, envelope);
  EXPECT_EQ(peak, 0.5f);
  for (const int i : {1, 2}) {
    // The division finds the block only because snapping is off; a snapped onset may lie in an
    // earlier block.
    const unsigned int block = static_cast<unsigned int>(transients[i].frame) / 64;
    // The first hit rises from about 0 to 0.25 and the peak is 0.5, so its strength is 0.5; the
    // second one's is about 1.
    EXPECT_FLOAT_EQ(transients[i].strength, (envelope[block] - envelope[block - 1]) / peak) << i;
  }
  EXPECT_NEAR(transients[1].strength, 0.5f, 1e-4) << "a quarter rising from the released start level";
}

TEST(Slicer, ARiseOfTheNoiseFloorBeforeAHitDoesNotTakeItsPlace) {
  // A small rise of the floor took the strength of the hit 12 ms after it,
  // and the hit, rising from the higher floor, could not move it: the onset
  // was reported 12 ms early.
  Source source;
  source.frames = Silence(20000);
  // The floor rises by 0.005 at 3840, the start of a block and 570 frames before the click.
  for (unsigned int i = 0; i < 4410; ++i) source.frames[i] = i < 3840 ? 0.02f : 0.025f;
  Click(source.frames, 4410, 1.0f);
  const std::vector<Transient> transients = Detect(InputOf(source), kWhole, false);
  ASSERT_EQ(transients.size(), 2u);
  EXPECT_EQ(transients[1].frame, BlockOf(4410));
  // The envelope stands at 0.025 when the click comes, so the rise is 0.975 over a peak of 1.
  EXPECT_NEAR(transients[1].strength, 1.0f - 0.025f, 1e-6);
}

TEST(Slicer, ANullFetchEndsTheEnvelopeOrLeavesItEmpty) {
  Source source;
  source.frames = Silence(30000);
  Click(source.frames, 4410, 1.0f);
  Click(source.frames, 20000, 1.0f);
  source.readable = 10000;
  const Input input = InputOf(source);
  // The single fetch reaches past frame 10000 and gives null, so there is no envelope and only the
  // range start is left.
  EXPECT_EQ(Detect(input, kWhole, false), (std::vector<Transient>{{0, 1.0f}}));
  // Two chunks reach frame 8192, and the third would need frames up to 12288 and gives null. The
  // envelope ends there: the hit at 4410 is found, the one at 20000 is not.
  const std::vector<Transient> chunked = Detect(input, 4096, false);
  ASSERT_EQ(chunked.size(), 2u);
  EXPECT_EQ(chunked[1].frame, BlockOf(4410));
}

TEST(Slicer, TheWholeInputIsOneFetchAndChunksAreMultiplesOf64) {
  struct Case {
    unsigned int request;
    unsigned int rounded;
  };
  Source source;
  source.frames = Silence(1000);
  const Input input = InputOf(source);
  // Requests are rounded down to a multiple of 64, but never to 0. The rounded size is written
  // back to chunk.
  for (const Case& c : {Case{0, 64}, Case{64, 64}, Case{65, 64}, Case{200, 192}, Case{1000, 960}, Case{kWhole, 0xFFFFFFC0}}) {
    unsigned int chunk = c.request;
    float peakRate = 0.0f;
    Vantor::Array<float> envelope;
    source.fetches = 0;
    CreatePeakTable(input, chunk, peakRate, envelope);
    EXPECT_EQ(chunk, c.rounded) << c.request;
    // The division rounds up: chunks of 192 need (1000 + 191) / 192 = 6 fetches. It is done in 64
    // bits because the largest chunk would wrap the sum in 32.
    EXPECT_EQ(source.fetches, (std::uint64_t{1000} + c.rounded - 1) / c.rounded) << c.request;
    EXPECT_EQ(peakRate, kRate / 64);
    EXPECT_EQ(envelope.GetSize(), 16u) << "15 blocks and a partial one";
  }
}

TEST(Slicer, TheEnvelopeAttacksHolds40msAndReleasesTo1PercentIn100ms) {
  Source source;
  source.frames = Silence(20000);
  // Frame 640 is the first of block 10, where the attack must show at once.
  source.frames[640] = 1.0f;
  unsigned int chunk = kWhole;
  float peakRate = 0.0f;
  Vantor::Array<float> envelope;
  EXPECT_EQ(CreatePeakTable(InputOf(source), chunk, peakRate, envelope), 1.0f);
  // 0.04 s at about 689 blocks a second is 27.56, cut to 27, so blocks 10 to 37 stay at exactly 1.
  const int hold = static_cast<int>(0.040000003f * peakRate);
  EXPECT_EQ(hold, 27);
  EXPECT_LT(envelope[9], 0.001f) << "the start level releases too";
  for (int block = 10; block <= 10 + hold; ++block) ASSERT_EQ(envelope[block], 1.0f) << block;
  EXPECT_LT(envelope[10 + hold + 1], 1.0f);
  const int release = static_cast<int>(0.1f * peakRate);
  // The release takes 68 blocks after the hold, which puts the 1 percent point at block 104.
  EXPECT_NEAR(envelope[10 + hold + release - 1], 0.01f, 0.001f);
}

TEST(Slicer, TheEnvelopeIsTheSameForEveryChunkSize) {
  Source source;
  source.frames.resize(100000);
  unsigned int seed = 7;
  for (float& frame : source.frames) {
    // A fixed seed gives the same noise in every run; the multiplication wraps, as unsigned
    // arithmetic may.
    seed = seed * 1664525u + 1013904223u;
    frame = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    // About one frame in 16 stays loud and the rest drop to a twentieth, so attacks, holds and
    // releases run across the chunk borders.
    frame *= (seed >> 28) == 0 ? 1.0f : 0.05f;
  }
  const Input input = InputOf(source);
  unsigned int chunk = kWhole;
  float peakRate = 0.0f;
  Vantor::Array<float> whole;
  CreatePeakTable(input, chunk, peakRate, whole);
  for (const unsigned int request : kChunks) {
    unsigned int size = request;
    Vantor::Array<float> chunked;
    CreatePeakTable(input, size, peakRate, chunked);
    EXPECT_TRUE(chunked == whole) << request;
  }
}

TEST(Slicer, SensitivityFallsLinearlyInDecibelsFromMinus6ToMinus48) {
  struct Case {
    float sensitivity;
    double decibels;
  };
  // The scale is -6 - 42 x sensitivity in decibels, so 0.5 gives -27.
  for (const Case& c : {Case{0.0f, -6.0}, Case{0.5f, -27.0}, Case{1.0f, -48.0}})
    EXPECT_NEAR(20.0 * std::log10(ScaleSensitivity(c.sensitivity)), c.decibels, 0.01) << c.sensitivity;
  EXPECT_NEAR(ScaleSensitivity(0.0f), 0.50118f, 1e-5);
  EXPECT_NEAR(ScaleSensitivity(1.0f), 0.0039808f, 1e-7);
}

TEST(Slicer, FetchReadsBackFromOneFrameBeforeTheWindowThroughItsEnd) {
  struct Case {
    int a;
    int b;
    int first;
    unsigned int count;
  };
  Source source;
  source.frames = Silence(200);
  const Input input = InputOf(source);
  // For a = 100 and b = 10 the read covers frames 89 to 100: the window of 10 frames back, frame
  // 100 itself, and one more in front, so that a sign change at the window's first frame can be
  // seen. Near the start it is cut at frame 0, as with a = 5, which leaves 6 frames.
  for (const Case& c : {Case{100, 10, 89, 12}, Case{5, 10, 0, 6}, Case{11, 10, 0, 12}, Case{12, 10, 1, 12}}) {
    int first = -1;
    unsigned int count = 0;
    EXPECT_EQ(Fetch(input, c.a, c.b, first, count), source.frames.data() + c.first);
    EXPECT_EQ(first, c.first) << c.a << " " << c.b;
    EXPECT_EQ(count, c.count) << c.a << " " << c.b;
  }
}

std::string RunCommand(const std::string& command, int& status) {
  return Vantor::Testing::CommandOutput(command, &status);
}

class KnownOnsets : public Vantor::File::Testing::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    int status = 0;
    // The script's error output is joined to its normal output, so a failure below can show the
    // reason.
    const std::string errors =
        RunCommand("/usr/bin/python3 " KERF_ENGINE_TEST_DATA "/make_loops.py '" + mFolder + "' 2>&1", status);
    // A failed ASSERT in SetUp keeps the test body from running on missing files.
    ASSERT_EQ(status, 0) << errors;
  }

  std::vector<float> ReadFrames(const std::string& name) const {
    const std::string bytes = ReadNative(Native(name + ".f32"));
    std::vector<float> frames(bytes.size() / sizeof(float));
    // An empty vector may have a null buffer, which memcpy must not be given even for 0 bytes.
    if (!frames.empty()) std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
    return frames;
  }
};

TEST_F(KnownOnsets, EveryHitIsFoundWithin5msAtTheDefaultSensitivityAndSilenceAddsNothing) {
  std::istringstream manifest(ReadNative(Native("manifest.txt")));
  std::string line;
  unsigned int loops = 0;
  while (std::getline(manifest, line)) {
    // A line holds a name, a rate, and then the frame of each hit up to the line's end.
    std::istringstream fields(line);
    std::string name;
    float rate = 0.0f;
    fields >> name >> rate;
    std::vector<int> hits;
    for (int hit; fields >> hit;) hits.push_back(hit);
    SCOPED_TRACE(name);
    ++loops;

    Source source;
    source.frames = ReadFrames(name);
    const std::vector<Transient> transients = Detect(InputOf(source, rate), kWhole, true);
    std::vector<int> onsets;
    // Index 0 is the range start, not a detected onset, so it is skipped. Slice reports weak
    // onsets too; the sensitivity is applied here, by strength.
    for (std::size_t i = 1; i < transients.size(); ++i)
      if (transients[i].strength >= kDefaultThreshold) onsets.push_back(transients[i].frame);
    // At 44100 Hz, 5 ms are 220 frames.
    const auto within = [rate](int a, int b) { return std::abs(a - b) <= static_cast<int>(0.005f * rate); };
    for (const int hit : hits)
      EXPECT_TRUE(std::any_of(onsets.begin(), onsets.end(), [&](int onset) { return within(onset, hit); }))
          << "no onset within 5 ms of " << hit;
    // Only loops whose name ends in -none are checked for extra onsets; the others may have some.
    if (!name.ends_with("-none")) continue;
    for (const int onset : onsets)
      EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](int hit) { return within(onset, hit); }))
          << "an onset at " << onset << " over silence";
  }
  // Without this count, an empty or shortened manifest would pass with little or nothing tested.
  EXPECT_EQ(loops, 18u);
}

}  // namespace
}  // namespace Slicer

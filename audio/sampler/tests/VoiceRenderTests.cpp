/*
 * Checks the 256 voice-block routines, selected by an index whose bits switch on stereo, fade-out,
 * loop mode, extension, effects and sends. The tests write lane state straight into block 0, call
 * a routine with output planes of their own, and then inspect the samples, the lane state or both.
 * One test compares the whole family bit for bit with the scalar reference on random lanes; the
 * others pin down single behaviours with values worked out by hand or by NumPy. State carries over
 * from call to call, so a test that compares two renders must restore the lane state, and the
 * extension's frame counter where it is used, before the second.
 */
#include "audio/dsp/SamplePlayerV4.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/RenderMath.h"
#include "audio/sampler/tests/ScalarVoiceRender.h"
#include "audio/sampler/tests/VoiceTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

// The voice-block render family against the scalar reference and against
// golden values: the direct path, loops, fade-out, effects, sends and the
// engine-extension path, on blocks of the pool whose state the tests set.

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Stereo = DSP::Stereo<V4>;

// Frames 0 to 399 are the usual sample, so rangeLast is 399 in most of the worked cases below.
constexpr unsigned int kFrames = 400;
constexpr unsigned int kGuard = DSP::Sample::kPadding;
// Must be at least the total number of frames a test writes to one plane. The longest run here
// writes 58, and the rest of the plane shows writes past the end.
constexpr unsigned int kOut = 96;

/// Two planes of a sample with exactly the guard frames the render may read.
struct Planes {
  // The guards are zero on both sides of each plane, so an interpolated read next to an end sees
  // silence.
  explicit Planes(unsigned int frames = kFrames) : frames(frames), storage(2 * (frames + 2 * kGuard), 0.0f) {}
  // Skips whole planes with both their guards, then one leading guard, so index -kGuard is still
  // inside the storage. The lane state keeps these raw pointers, so the Planes object must outlive
  // the renders that use it.
  float* Plane(unsigned int channel) { return storage.data() + channel * (frames + 2 * kGuard) + kGuard; }
  unsigned int frames;
  std::vector<float> storage;
};

/// A stateless effect: mono x -> 0.75 x + 0.125 (so silence becomes sound),
/// stereo swaps its channels' mix.
void AffineMono(void*, V4* samples, unsigned int count) noexcept {
  for (unsigned int f = 0; f < count; ++f) samples[f] = samples[f] * Vantor::Vec::Splat(0.75f) + Vantor::Vec::Splat(0.125f);
}
void AffineStereo(void*, Stereo* samples, unsigned int count) noexcept {
  for (unsigned int f = 0; f < count; ++f) {
    // The left sample is saved because the next line overwrites it while the right one still needs
    // it. Left 1 and right 0.5 become 0.375 and 0.875.
    const V4 left = samples[f].left;
    samples[f].left = samples[f].right * Vantor::Vec::Splat(0.5f) + Vantor::Vec::Splat(0.125f);
    samples[f].right = left - samples[f].right * Vantor::Vec::Splat(0.25f);
  }
}
/// What the recording effect saw, frame by frame (lane vectors, left then right).
std::vector<V4>& Recorded() {
  // One log is shared by all recording effects and tests, so it has to be cleared before a test
  // reads it. Its capacity is fixed up front, and recording stops when it is full instead of
  // growing.
  static std::vector<V4> recorded = ReservedLog<V4>(1 << 14);
  return recorded;
}
void RecordMono(void*, V4* samples, unsigned int count) noexcept {
  for (unsigned int f = 0; f < count; ++f)
    LogIfRoom(Recorded(), samples[f]);
}
void RecordStereo(void*, Stereo* samples, unsigned int count) noexcept {
  // Both vectors of a frame are stored or neither is, so left and right keep their alternating
  // places. The test leaves room for two: at capacity 8 a size of 6 passes and 7 does not.
  for (unsigned int f = 0; f < count; ++f)
    if (Recorded().size() + 1 < Recorded().capacity()) Recorded().push_back(samples[f].left), Recorded().push_back(samples[f].right);
}
/// Calls of the counting effect, and the frames of its last call.
unsigned int countedCalls = 0, countedFrames = 99;
// Counts the call even when count is 0, which is what the test for empty calls relies on.
void CountMono(void*, V4*, unsigned int count) noexcept { ++countedCalls, countedFrames = count; }
void CountStereo(void*, Stereo*, unsigned int count) noexcept { ++countedCalls, countedFrames = count; }
void Nothing(void*, std::uint32_t) noexcept {}
void NoUpdate(void*, const V4&, const float*, const V4*) noexcept {}
void NoDestruct(void*) {}

/// Two effect entries laid out as a processor's run lays them out.
class FakeChain {
 public:
  // Distance in bytes from one entry to the next: the entry's own overhead plus 16 bytes for the
  // effect's data.
  static constexpr std::uint16_t kStride = Nodal::VoiceFX::Instance::kOverhead + 16;
  FakeChain(Nodal::VoiceFX::Callbacks::ProcessMonoFn mono0, Nodal::VoiceFX::Callbacks::ProcessStereoFn stereo0,
            Nodal::VoiceFX::Callbacks::ProcessMonoFn mono1, Nodal::VoiceFX::Callbacks::ProcessStereoFn stereo1) {
    Set(0, mono0, stereo0);
    Set(1, mono1, stereo1);
  }
  // The pointer leads into this object's own storage, so the chain must live as long as a block
  // renders through it.
  Nodal::VoiceFX::Instance* First() { return At(0); }

 private:
  Nodal::VoiceFX::Instance* At(unsigned int i) {
    return reinterpret_cast<Nodal::VoiceFX::Instance*>(mStorage + i * kStride);
  }
  void Set(unsigned int i, Nodal::VoiceFX::Callbacks::ProcessMonoFn mono, Nodal::VoiceFX::Callbacks::ProcessStereoFn stereo) {
    // Builds the entry in place in the raw storage. The stride is written into the entry too, and
    // must equal the spacing used by At.
    new (At(i)) Nodal::VoiceFX::Instance{{&Nothing, &NoUpdate, mono, stereo}, &NoDestruct, kStride, 0};
  }
  alignas(16) unsigned char mStorage[2 * kStride] = {};
};

/// An extension that renders a ramp of its own (lane l, frame n of its
/// life: 0.01 n + 0.1 l - 0.2, the right channel negated) and returns a
/// fixed lane mask.
class RampExtension final : public VoiceBlockX {
  VANTOR_OBJECT_CLASS(RampExtension, VoiceBlockX, "Sampler::Testing::RampExtension")
 public:
  void Start(VoiceBlockImpl&, std::uint32_t, double, double, float, bool, const float*,
             const DSP::Integral32*) noexcept override {}
  void Update(VoiceBlockImpl&, const V4&, const V4&, const V4&) noexcept override {}
  V4 ProcessSamples(unsigned int count, V4* samples) noexcept override {
    // Each frame advances the counter shared by both overloads, so one call continues the ramp
    // where the last one stopped.
    for (unsigned int f = 0; f < count; ++f) samples[f] = Next();
    ++calls;
    return mask;
  }
  V4 ProcessSamples(unsigned int count, Stereo* samples) noexcept override {
    for (unsigned int f = 0; f < count; ++f) {
      samples[f].left = Next();
      samples[f].right = -samples[f].left;
    }
    ++calls;
    return mask;
  }
  V4 GetPosition(const VoiceBlockImpl&) const noexcept override { return V4{}; }

  // Tests set this back to 0 before each of two renders that should hear the same ramp.
  unsigned int frame = 0;
  unsigned int calls = 0;
  // All bits set in lanes 0 and 2, so the default mask reads as lane bits 5.
  V4 mask = (V4)Vantor::Vec::TypeI4{-1, 0, -1, 0};

 private:
  V4 Next() noexcept {
    // Frame 3 gives n = 0.03 and the lanes -0.17, -0.07, 0.03 and 0.13.
    const float n = 0.01f * static_cast<float>(frame++);
    return V4{n - 0.2f, n - 0.1f, n, n + 0.1f};
  }
};

/// Output planes of the six pointers, each kOut floats.
struct Outputs {
  // A fill other than zero tells adding from overwriting: a routine that adds silence leaves the
  // fill in place.
  explicit Outputs(float fill = 0.0f) {
    for (auto& channel : channels) channel.assign(kOut, fill);
  }
  BufferInfo Info(V4* voiceBuffer) {
    BufferInfo info{Vantor::Vec::Splat(2.0f), voiceBuffer, {}};
    // The info holds pointers into the vectors, so they must not be resized while it is in use.
    // Two infos over different Outputs never share a plane unless a test redirects one.
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = channels[c].data();
    return info;
  }
  std::vector<float> channels[BufferInfo::kChannels];
};

// Stricter than comparing floats: 0.0 and -0.0 differ here, while two NaNs with the same bits are
// equal. Masks need this, since an all-ones lane is a NaN as a float.
bool SameBits(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

/// A lane of a mask: all bits set for on.
float Forward(bool on) {
  // The bits are copied and not converted, because converting -1 would give the number -1.0f and
  // not a full mask.
  const std::int32_t bits = on ? -1 : 0;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Fixture that renders block 0 by routine index, with the test's own effect chain and extension in
// place of the prepared ones. Helpers set up lanes: Steady frees all four and fills one, Loop then
// adds a loop to it, and Left renders and returns the left main output.
class VoiceRender : public VoiceTest {
 protected:
  VoiceRender() {
    const Nodal::VoiceFX::Map& effects = Player().GetTables().GetVoiceFXMap();
    Nodal::VoiceFX::SetSlot(PlayerGroup().GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    Nodal::VoiceFX::SetSlot(PlayerGroup().GetVoiceFX(), 1, {effects.GetType(12).key, true, 0});
    Prepare();
    // Both pointers are set after Prepare. They refer to members of the fixture, which exist
    // before this body runs and outlive the test body.
    block().fxEntries = chain.First();
    block().extension = &extension;
  }

  VoiceBlockImpl& block() const noexcept { return Block(0); }
  // The same block as above, seen as the plain lane state that the tests copy and compare byte by
  // byte.
  VoiceBlockState& state() const noexcept { return Block(0); }
  V4* VoiceBuffer() const noexcept { return Player().GetVoiceBuffer(); }
  void Render(unsigned int index, BufferInfo& info, unsigned int count) {
    // Index bits as the tests use them: 1 stereo, 2 fade-out, 4 plain loop, 8 cross-fade loop,
    // both together (12) ping-pong, 16 extension, 32 effects, 64 send 1, 128 send 2.
    ComponentImpl::VoiceBlockRoutine(index)(PlayerGroup(), block(), info, count);
  }

  /// Lane lane plays planes steadily: level 1 from the first frame, gains
  /// 1 left and right, forward from position at increment over the whole
  /// sample, no fade, no loop; the other lanes are free.
  void Steady(Planes& planes, double position, double increment, unsigned int lane = 0) {
    VoiceBlockState& s = state();
    // Clears loops, fades and gains left over from an earlier case, so Loop and any special fade
    // or envelope must be set after Steady.
    for (unsigned int l = 0; l < 4; ++l) FreeLane(l);
    s.samplePlanes[0][lane] = planes.Plane(0);
    s.samplePlanes[1][lane] = planes.Plane(1);
    s.rangeFirst[lane] = 0.0f;
    s.rangeLast[lane] = static_cast<float>(planes.frames - 1);
    // The direction mask has to agree with the sign of the increment. An increment of 0 counts as
    // backward.
    s.forwardMask[lane] = Forward(increment > 0.0);
    s.position[lane] = position;
    s.increment[lane] = increment;
    s.gainLeft[lane] = s.gainRight[lane] = 1.0f;
  }
  /// A lane that holds no voice (its envelope flat at 1).
  void FreeLane(unsigned int l) {
    VoiceBlockState& s = state();
    // Four floats into the null sample, so a read one frame before position 0 is still inside the
    // array.
    s.samplePlanes[0][l] = s.samplePlanes[1][l] = DSP::SamplePlayerV4::st_null + 4;
    s.rangeFirst[l] = 0.0f;
    s.rangeLast[l] = 1.0f;
    s.forwardMask[l] = Forward(false);
    // Backward at position 0 with rangeFirst 0 fails the strict end test, so a free lane drops out
    // of the alive mask.
    s.position[l] = s.increment[l] = 0.0;
    s.loopingMask[l] = Forward(false);
    s.gainLeft[l] = s.gainRight[l] = 0.0f;
    // At rate 1 the fade reaches full gain one frame from the end, which for a playing lane means
    // practically no fade.
    s.fadeOutRate[l] = 1.0f;
    RiseAndHold(s, l, 0.0f);
  }
  /// Lane l loops loopStart for length frames (cross-fade span span).
  void Loop(unsigned int l, float loopStart, float length, float span = 1.0f) {
    VoiceBlockState& s = state();
    s.loopStart[l] = loopStart;
    s.loopLength[l] = s.loopLengthBase[l] = length;
    // The last frame inside the loop, not the one after it: start 100 and length 50 give 149.
    s.loopEnd[l] = (loopStart + -1.0f) + length;
    s.crossfadeSpan[l] = span;
    s.crossfadeRate[l] = 1.0f / span;
    // Marks the lane as looping; which kind of loop is played depends on the routine index.
    s.loopingMask[l] = Forward(true);
  }

  /// Renders count frames of lane 0 by index and returns the left output.
  std::vector<float> Left(unsigned int index, unsigned int count) {
    // Starts from zeroed planes on every call, so the result is this call's signal alone. The lane
    // state is not reset, and successive calls continue the voice. The count may be at most kOut.
    Outputs out;
    BufferInfo info = out.Info(VoiceBuffer());
    Render(index, info, count);
    return std::vector<float>(out.channels[0].begin(), out.channels[0].begin() + count);
  }

  FakeChain chain{&AffineMono, &AffineStereo, &RecordMono, &RecordStereo};
  RampExtension extension;
};

/// Random lanes: three voices over random ranges, loops, fades, envelopes,
/// directions and gains, positions also outside their range, and a free lane.
void Randomise(VoiceBlockState& s, Planes& planes, std::mt19937& random, bool ownRight) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), signal(-1.0f, 1.0f);
  for (unsigned int c = 0; c < 2; ++c)
    for (unsigned int f = 0; f < planes.frames; ++f) planes.Plane(c)[f] = signal(random);
  // The argument must not be 0. The tightest use is last - loopStart, which is at least 300 - 198
  // = 102.
  const auto below = [&](unsigned int n) { return static_cast<unsigned int>(random() % n); };
  for (unsigned int l = 0; l < 3; ++l) {
    s.samplePlanes[0][l] = planes.Plane(0);
    // Without ownRight both channels read plane 0, as for a mono sample.
    s.samplePlanes[1][l] = ownRight ? planes.Plane(1) : planes.Plane(0);
    const unsigned int first = below(50), last = kFrames - 1 - below(100);
    s.rangeFirst[l] = static_cast<float>(first);
    s.rangeLast[l] = static_cast<float>(last);
    const unsigned int loopStart = first + below(150);
    // One lane in four on average gets a tiny loop of 1 to 5 frames, so that a single step can
    // pass several loop lengths.
    const unsigned int length = below(4) == 0 ? 1 + below(5) : 1 + below(last - loopStart);
    s.loopStart[l] = static_cast<float>(loopStart);
    // The factor 0.75 makes fractional lengths, such as 3.75 from 5. The lower bound keeps a
    // length of 1 from shrinking to 0.75.
    s.loopLength[l] = s.loopLengthBase[l] = std::fmax(static_cast<float>(length) * (below(3) == 0 ? 0.75f : 1.0f), 1.0f);
    s.loopEnd[l] = (s.loopStart[l] + -1.0f) + s.loopLength[l];
    s.crossfadeSpan[l] = static_cast<float>(below(30)) + 1.0f;
    s.crossfadeRate[l] = 1.0f / s.crossfadeSpan[l];
    s.fadeOutSpan[l] = static_cast<float>(below(100)) + 1.0f;
    s.fadeOutRate[l] = 1.0f / s.fadeOutSpan[l];
    // Steps run from 0.2 to about 7.9 frames, and roughly a third of the lanes play backward.
    const double step = 0.2 + 7.7 * unit(random);
    s.increment[l] = below(3) == 0 ? -step : step;
    s.forwardMask[l] = Forward(s.increment[l] > 0.0);
    // Up to five frames outside the range at either end, so the clamping of reads is exercised
    // too.
    s.position[l] = first - 5.0 + (last - first + 10.0) * unit(random) + 0.001 * unit(random);
    s.loopingMask[l] = Forward(below(2) == 0);
    s.gainLeft[l] = 1.3f * unit(random);
    s.gainRight[l] = 1.3f * unit(random);
    s.ampEnvParams.attackStep[l] = 0.1f * unit(random);
    s.ampEnvParams.holdEnd[l] = 0.5f + 2.5f * unit(random);
    s.ampEnv.phase[l] = 3.0f * unit(random);
    s.ampEnv.stageMult[l] = 0.9f + 0.1f * unit(random);
    s.ampEnv.fallGain[l] = unit(random);
    s.ampEnv.baseLevel[l] = 0.5f * unit(random);
    s.ampEnv.fallSpan[l] = 0.5f * unit(random);
    s.ampEnv.level[l] = unit(random);
  }
  // Lane 3 is made free, but its gains, fade and envelope keep what they held. Tests therefore
  // copy the state after this call and don't expect a second call to rebuild it.
  s.samplePlanes[0][3] = s.samplePlanes[1][3] = DSP::SamplePlayerV4::st_null + 4;
  s.rangeFirst[3] = 0.0f;
  s.rangeLast[3] = 1.0f;
  s.forwardMask[3] = Forward(false);
  s.position[3] = s.increment[3] = 0.0;
  s.loopingMask[3] = Forward(false);
  // Lane 2 is the level of send 1. Values in braces are evaluated left to right, so the two draws
  // come in a fixed order.
  s.levelCurrent = V4{1.0f, 0.0f, unit(random), 2.0f * unit(random)};
}

TEST_F(VoiceRender, EveryMemberMatchesTheScalarReferenceBitForBit) {
  // The counts include 0 and lengths that are not multiples of four. Together they fill 58 of the
  // 96 frames, and the untouched 38 are compared as well.
  const unsigned int calls[] = {32, 5, 0, 17, 4};
  for (unsigned int index = 0; index < 256; ++index) {
    // A seed per index makes a failure repeatable for that index alone.
    std::mt19937 random(1000 + index);
    Planes planes;
    Randomise(state(), planes, random, (index & 1u) != 0);
    VoiceBlockState reference;
    // A byte copy carries any padding along, which the byte comparison of the whole state below
    // also covers.
    std::memcpy(&reference, &state(), sizeof reference);
    Outputs out(0.25f), expected(0.25f);
    alignas(16) V4 buffer[64];
    // The reference starts from the same buffer contents, so frames that neither side writes also
    // compare equal.
    std::memcpy(buffer, VoiceBuffer(), sizeof buffer);
    BufferInfo info = out.Info(VoiceBuffer()), expectedInfo = expected.Info(buffer);
    const ScalarPeers peers{chain.First(), 2, &extension};
    for (unsigned int count : calls) {
      // Both renders draw on the same extension object, so its ramp is rewound before each of
      // them.
      extension.frame = 0;
      Render(index, info, count);
      extension.frame = 0;
      ScalarVoiceRender::Render(index, reference, peers, expectedInfo, buffer, count);
      ASSERT_TRUE(SameBits(&reference, &state(), sizeof reference)) << "lane state of index " << index;
      ASSERT_TRUE(SameBits(buffer, VoiceBuffer(), sizeof buffer)) << "voice buffer of index " << index;
      // Moves the planes on by hand, so the calls lie end to end and a later call cannot hide an
      // error of an earlier one.
      for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] += count, expectedInfo.channels[c] += count;
    }
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) {
      ASSERT_TRUE(SameBits(out.channels[c].data(), expected.channels[c].data(), kOut * sizeof(float)))
          << "output " << c << " of index " << index;
    }
  }
}

TEST_F(VoiceRender, TheEntriesAreDistinctAndBitsOneToThreeChangeNothingOnTheExtensionPath) {
  std::set<ComponentImpl::VoiceBlockRenderFn> entries;
  for (unsigned int index = 0; index < 256; ++index) entries.insert(ComponentImpl::VoiceBlockRoutine(index));
  EXPECT_EQ(entries.size(), 256u);
  // Setting bit 4 again after each step visits just the extension indices: 31 is followed by 32 |
  // 16 = 48, and 255 by 272, which ends the loop.
  for (unsigned int index = 16; index < 256; index = (index + 1) | 16u) {
    // Keeps the 16 base indices with bits 1 to 3 clear; the inner loop adds the eight combinations
    // of those bits.
    if (index & 14u) continue;
    std::mt19937 random(index);
    Planes planes;
    Randomise(state(), planes, random, true);
    VoiceBlockState start;
    std::memcpy(&start, &state(), sizeof start);
    Outputs first;
    for (unsigned int bits = 0; bits < 16; bits += 2) {
      // Each variant starts from the same lanes and the same ramp, so a difference can come from
      // the index bits alone.
      std::memcpy(&state(), &start, sizeof start);
      extension.frame = 0;
      Outputs out;
      BufferInfo info = out.Info(VoiceBuffer());
      Render(index | bits, info, 19);
      if (bits == 0) first = out;
      for (unsigned int c = 0; c < BufferInfo::kChannels; ++c)
        ASSERT_EQ(out.channels[c], first.channels[c]) << "index " << (index | bits) << " output " << c;
    }
  }
}

TEST_F(VoiceRender, ASineAnOctaveDownIsTheHermiteOfNumpyAndPeaksAtHalfItsFrequency) {
  // 4800 frames at half speed read up to about frame 2400, well short of the 2600 available, so
  // the end of the sample plays no part.
  constexpr unsigned int kSine = 2600, kRendered = 4800;
  Planes planes(kSine);
  std::vector<float> sine(kSine);
  for (unsigned int f = 0; f < kSine; ++f)
    planes.Plane(0)[f] = sine[f] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * f / 48000.0));
  Steady(planes, 0.0, 0.5);  // pitch -12: 2^(-1) at equal sample and output rates
  std::vector<float> rendered;
  for (unsigned int done = 0; done < kRendered; done += 32) {
    const std::vector<float> left = Left(0, 32);
    rendered.insert(rendered.end(), left.begin(), left.end());
  }
  // The script repeats the interpolation in single precision, in a fixed order of operations, with
  // tiny results set to zero. The 16 zeros in front of x make pad[i + 16] the frame x[i]. One more
  // value follows the 4800 samples: the frequency of the strongest spectral bin.
  const std::vector<double> golden = Numpy(
      "f32 = np.float32\n"
      "pad = np.concatenate([np.zeros(16, f32), x, np.zeros(16, f32)])\n"
      "p = (np.arange(4800, dtype=np.float64) * 0.5).astype(f32)\n"
      "p = np.minimum(np.maximum(p, f32(0)), f32(len(x) - 1))\n"
      "i = np.trunc(p).astype(np.int64)\n"
      "f = (p - i.astype(f32)).astype(f32)\n"
      "ym1, y0, y1, y2 = pad[i + 15], pad[i + 16], pad[i + 17], pad[i + 18]\n"
      "c = (y1 - ym1) * f32(0.5)\n"
      "v = y0 - y1\n"
      "w = c + v\n"
      "a = ((y2 - y0) * f32(0.5) + v) + w\n"
      "b = w + a\n"
      "r = ((a * f - b) * f + c) * f + y0\n"
      "r = np.where(np.abs(r) < np.finfo(f32).tiny, f32(0), r)\n"
      "spectrum = np.abs(np.fft.rfft(r.astype(np.float64) * np.hanning(len(r))))\n"
      "y = np.concatenate([r.astype(np.float64), [np.argmax(spectrum) * 48000.0 / len(r)]])\n",
      sine);
  ASSERT_EQ(golden.size(), kRendered + 1);
  // Compared exactly, since both sides should round in the same way at each step.
  for (unsigned int f = 0; f < kRendered; ++f) ASSERT_EQ(rendered[f], static_cast<float>(golden[f])) << "frame " << f;
  // A bin is 48000 / 4800 = 10 Hz wide, so 500 Hz falls exactly on bin 50.
  EXPECT_DOUBLE_EQ(golden[kRendered], 500.0);
}

TEST_F(VoiceRender, ASilentRightChannelGivesExactlyZeroOnEveryRightOutput) {
  Planes planes;
  for (unsigned int f = 0; f < kFrames; ++f) planes.Plane(0)[f] = std::sin(0.1f * f);
  Steady(planes, 3.25, 1.37);
  // Send levels other than zero, so a leak into a right send would be audible in the output.
  state().levelCurrent = V4{1.0f, 0.0f, 0.7f, 1.3f};
  // The fixture's stereo effect mixes left into right and adds an offset, so recorders that leave
  // the samples alone take its place.
  FakeChain recorders(&RecordMono, &RecordStereo, &RecordMono, &RecordStereo);
  for (unsigned int index : {1u, 1u | 64u | 128u, 1u | 32u | 192u}) {
    if (index & 32u) block().fxEntries = recorders.First();
    Outputs out;
    BufferInfo info = out.Info(VoiceBuffer());
    Render(index, info, 32);
    // Odd channels are the right sides of the main pair and the two sends.
    for (unsigned int c : {1u, 3u, 5u})
      for (unsigned int f = 0; f < 32; ++f) ASSERT_EQ(out.channels[c][f], 0.0f) << "index " << index << " channel " << c;
    // Guards against passing with a silent voice.
    EXPECT_NE(out.channels[0][5], 0.0f);
    block().fxEntries = chain.First();
  }
}

TEST_F(VoiceRender, AFadeOutFallsToZeroOverItsLengthPlusOneFrames) {
  struct Case {
    float length;
    unsigned int distance;
    float gain;
  };
  // The gain is the distance to the end divided by length + 1, at most 1. With length 99, distance
  // 50 gives 0.5 and distance 100 gives 1.
  const Case cases[] = {{1.0f, 3, 1.0f}, {1.0f, 2, 1.0f}, {1.0f, 1, 0.5f}, {1.0f, 0, 0.0f},
                        {99.0f, 100, 1.0f}, {99.0f, 50, 0.5f}, {99.0f, 1, 0.01f}, {99.0f, 0, 0.0f}};
  Planes planes;
  // A constant 1 makes the output equal the gain. The positions are whole frames, so the zero
  // guards beside the ends do not blend in.
  for (unsigned int f = 0; f < kFrames; ++f) planes.Plane(0)[f] = 1.0f;
  for (const Case& c : cases) {
    for (bool forward : {true, false}) {
      Steady(planes, 0.0, forward ? 1.0 : -1.0);
      state().fadeOutRate[0] = 1.0f / (c.length + 1.0f);
      // The distance counts toward the end the voice is moving to: frame 399 forward, frame 0
      // backward.
      state().position[0] = forward ? kFrames - 1.0 - c.distance : c.distance;
      EXPECT_FLOAT_EQ(Left(2, 1)[0], c.gain) << "length " << c.length << " distance " << c.distance;
    }
  }
}

TEST_F(VoiceRender, ACallOfNoFramesTouchesNothingButTheAliveMask) {
  FakeChain counters(&CountMono, &CountStereo, &CountMono, &CountStereo);
  block().fxEntries = counters.First();
  for (unsigned int index : {0u, 7u, 12u, 33u, 255u - 16u, 16u, 49u | 192u}) {
    countedCalls = 0;
    // A value no call passes here, so a recorded 0 proves that the effect was really called with
    // 0.
    countedFrames = 99;
    std::mt19937 random(index);
    Planes planes;
    Randomise(state(), planes, random, true);
    // Cleared so that the mask found afterwards must have been written by the call.
    state().aliveMask = V4{};
    VoiceBlockState before;
    std::memcpy(&before, &state(), sizeof before);
    Outputs out(0.5f);
    BufferInfo info = out.Info(VoiceBuffer());
    const unsigned int calls = extension.calls;
    Render(index, info, 0);
    for (const auto& channel : out.channels) EXPECT_EQ(channel, std::vector<float>(kOut, 0.5f)) << index;
    // These comparisons have to come before the scalar render further down, which changes the
    // saved state.
    EXPECT_TRUE(SameBits(&before.position, &state().position, sizeof before.position)) << index;
    EXPECT_TRUE(SameBits(&before.ampEnv, &state().ampEnv, sizeof before.ampEnv)) << index;
    // The chain has two entries, hence two calls whenever the effects bit is set.
    EXPECT_EQ(countedCalls, (index & 32u) ? 2u : 0u) << "each effect is called, also for no frames";
    if (index & 32u) {
      EXPECT_EQ(countedFrames, 0u);
    }
    if (index & 16u) {
      EXPECT_EQ(extension.calls, calls + 1) << "the extension is asked for 0 frames";
      EXPECT_TRUE(SameBits(&state().aliveMask, &extension.mask, sizeof(V4)));
    } else {
      alignas(16) V4 buffer[64];
      BufferInfo unused = out.Info(buffer);
      ScalarVoiceRender::Render(index, before, {chain.First(), 2, &extension}, unused, buffer, 0);
      EXPECT_TRUE(SameBits(&state().aliveMask, &before.aliveMask, sizeof(V4))) << index;
      // Bit 3 is lane 3, which Randomise leaves without a voice.
      EXPECT_EQ(Detail::LaneBits((Detail::I4)state().aliveMask) & 8u, 0u) << "the free lane ends";
    }
  }
}

TEST_F(VoiceRender, TheAliveMaskComparesTheUnclampedPositionStrictly) {
  Planes planes;
  struct Case {
    double position, increment;
    bool looping, alive;
  };
  // The test looks at the position after the step. 398 + 1 reaches rangeLast 399 and ends the
  // voice, while 397 + 1 is still below it; backward, 1 - 1 reaches 0 and ends. A looping lane
  // stays alive even far past the range.
  const Case cases[] = {{kFrames - 2.0, 1.0, false, false}, {kFrames - 3.0, 1.0, false, true},
                        {1.0, -1.0, false, false},          {2.0, -1.0, false, true},
                        {kFrames + 40.0, 1.0, true, true},   {kFrames - 1.0, -1.0, false, true}};
  for (const Case& c : cases) {
    Steady(planes, c.position, c.increment);
    state().loopingMask[0] = Forward(c.looping);
    Left(0, 1);
    // Exactly 1 or 0: the three free lanes must not appear in the mask either.
    EXPECT_EQ(Detail::LaneBits((Detail::I4)state().aliveMask), c.alive ? 1u : 0u) << c.position;
  }
}

TEST_F(VoiceRender, APlainLoopWrapsByWholeLengthsInBothDirections) {
  Planes planes;
  struct Case {
    double position, increment;
    float loopStart, length;
    double after;
  };
  // The loop is 100 to 149. In the third case 102 + 7.5 = 109.5 lies 2.375 lengths of 4 past the
  // start, so two lengths come off and 101.5 remains. Backward, 99.5 gains one length and becomes
  // 149.5.
  const Case cases[] = {{147.0, 1.0, 100.0f, 50.0f, 148.0},  {148.0, 1.0, 100.0f, 50.0f, 149.0},
                        {102.0, 7.5, 100.0f, 4.0f, 101.5},   {100.0, -0.5, 100.0f, 50.0f, 149.5},
                        {100.25, -0.5, 100.0f, 50.0f, 99.75 + 50.0}};
  for (const Case& c : cases) {
    Steady(planes, c.position, c.increment);
    Loop(0, c.loopStart, c.length);
    Left(4, 1);
    EXPECT_EQ(state().position[0], c.after) << c.position << " + " << c.increment;
  }
  // 150 wraps to 100, or stays once when the refined quotient lands below 1.
  Steady(planes, 149.0, 1.0);
  Loop(0, 100.0f, 50.0f);
  Left(4, 1);
  // From 150 the second call steps to 151 and wraps to 101, hence the two accepted results.
  if (state().position[0] == 150.0) Left(4, 1);
  EXPECT_TRUE(state().position[0] == 100.0 || state().position[0] == 101.0) << state().position[0];
}

TEST_F(VoiceRender, ALoopingLaneInsideItsLoopKeepsTheDoublePositionSum) {
  // Both loop modes used to store every position in single precision: a
  // transposed voice deep in a long loop detuned, and froze past 2^23.
  Planes planes;
  for (unsigned int index : {4u, 8u}) {
    Steady(planes, 100000.0, 0.3);
    // The loop is 2^24 frames long, so the positions stay inside it although the sample has just
    // 400 frames; reads are clamped to the range.
    Loop(0, 0.0f, 16777216.0f);
    Left(index, 1);
    EXPECT_EQ(state().position[0], 100000.0 + 0.3) << index;
    Steady(planes, 9000000.0, 44100.0 / 48000.0);
    Loop(0, 0.0f, 16777216.0f);
    for (unsigned int i = 0; i < 100; ++i) Left(index, 32);
    double expected = 9000000.0;
    // Repeats the additions one by one, because a single multiplication would round differently.
    // 3200 steps of 0.91875 move the position by about 2940 frames, with no wrap.
    for (unsigned int i = 0; i < 3200; ++i) expected += 44100.0 / 48000.0;
    EXPECT_EQ(state().position[0], expected) << index;
  }
}

TEST_F(VoiceRender, ACrossFadeLoopBlendsTowardTheAudioOneLoopLengthBack) {
  Planes planes;
  for (unsigned int f = 0; f < kFrames; ++f) planes.Plane(0)[f] = static_cast<float>(f);
  struct Case {
    double p;
    float value;
  };
  // A ramp reads back its position; the partner is 50 frames lower.
  const Case cases[] = {{138.0, 138.0f}, {143.5, 0.5f * 93.5f + 0.5f * 143.5f}, {149.0, 99.0f}, {149.5, 99.5f}};
  for (const Case& c : cases) {
    // The step is almost zero but positive, so the lane counts as forward and the first frame is
    // read at p itself.
    Steady(planes, c.p, 0.0001);
    Loop(0, 100.0f, 50.0f, 11.0f);
    EXPECT_FLOAT_EQ(Left(8, 1)[0], c.value) << c.p;
  }
  // The partner is clamped at frame 0 and interpolated at the read's fraction.
  Steady(planes, 10.25, 0.0001);
  Loop(0, 3.0f, 20.0f, 21.0f);
  // loopEnd is 3 - 1 + 20 = 22, so the factor is 9.25 / 21, about 0.44. The partner at 10.25 - 20
  // would lie before the sample, so it reads 0.25 instead.
  const float t = std::fmin(std::fmax(((21.0f + 10.25f) - 22.0f) * (1.0f / 21.0f), 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Left(8, 1)[0], 0.25f * t + (1.0f - t) * 10.25f);
  // A loop shorter than the cross-fade stays blended at its start.
  Steady(planes, 100.0, 0.0001);
  Loop(0, 100.0f, 5.0f, 11.0f);
  // loopEnd is 104, so the first loop frame already has the factor (11 + 100 - 104) / 11 = 7 / 11,
  // with its partner at 95.
  const float factor = 7.0f * (1.0f / 11.0f);
  EXPECT_FLOAT_EQ(Left(8, 1)[0], 95.0f * factor + (1.0f - factor) * 100.0f);
}

TEST_F(VoiceRender, APingPongLoopTurnsOnlyPastItsBounds) {
  Planes planes;
  struct Case {
    double position, increment;
    double after, step;
  };
  // The bounds are 100 and 149. Reaching 149 exactly does not turn; 149.25 is mirrored to 298 -
  // 149.25 = 148.75 and the step changes sign. Likewise 99.5 becomes 200 - 99.5 = 100.5. From 300
  // backward the voice is still on its way into the loop and keeps its direction.
  const Case cases[] = {{148.0, 1.0, 149.0, 1.0},
                        {148.25, 1.0, 148.75, -1.0},
                        {100.5, -1.0, 100.5, 1.0},
                        {300.0, -1.0, 299.0, -1.0}};
  for (const Case& c : cases) {
    Steady(planes, c.position, c.increment);
    Loop(0, 100.0f, 50.0f);
    Left(12, 1);
    EXPECT_EQ(state().position[0], c.after) << c.position;
    EXPECT_EQ(state().increment[0], c.step) << c.position;
  }
}

TEST_F(VoiceRender, APassThroughChainMatchesTheDirectPathAndARecordingEffectHearsTheFadedSignal) {
  Planes planes;
  FakeChain recorders(&RecordMono, &RecordStereo, &RecordMono, &RecordStereo);
  for (unsigned int f = 0; f < kFrames; ++f) planes.Plane(0)[f] = planes.Plane(1)[f] = std::sin(0.05f * f);
  for (unsigned int stereo : {0u, 1u}) {
    Steady(planes, 330.0, 1.25);
    // The fade begins 61 frames before the end. The voice starts 69 frames away and stops about 30
    // away, so the block holds both full and falling gain.
    state().fadeOutRate[0] = 1.0f / 61.0f;
    state().ampEnvParams.attackStep[0] = 0.01f;
    state().ampEnv.phase[0] = 0.0f;
    VoiceBlockState start;
    std::memcpy(&start, &state(), sizeof start);
    const std::vector<float> direct = Left(2 | stereo, 32);
    std::memcpy(&state(), &start, sizeof start);
    block().fxEntries = recorders.First();
    // Drops what earlier renders logged; the index check below assumes that the first recorder's
    // block starts at 0.
    Recorded().clear();
    const std::vector<float> chained = Left(2 | 32 | stereo, 32);
    block().fxEntries = chain.First();
    // A relative tolerance and not equality, since the two paths may apply fade, level and gains
    // in different order and round differently.
    for (unsigned int f = 0; f < 32; ++f) EXPECT_NEAR(chained[f], direct[f], 1e-6f * std::fabs(direct[f])) << f;
    // Level 1 throughout: what the direct path outputs is the faded signal.
    std::memcpy(&state(), &start, sizeof start);
    // Phase 1 with no attack step holds the level at 1, which takes the envelope out of the
    // signal.
    state().ampEnvParams.attackStep[0] = 0.0f;
    state().ampEnv.phase[0] = 1.0f;
    const std::vector<float> faded = Left(2 | stereo, 32);
    const unsigned int stride = 2 * (stereo + 1);  // two recording effects
    // Each recorder logs one vector per frame in mono and two in stereo, so 64 or 128 are expected
    // in total.
    ASSERT_EQ(Recorded().size(), 32u * stride);
    // The first recorder's whole block comes before the second's. Within it the left vector of
    // frame f is at f * (stereo + 1), and element 0 is lane 0.
    for (unsigned int f = 0; f < 32; ++f) EXPECT_EQ(Recorded()[f * (stereo + 1)][0], faded[f]) << f;
  }
}

TEST_F(VoiceRender, SendsAddAtTheirLevelAfterTheMainPairAndOnlyWhenRouted) {
  Planes planes;
  for (unsigned int f = 0; f < kFrames; ++f) planes.Plane(0)[f] = std::cos(0.07f * f);
  for (unsigned int path : {0u, 32u, 16u}) {
    // Level 0 adds zeros and advances.
    Steady(planes, 10.0, 1.0);
    // Lane 2 is 0 here, so send 1 is routed but silent, and the 0.5 fill must survive.
    state().levelCurrent = V4{1.0f, 0.0f, 0.0f, 1.0f};
    Outputs out(0.5f);
    BufferInfo info = out.Info(VoiceBuffer());
    Render(64 | path, info, 20);
    EXPECT_EQ(out.channels[2], std::vector<float>(kOut, 0.5f)) << path;
    EXPECT_EQ(out.channels[4], std::vector<float>(kOut, 0.5f)) << "an unrouted send writes nothing";
    // Send 1 at unity into the main pair doubles it.
    Steady(planes, 10.0, 1.0);
    state().levelCurrent = V4{1.0f, 0.0f, 1.0f, 1.0f};
    Outputs single, doubled;
    BufferInfo one = single.Info(VoiceBuffer());
    VoiceBlockState start;
    std::memcpy(&start, &state(), sizeof start);
    extension.frame = 0;
    Render(path, one, 20);
    std::memcpy(&state(), &start, sizeof start);
    BufferInfo both = doubled.Info(VoiceBuffer());
    // Points send 1 at the main planes. The result is doubled if the send adds to what is already
    // there; overwriting would give the single signal.
    both.channels[2] = both.channels[0];
    both.channels[3] = both.channels[1];
    extension.frame = 0;
    Render(64 | path, both, 20);
    // Exact, because adding a float to itself does not round.
    for (unsigned int f = 0; f < 20; ++f) EXPECT_EQ(doubled.channels[0][f], 2.0f * single.channels[0][f]) << f;
    EXPECT_NE(single.channels[0][3], 0.0f);
  }
}

TEST_F(VoiceRender, TheExtensionsFramesAreEnvelopedPannedAndItsMaskKept) {
  for (unsigned int l = 0; l < 4; ++l) FreeLane(l);
  // Different gains per lane and side, so a swapped lane or channel changes the sums below.
  state().gainLeft = V4{1.0f, 2.0f, 0.0f, 0.5f};
  state().gainRight = V4{0.0f, 1.0f, 1.0f, 0.0f};
  state().ampEnvParams.attackStep = Vantor::Vec::Splat(0.25f);
  state().ampEnv.phase = Vantor::Vec::Splat(0.0f);
  extension.frame = 0;
  // Lanes 1 and 2 are on, which reads as bits 2 + 4 = 6. All lanes are free here, so this mask can
  // come from the extension alone.
  extension.mask = (V4)Vantor::Vec::TypeI4{0, -1, -1, 0};
  Outputs out;
  BufferInfo info = out.Info(VoiceBuffer());
  // Extension bit plus all of bits 1 to 3, which have no effect on this path.
  Render(16 | 14, info, 6);
  EXPECT_EQ(Detail::LaneBits((Detail::I4)state().aliveMask), 6u);
  for (unsigned int f = 0; f < 6; ++f) {
    // The level after each frame's step: 0.25, 0.5, 0.75, then held at 1.
    const float level = std::fmin(0.25f * (f + 1), 1.0f), n = 0.01f * f;
    const V4 x = V4{n - 0.2f, n - 0.1f, n, n + 0.1f} * Vantor::Vec::Splat(level);
    // Lanes are summed in pairs, 0 with 2 and 1 with 3. In frame 0 that is -0.05 + (-0.05 +
    // 0.0125) = -0.0875.
    EXPECT_FLOAT_EQ(out.channels[0][f], (x[0] + 0.0f * x[2]) + (2.0f * x[1] + 0.5f * x[3])) << f;
    EXPECT_FLOAT_EQ(out.channels[1][f], x[1] + x[2]) << f;
    EXPECT_TRUE(SameBits(&VoiceBuffer()[f], &x, sizeof x)) << "the enveloped frame is written back";
  }
}

}  // namespace
}  // namespace Sampler::Testing

#include "audio/sampler/ComponentImpl.h"

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/RenderMath.h"

#include <emmintrin.h>

// The voice-block render family: up to 32 frames of a block's four lanes
// (one voice per lane), added into the outputs from the pointers of info
// on (the group render moves the pointers between calls). Each member is the
// direct sample path with the stages of its flags; with flag 4 the block's
// extension produces the frames and flags 1 to 3 add nothing.
//
//   flag  feature              stage
//   ----  -------------------  ---------------------------------------------
//   0     two channels         the second plane feeds the right outputs
//   1     fade-out             the signal falls to 0 at the play range's end
//   2, 3  loop mode 1, 2, 3    wrap, wrap with cross-fade, ping-pong
//   4     the engine renders   the extension's frames and lane mask
//   5     voice effects        frames into the voice buffer, the chain over
//                              them, then envelope and mix from there
//   6, 7  send 1, send 2       the lane signals also into aux pair 1, 2
//
// Per frame of the direct path: the position in single precision clamped
// to the play range, four unaligned reads per channel around it
// transposed into frames i-1 .. i+2, the third-order Hermite, the double
// advance (and the loop step), the amplitude envelope, then each output
// adds its four-lane sum (lane 0 + 2) + (1 + 3). Free lanes read the null
// player's zeros. Every expression keeps the order the golden tests and the
// scalar reference rely on; the unit builds with -ffp-contract=off.
//
// A call copies the lane state it reads into locals and writes what it
// moved back at its end: the outputs are floats like the block's fields, so
// working on the block would make every output store reload them all. The
// four-lane sums of four frames are formed together, the frames' vectors
// transposed so one vector addition makes four sums of the same order, and
// each output takes them with one vector addition.
//
// All of it runs on the audio thread: no allocation, no lock, no call but
// the effects' and the extension's.

namespace Sampler {

namespace {

using Detail::I4;
using Detail::V4;
using Vantor::Vec::Select;
using Stereo = DSP::Stereo<V4>;

/// Four 64-bit lanes as two pairs (lanes 0-1, 2-3).
struct D4 {
  __m128d low, high;
};

D4 Load(const double* at) noexcept { return {_mm_loadu_pd(at), _mm_loadu_pd(at + 2)}; }
void Store(double* at, D4 value) noexcept {
  _mm_storeu_pd(at, value.low);
  _mm_storeu_pd(at + 2, value.high);
}
D4 operator+(D4 a, D4 b) noexcept { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
/// To the nearest single.
V4 ToSingle(D4 value) noexcept { return _mm_movelh_ps(_mm_cvtpd_ps(value.low), _mm_cvtpd_ps(value.high)); }
D4 ToDouble(V4 value) noexcept { return {_mm_cvtps_pd(value), _mm_cvtps_pd(_mm_movehl_ps(value, value))}; }
/// a where mask is set, b elsewhere.
D4 Select(I4 mask, D4 a, D4 b) noexcept {
  const __m128d low = _mm_castsi128_pd(_mm_unpacklo_epi32((__m128i)mask, (__m128i)mask));
  const __m128d high = _mm_castsi128_pd(_mm_unpackhi_epi32((__m128i)mask, (__m128i)mask));
  return {_mm_or_pd(_mm_and_pd(low, a.low), _mm_andnot_pd(low, b.low)),
          _mm_or_pd(_mm_and_pd(high, a.high), _mm_andnot_pd(high, b.high))};
}

float LaneSum(V4 lanes) noexcept { return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]); }

/// The four-lane sums of four frames' vectors, frame k's in element k.
[[gnu::always_inline]] inline V4 LaneSums(V4 frames[4]) noexcept {
  Vantor::Vec::Transpose(frames);
  return (frames[0] + frames[2]) + (frames[1] + frames[3]);
}

/// The lane state of one call, out of the block: what the call moves
/// (positions, steps, directions, the envelope) and what it only reads.
struct Lanes {
  [[gnu::always_inline]] explicit Lanes(const VoiceBlockImpl& block) noexcept
      : position(Load(block.position)),
        increment(Load(block.increment)),
        forwardMask(block.forwardMask),
        ampEnv(block.ampEnv),
        ampEnvParams(block.ampEnvParams),
        rangeFirst(block.rangeFirst),
        rangeLast(block.rangeLast),
        fadeOutRate(block.fadeOutRate),
        loopStart(block.loopStart),
        loopEnd(block.loopEnd),
        loopLength(block.loopLength),
        crossfadeSpan(block.crossfadeSpan),
        crossfadeRate(block.crossfadeRate),
        gainLeft(block.gainLeft),
        gainRight(block.gainRight) {
    for (unsigned int c = 0; c < 2; ++c)
      for (unsigned int l = 0; l < 4; ++l) samplePlanes[c][l] = block.samplePlanes[c][l];
  }

  /// What the call moved, back into the block.
  [[gnu::always_inline]] void StoreInto(VoiceBlockImpl& block) const noexcept {
    Store(block.position, position);
    Store(block.increment, increment);
    block.forwardMask = forwardMask;
    block.ampEnv = ampEnv;
  }

  D4 position, increment;
  V4 forwardMask;
  Detail::Envelope ampEnv;
  const Detail::Envelope::Parameters ampEnvParams;
  const V4 rangeFirst, rangeLast, fadeOutRate;
  const V4 loopStart, loopEnd, loopLength, crossfadeSpan, crossfadeRate;
  const V4 gainLeft, gainRight;
  const float* samplePlanes[2][4];
};

/// Where one frame reads: the clamped position p, its whole part and fraction.
struct Read {
  V4 p;
  I4 whole;
  V4 fraction;
};

[[gnu::always_inline]] inline Read ReadAt(const Lanes& lanes) noexcept {
  const V4 p = Vantor::Vec::Clamp(ToSingle(lanes.position), lanes.rangeFirst, lanes.rangeLast);
  const I4 whole = Vantor::Vec::ToTruncated(p);
  return {p, whole, p - Vantor::Vec::ToFloat(whole)};
}

/// The four lanes of planes at the read, third-order Hermite (Catmull-Rom
/// tangents) over frames i-1 .. i+2; exactly frame i at fraction 0.
[[gnu::always_inline]] inline V4 Interpolate(const float* const planes[4], const Read& read) noexcept {
  const I4 before = read.whole - Vantor::Vec::kiOne;
  V4 y[4] = {Vantor::Vec::Load(planes[0] + before[0]), Vantor::Vec::Load(planes[1] + before[1]),
             Vantor::Vec::Load(planes[2] + before[2]), Vantor::Vec::Load(planes[3] + before[3])};
  Vantor::Vec::Transpose(y);
  const V4 ym1 = y[0], y0 = y[1], y1 = y[2], y2 = y[3], f = read.fraction;
  const V4 c = (y1 - ym1) * Vantor::Vec::kfRcp2;
  const V4 v = y0 - y1;
  const V4 w = c + v;
  const V4 a = ((y2 - y0) * Vantor::Vec::kfRcp2 + v) + w;
  const V4 b = w + a;
  return ((a * f - b) * f + c) * f + y0;
}

/// The fade-out gain at p: the distance to the range's end in the
/// direction of play, at the fade's rate, at most 1.
[[gnu::always_inline]] inline V4 FadeGain(const Lanes& lanes, V4 p) noexcept {
  const V4 distance = Select((I4)lanes.forwardMask, lanes.rangeLast - p, p - lanes.rangeFirst);
  return Vantor::Vec::Min(distance * lanes.fadeOutRate, Vantor::Vec::kfOne);
}

/// The cross-fade of a loop with one: near the loop bound ahead, the
/// signal moves toward the audio one loop length away, read linearly at
/// the read's fraction (partner clamped to [0, rangeLast], inside the
/// guard frames).
[[gnu::always_inline]] inline void Crossfade(const Lanes& lanes, const Read& read, V4& signal,
                                             const float* const planes[4]) noexcept {
  const I4 forward = (I4)lanes.forwardMask;
  const V4 p = read.p;
  const V4 u = Select(forward, (lanes.crossfadeSpan + p) - lanes.loopEnd, (lanes.crossfadeSpan - p) + lanes.loopStart);
  const V4 t = Vantor::Vec::Clamp01(u * lanes.crossfadeRate);
  const V4 z = Vantor::Vec::Clamp(Select(forward, p - lanes.loopLength, p + lanes.loopLength), Vantor::Vec::kfZero,
                                  lanes.rangeLast);
  const I4 j = Vantor::Vec::ToTruncated(z);
  V4 at, next;
  for (unsigned int lane = 0; lane < 4; ++lane) {
    at[lane] = planes[lane][j[lane]];
    next[lane] = planes[lane][j[lane] + 1];
  }
  const V4 partner = (next - at) * read.fraction + at;
  signal = partner * t + (Vantor::Vec::kfOne - t) * signal;
}

/// Moves every lane on by its increment; loop modes then wrap (1, 2) or
/// turn (3) the lanes past their loop bounds.
template <unsigned int kLoopMode>
[[gnu::always_inline]] inline void Advance(Lanes& lanes) noexcept {
  const D4 increment = lanes.increment;
  const D4 next = lanes.position + increment;
  if constexpr (kLoopMode == 0) {
    lanes.position = next;
  } else {
    const V4 np = ToSingle(next), step = ToSingle(increment);
    const I4 forward = Vantor::Vec::kfZero < step;
    lanes.forwardMask = (V4)forward;
    if constexpr (kLoopMode == 3) {
      const I4 over = forward & (lanes.loopEnd < np);
      const I4 under = (step <= Vantor::Vec::kfZero) & (np < lanes.loopStart);
      const V4 excess = (V4)((I4)(np - lanes.loopEnd) & over) + (V4)((I4)(np - lanes.loopStart) & under);
      const V4 minusTwo = Vantor::Vec::Splat(-2.0f);
      lanes.position = next + ToDouble(excess * minusTwo);
      lanes.increment = ToDouble(step + (V4)((I4)(step * minusTwo) & (over | under)));
    } else {
      const I4 inside = (I4)Select(forward, (V4)(np <= lanes.loopEnd), (V4)(lanes.loopStart <= np));
      const V4 d = np - lanes.loopStart;
      const V4 reciprocal = Vantor::Vec::Rcp(lanes.loopLength);
      const V4 q0 = d * reciprocal;
      const V4 e = lanes.loopLength * q0;
      const V4 g = d - e;
      const V4 q = g * reciprocal + q0;
      const V4 k = Vantor::Vec::ToFloat(Vantor::Vec::ToTruncated(q));
      const V4 m = d - k * lanes.loopLength;
      const V4 wrapped = (m + lanes.loopStart) + (V4)((I4)lanes.loopLength & (m < Vantor::Vec::kfZero));
      // Lanes inside keep the exact double sum: rounding every position to
      // single precision used to detune deep loops and freeze them past 2^23.
      lanes.position = Select(inside, next, ToDouble(wrapped));
    }
  }
}

/// Where the lanes are still inside their range in their direction, or loop.
void StoreAlive(VoiceBlockImpl& block) noexcept {
  const V4 q = ToSingle(Load(block.position));
  const I4 inside = (I4)Select((I4)block.forwardMask, (V4)(q < block.rangeLast), (V4)(block.rangeFirst < q));
  block.aliveMask = (V4)(inside | (I4)block.loopingMask);
}

/// The sends' lane factors, fixed for a call: send level times lane gain.
struct Sends {
  V4 left1, right1, left2, right2;
};

template <bool kSend1, bool kSend2>
Sends TakeSends(const VoiceBlockImpl& block) noexcept {
  Sends sends{};
  if constexpr (kSend1) {
    const V4 level = Vantor::Vec::Splat(block.levelCurrent[2]);
    sends.left1 = level * block.gainLeft;
    sends.right1 = level * block.gainRight;
  }
  if constexpr (kSend2) {
    const V4 level = Vantor::Vec::Splat(block.levelCurrent[3]);
    sends.left2 = level * block.gainLeft;
    sends.right2 = level * block.gainRight;
  }
  return sends;
}

/// One frame's lane signals for the left and right outputs.
struct Frame {
  V4 left, right;
};

/// The outputs of a call from info's pointers on: each frame's signals
/// times the outputs' lane factors, summed over the lanes, added in the
/// order main left, right, send 1 left, right, send 2 left, right (pairs
/// may be the same buffers). Four frames at a time where there are four.
template <bool kSend1, bool kSend2>
class Mix {
 public:
  Mix(const BufferInfo& info, const Lanes& lanes, const Sends& sends) noexcept : mLanes(lanes), mSends(sends) {
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) mChannels[c] = info.channels[c];
  }

  [[gnu::always_inline]] void Four(unsigned int f, const Frame (&frames)[4]) const noexcept {
    Add<BufferInfo::kLeft>(f, frames, [&](const Frame& x) { return mLanes.gainLeft * x.left; });
    Add<BufferInfo::kRight>(f, frames, [&](const Frame& x) { return x.right * mLanes.gainRight; });
    if constexpr (kSend1) {
      Add<BufferInfo::kAux1Left>(f, frames, [&](const Frame& x) { return x.left * mSends.left1; });
      Add<BufferInfo::kAux1Right>(f, frames, [&](const Frame& x) { return x.right * mSends.right1; });
    }
    if constexpr (kSend2) {
      Add<BufferInfo::kAux2Left>(f, frames, [&](const Frame& x) { return x.left * mSends.left2; });
      Add<BufferInfo::kAux2Right>(f, frames, [&](const Frame& x) { return x.right * mSends.right2; });
    }
  }

  [[gnu::always_inline]] void One(unsigned int f, const Frame& x) const noexcept {
    mChannels[BufferInfo::kLeft][f] += LaneSum(mLanes.gainLeft * x.left);
    mChannels[BufferInfo::kRight][f] += LaneSum(x.right * mLanes.gainRight);
    if constexpr (kSend1) {
      mChannels[BufferInfo::kAux1Left][f] += LaneSum(x.left * mSends.left1);
      mChannels[BufferInfo::kAux1Right][f] += LaneSum(x.right * mSends.right1);
    }
    if constexpr (kSend2) {
      mChannels[BufferInfo::kAux2Left][f] += LaneSum(x.left * mSends.left2);
      mChannels[BufferInfo::kAux2Right][f] += LaneSum(x.right * mSends.right2);
    }
  }

 private:
  template <unsigned int kChannel, class Product>
  [[gnu::always_inline]] void Add(unsigned int f, const Frame (&frames)[4], Product product) const noexcept {
    V4 lanes[4] = {product(frames[0]), product(frames[1]), product(frames[2]), product(frames[3])};
    float* at = mChannels[kChannel] + f;
    _mm_storeu_ps(at, _mm_loadu_ps(at) + LaneSums(lanes));
  }

  const Lanes& mLanes;
  const Sends& mSends;
  float* mChannels[BufferInfo::kChannels];
};

/// Runs step for count frames and mixes what it gives, four frames at a time.
template <bool kSend1, bool kSend2, class Step>
[[gnu::always_inline]] inline void MixFrames(const Mix<kSend1, kSend2>& mix, unsigned int count, Step step) noexcept {
  unsigned int f = 0;
  for (; f + 4 <= count; f += 4) {
    const Frame frames[4] = {step(f), step(f + 1), step(f + 2), step(f + 3)};
    mix.Four(f, frames);
  }
  for (; f < count; ++f) mix.One(f, step(f));
}

/// One frame's signal from the planes: the read, both channels, the fade
/// gain and the cross-fade, then the advance.
template <bool kStereo, bool kFade, unsigned int kLoopMode>
[[gnu::always_inline]] inline void ReadFrame(Lanes& lanes, V4& left, V4& right, V4& fade) noexcept {
  const Read read = ReadAt(lanes);
  left = Interpolate(lanes.samplePlanes[0], read);
  if constexpr (kStereo) right = Interpolate(lanes.samplePlanes[1], read);
  if constexpr (kFade) fade = FadeGain(lanes, read.p);
  if constexpr (kLoopMode == 2) {
    Crossfade(lanes, read, left, lanes.samplePlanes[0]);
    if constexpr (kStereo) Crossfade(lanes, read, right, lanes.samplePlanes[1]);
  }
  Advance<kLoopMode>(lanes);
}

template <bool kStereo, bool kFade, unsigned int kLoopMode, bool kSend1, bool kSend2>
void RenderDirect(VoiceBlockImpl& block, const BufferInfo& info, unsigned int count) noexcept {
  Lanes lanes(block);
  const Sends sends = TakeSends<kSend1, kSend2>(block);
  const Mix<kSend1, kSend2> mix(info, lanes, sends);
  MixFrames(mix, count, [&lanes](unsigned int) {
    V4 left, right, fade;
    ReadFrame<kStereo, kFade, kLoopMode>(lanes, left, right, fade);
    V4 level = Detail::StepEnvelope(lanes.ampEnvParams, lanes.ampEnv);
    if constexpr (kFade) level = level * fade;
    left = level * left;
    return Frame{left, kStereo ? level * right : left};
  });
  lanes.StoreInto(block);
  StoreAlive(block);
}

/// The faded, un-enveloped frames into the voice buffer, then the alive mask.
template <bool kStereo, bool kFade, unsigned int kLoopMode>
void RenderIntoBuffer(VoiceBlockImpl& block, V4* buffer, unsigned int count) noexcept {
  Lanes lanes(block);
  for (unsigned int f = 0; f < count; ++f) {
    V4 left, right, fade;
    ReadFrame<kStereo, kFade, kLoopMode>(lanes, left, right, fade);
    if constexpr (kFade) {
      left = fade * left;
      if constexpr (kStereo) right = fade * right;
    }
    if constexpr (kStereo) {
      reinterpret_cast<Stereo*>(buffer)[f] = {left, right};
    } else {
      buffer[f] = left;
    }
  }
  lanes.StoreInto(block);
  StoreAlive(block);
}

/// Each effect of the block's run over the voice buffer in slot order, also for 0 frames.
template <bool kStereo>
void RunEffects(const GroupImpl& group, const VoiceBlockImpl& block, V4* buffer, unsigned int count) noexcept {
  Nodal::VoiceFX::Instance* effect = block.fxEntries;
  for (unsigned int i = group.GetHeldVoiceFX().GetNumActive(); i > 0; --i, effect = effect->GetNext()) {
    if constexpr (kStereo)
      effect->callbacks.ProcessStereo(effect->GetData(), reinterpret_cast<Stereo*>(buffer), count);
    else
      effect->callbacks.ProcessMono(effect->GetData(), buffer, count);
  }
}

/// The envelope over the voice buffer (written back), then the mix from it.
template <bool kStereo, bool kSend1, bool kSend2>
void MixBuffer(VoiceBlockImpl& block, const BufferInfo& info, const Sends& sends, V4* buffer,
               unsigned int count) noexcept {
  Lanes lanes(block);
  const Mix<kSend1, kSend2> mix(info, lanes, sends);
  MixFrames(mix, count, [&lanes, buffer](unsigned int f) {
    const V4 level = Detail::StepEnvelope(lanes.ampEnvParams, lanes.ampEnv);
    if constexpr (kStereo) {
      Stereo& frame = reinterpret_cast<Stereo*>(buffer)[f];
      frame.left = level * frame.left;
      frame.right = level * frame.right;
      return Frame{frame.left, frame.right};
    } else {
      buffer[f] = level * buffer[f];
      return Frame{buffer[f], buffer[f]};
    }
  });
  lanes.StoreInto(block);
}

}  // namespace

template <bool... kFlags>
void ComponentImpl::OnProcessVoiceBlockRt(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info,
                                          unsigned int count) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kStereo = kFeature[0], kExtension = kFeature[4], kVoiceFX = kFeature[5];
  constexpr bool kFade = !kExtension && kFeature[1];
  constexpr unsigned int kLoopMode = kExtension ? 0u : kFeature[2] + 2u * kFeature[3];
  constexpr bool kSend1 = kFeature[6], kSend2 = kFeature[7];
  if constexpr (!kExtension && !kVoiceFX) {
    RenderDirect<kStereo, kFade, kLoopMode, kSend1, kSend2>(block, info, count);
  } else {
    const Sends sends = TakeSends<kSend1, kSend2>(block);
    V4* buffer = info.voiceBuffer;
    if constexpr (!kExtension)
      RenderIntoBuffer<kStereo, kFade, kLoopMode>(block, buffer, count);
    else if constexpr (kStereo)
      block.aliveMask = block.extension->ProcessSamples(count, reinterpret_cast<Stereo*>(buffer));
    else
      block.aliveMask = block.extension->ProcessSamples(count, buffer);
    if constexpr (kVoiceFX) RunEffects<kStereo>(group, block, buffer, count);
    MixBuffer<kStereo, kSend1, kSend2>(block, info, sends, buffer, count);
  }
}

ComponentImpl::VoiceBlockRenderFn ComponentImpl::VoiceBlockRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessVoiceBlockRtBinder, 8>::kFunctions[index & 0xFFu];
}

void ComponentImpl::OnProcessVoiceBlockNull(GroupImpl&, VoiceBlockImpl&, const BufferInfo&, unsigned int) noexcept {}

}  // namespace Sampler

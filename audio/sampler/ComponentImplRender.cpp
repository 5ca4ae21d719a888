#include "audio/sampler/ComponentImpl.h"

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/RenderMath.h"

#include <cmath>

// The voice-block render family: up to 32 frames of a block's four lanes,
// added into the span's channels. Per frame each lane reads its sample at
// its position (four-point interpolation, the position kept inside the
// play range so no read leaves the sample's guard frames), the amplitude
// envelope steps and the gate closes lanes that played past their end;
// free and closed lanes give exactly 0.
//
//   flag  feature              section
//   ----  -------------------  -------------------------------------------
//   0     two channels         the second plane into the right channel
//   1     fade-out             (selects only: plays through to the end)
//   2, 3  loop mode 1 to 3     a looping lane wraps at its loop end
//   4     the engine renders   (selects only: no engine renders yet)
//   5     voice effects        frames into the voice buffer, each effect of
//                              the chain over them, then mixed
//   6     send 1               the mix also into aux 1 at the send level
//   7     send 2               the same into aux 2

namespace Sampler {

namespace {

using Detail::I4;
using Detail::V4;

/// The four-point interpolation of plane at position (tangents of half the
/// neighbours' difference).
float Interpolate(const float* plane, double position) noexcept {
  const double whole = std::floor(position);
  const int i = static_cast<int>(whole);
  const float t = static_cast<float>(position - whole);
  const float a = plane[i - 1], b = plane[i], c = plane[i + 1], d = plane[i + 2];
  const float m0 = (c - a) * 0.5f, m1 = (d - b) * 0.5f;
  const float t2 = t * t, t3 = t2 * t;
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * b + (t3 - 2.0f * t2 + t) * m0 + (-2.0f * t3 + 3.0f * t2) * c +
         (t3 - t2) * m1;
}

/// The four lanes' samples of plane (0 left, 1 right) at their positions.
V4 Read(const VoiceBlockImpl& block, unsigned int plane) noexcept {
  V4 samples;
  for (unsigned int lane = 0; lane < 4; ++lane) {
    const double position =
        std::fmin(std::fmax(block.position[lane], double{block.rangeFirst[lane]}), double{block.rangeLast[lane]});
    samples[lane] = Interpolate(block.samplePlanes[plane][lane], position);
  }
  return samples;
}

/// Adds a frame's lanes, at the gains, into frame f of the span's channels.
template <bool kSend1, bool kSend2>
void Mix(const VoiceBlockImpl& block, const BufferInfo& info, unsigned int f, V4 left, V4 right) noexcept {
  const float l = Detail::Sum(left * block.gainLeft), r = Detail::Sum(right * block.gainRight);
  info.channels[BufferInfo::kLeft][f] += l;
  info.channels[BufferInfo::kRight][f] += r;
  if constexpr (kSend1) {
    info.channels[BufferInfo::kAux1Left][f] += l * block.levelCurrent[2];
    info.channels[BufferInfo::kAux1Right][f] += r * block.levelCurrent[2];
  }
  if constexpr (kSend2) {
    info.channels[BufferInfo::kAux2Left][f] += l * block.levelCurrent[3];
    info.channels[BufferInfo::kAux2Right][f] += r * block.levelCurrent[3];
  }
}

/// Steps every lane's position; looping lanes wrap; the gate stays open
/// while a lane has not passed its end in its direction, or loops.
template <bool kLoop>
void Advance(VoiceBlockImpl& block) noexcept {
  for (unsigned int lane = 0; lane < 4; ++lane) {
    double& position = block.position[lane];
    position += block.increment[lane];
    if constexpr (kLoop) {
      if (((I4)block.loopingMask)[lane] != 0) {
        if (position > double{block.loopEnd[lane]} + 1.0) position -= block.loopLength[lane];
        if (position < double{block.loopStart[lane]}) position += block.loopLength[lane];
      }
    }
  }
  const V4 at = {static_cast<float>(block.position[0]), static_cast<float>(block.position[1]),
                 static_cast<float>(block.position[2]), static_cast<float>(block.position[3])};
  const I4 forward = (I4)block.forwardMask;
  const I4 inside = (forward & (at <= block.rangeLast)) | (~forward & (at >= block.rangeFirst));
  block.aliveMask = (V4)(inside | (I4)block.loopingMask);
}

}  // namespace

template <bool... kFlags>
void ComponentImpl::OnProcessVoiceBlockRt(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info,
                                          unsigned int frames) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kStereo = kFeature[0], kLoop = kFeature[2] || kFeature[3], kVoiceFX = kFeature[5];
  constexpr bool kSend1 = kFeature[6], kSend2 = kFeature[7];
  V4* buffer = info.voiceBuffer;
  auto* stereo = reinterpret_cast<DSP::Stereo<V4>*>(buffer);
  for (unsigned int f = 0; f < frames; ++f) {
    const V4 level = Detail::StepEnvelope(block.ampEnvParams, block.ampEnv);
    const V4 gate = (V4)((I4)level & (I4)block.aliveMask & block.laneActive);
    const V4 left = Read(block, 0) * gate;
    const V4 right = kStereo ? Read(block, 1) * gate : left;
    Advance<kLoop>(block);
    if constexpr (!kVoiceFX) {
      Mix<kSend1, kSend2>(block, info, f, left, right);
    } else if constexpr (kStereo) {
      stereo[f] = {left, right};
    } else {
      buffer[f] = left;
    }
  }
  if constexpr (kVoiceFX) {
    Nodal::VoiceFX::Instance* effect = block.fxEntries;
    for (unsigned int i = 0; i < group.GetHeldVoiceFX().GetNumActive(); ++i, effect = effect->GetNext()) {
      if constexpr (kStereo)
        effect->callbacks.ProcessStereo(effect->GetData(), stereo, frames);
      else
        effect->callbacks.ProcessMono(effect->GetData(), buffer, frames);
    }
    for (unsigned int f = 0; f < frames; ++f) {
      if constexpr (kStereo)
        Mix<kSend1, kSend2>(block, info, f, stereo[f].left, stereo[f].right);
      else
        Mix<kSend1, kSend2>(block, info, f, buffer[f], buffer[f]);
    }
  }
}

ComponentImpl::VoiceBlockRenderFn ComponentImpl::VoiceBlockRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessVoiceBlockRtBinder, 8>::kFunctions[index & 0xFFu];
}

void ComponentImpl::OnProcessVoiceBlockNull(GroupImpl&, VoiceBlockImpl&, const BufferInfo&, unsigned int) noexcept {}

}  // namespace Sampler

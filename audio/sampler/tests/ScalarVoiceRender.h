/*
 * Adds a block of four voices, held as lanes 0 to 3 of a VoiceBlockState, to the main and send
 * outputs. Without effects or extension a frame goes straight through: ReadLane interpolates and
 * advances each lane, StepEnvelope gives its level and MixFrame sums the lanes. Otherwise the
 * frames fill the buffer first, and a second pass applies the envelope and mixes. The state
 * carries over between frames and calls, so no step may run twice for a frame, and the grouping of
 * float operations counts because it decides the rounding.
 */
#pragma once

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/BufferInfo.h"
#include "audio/sampler/EngineX.h"
#include "audio/sampler/VoiceBlockImpl.h"

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

// The voice-block render written apart, lane by lane in scalar arithmetic
// with the feature flags tested at run time: the yardstick the vector family
// must match bit for bit, and the peer its benchmark is measured against.
// The processor's own reciprocal estimate and conversions are used, one lane
// at a time, so both sides round alike.

namespace Sampler::Testing {

/// What the reference needs beyond the block's state: the effect chain (its
/// first entry and length) and the engine extension.
struct ScalarPeers {
  Nodal::VoiceFX::Instance* effects = nullptr;
  unsigned int effectCount = 0;
  VoiceBlockX* extension = nullptr;
};

/// The amplitude envelope of lane rises by attackStep per frame to 1 and
/// stays there (level 1 from the first frame when attackStep is 0).
inline void RiseAndHold(VoiceBlockState& s, unsigned int lane, float attackStep) {
  s.ampEnvParams.attackStep[lane] = attackStep;
  s.ampEnvParams.holdEnd[lane] = 1.0e9f;
  // StepEnvelope adds the step before it reads the phase, so a step of 0.25 gives 0.25 on the
  // first frame and 1 on the fourth. With a step of 0 the phase must start at 1, or the lane would
  // stay silent.
  s.ampEnv.phase[lane] = attackStep == 0.0f ? 1.0f : 0.0f;
  s.ampEnv.stageMult[lane] = 1.0f;
  s.ampEnv.fallGain[lane] = 1.0f;
  s.ampEnv.fallSpan[lane] = 0.0f;
  s.ampEnv.baseLevel[lane] = 1.0f;
}

class ScalarVoiceRender {
 public:
  using V4 = Vantor::Vec::TypeV4;

  /// Adds count frames of state by flags (bit i = feature i) into info's
  /// outputs from their pointers on; frames of the effect and extension
  /// paths go through buffer (64 four-lane vectors).
  static void Render(unsigned int flags, VoiceBlockState& s, const ScalarPeers& peers, const BufferInfo& info,
                     V4* buffer, unsigned int count) noexcept {
    const bool stereo = flags & 1u, extension = flags & 16u, effects = flags & 32u;
    // An extension makes the samples itself, so the fade and loop bits are ignored beside it.
    // Otherwise bits 2 and 3 form the loop mode: flags 8 gives 2, the crossfaded loop, and 12
    // gives 3, the loop that turns back at its ends.
    const bool fade = !extension && (flags & 2u);
    const unsigned int loop = extension ? 0u : (flags >> 2) & 3u;
    const bool send1 = flags & 64u, send2 = flags & 128u;
    float sends[2][2][4] = {};
    for (unsigned int lane = 0; lane < 4; ++lane) {
      sends[0][0][lane] = s.levelCurrent[2] * s.gainLeft[lane];
      sends[0][1][lane] = s.levelCurrent[2] * s.gainRight[lane];
      sends[1][0][lane] = s.levelCurrent[3] * s.gainLeft[lane];
      sends[1][1][lane] = s.levelCurrent[3] * s.gainRight[lane];
    }
    float* out[6];
    std::memcpy(out, info.channels, sizeof out);
    const bool direct = !extension && !effects;
    float* frames = reinterpret_cast<float*>(buffer);
    // Floats per buffered frame: four lanes of left, then in stereo four of right. The 64 vectors
    // thus hold 64 mono or 32 stereo frames, which bounds count on the buffered paths.
    const unsigned int width = stereo ? 8 : 4;

    if (extension) {
      V4 mask = stereo ? peers.extension->ProcessSamples(count, reinterpret_cast<DSP::Stereo<V4>*>(buffer))
                       : peers.extension->ProcessSamples(count, buffer);
      s.aliveMask = mask;
    } else {
      for (unsigned int f = 0; f < count; ++f) {
        float x[2][4], gain[4], level[4];
        for (unsigned int lane = 0; lane < 4; ++lane)
          ReadLane(s, lane, stereo, fade, loop, x[0][lane], x[1][lane], gain[lane]);
        if (!direct) {
          for (unsigned int lane = 0; lane < 4; ++lane) {
            // The fade goes in before the effects and the envelope after them. gain is written
            // only when fade is set, so it must not be read otherwise.
            frames[f * width + lane] = fade ? gain[lane] * x[0][lane] : x[0][lane];
            if (stereo) frames[f * width + 4 + lane] = fade ? gain[lane] * x[1][lane] : x[1][lane];
          }
          continue;
        }
        for (unsigned int lane = 0; lane < 4; ++lane) {
          level[lane] = StepEnvelope(s, lane);
          if (fade) level[lane] = level[lane] * gain[lane];
        }
        for (unsigned int lane = 0; lane < 4; ++lane) {
          x[0][lane] = level[lane] * x[0][lane];
          x[1][lane] = stereo ? level[lane] * x[1][lane] : x[0][lane];
        }
        MixFrame(s, out, f, x, send1, send2, sends);
      }
      Alive(s);
    }
    if (effects) {
      Nodal::VoiceFX::Instance* effect = peers.effects;
      for (unsigned int i = 0; i < peers.effectCount; ++i, effect = effect->GetNext()) {
        if (stereo)
          effect->callbacks.ProcessStereo(effect->GetData(), reinterpret_cast<DSP::Stereo<V4>*>(buffer), count);
        else
          effect->callbacks.ProcessMono(effect->GetData(), buffer, count);
      }
    }
    if (!direct) {
      for (unsigned int f = 0; f < count; ++f) {
        float x[2][4];
        for (unsigned int lane = 0; lane < 4; ++lane) {
          const float level = StepEnvelope(s, lane);
          float& left = frames[f * width + lane];
          left = level * left;
          x[0][lane] = x[1][lane] = left;
          if (stereo) {
            float& right = frames[f * width + 4 + lane];
            right = level * right;
            x[1][lane] = right;
          }
        }
        MixFrame(s, out, f, x, send1, send2, sends);
      }
    }
  }

 private:
  // Picks b when the operands are equal or either is NaN, as the SSE minimum does, so the order of
  // the arguments matters.
  static float Min(float a, float b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static float Rcp(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }
  static int Truncate(float x) { return _mm_cvtt_ss2si(_mm_set_ss(x)); }
  static bool Lane(const V4& mask, unsigned int lane) {
    std::int32_t bits;
    std::memcpy(&bits, reinterpret_cast<const float*>(&mask) + lane, sizeof bits);
    return bits != 0;
  }
  static void SetLane(V4& mask, unsigned int lane, bool on) {
    const std::int32_t bits = on ? -1 : 0;
    std::memcpy(reinterpret_cast<float*>(&mask) + lane, &bits, sizeof bits);
  }
  // Pairs lanes 0 and 2, then 1 and 3, since float addition depends on order: 1e8, 1, -1e8, 1
  // gives 2 here but 1 when added left to right.
  static float Sum(const float v[4]) { return (v[0] + v[2]) + (v[1] + v[3]); }

  // Cubic through y0 at f = 0 and y1 at f = 1, with slopes from the neighbours. It reads plane[i -
  // 1] to plane[i + 2], so the data must reach one frame before and two past the clamped position.
  static float Hermite(const float* plane, int i, float f) {
    const float ym1 = plane[i - 1], y0 = plane[i], y1 = plane[i + 1], y2 = plane[i + 2];
    const float c = (y1 - ym1) * 0.5f, v = y0 - y1, w = c + v, a = ((y2 - y0) * 0.5f + v) + w, b = w + a;
    return ((a * f - b) * f + c) * f + y0;
  }

  /// Lane's signal of one frame (the fade gain apart), then its advance.
  static void ReadLane(VoiceBlockState& s, unsigned int lane, bool stereo, bool fade, unsigned int loop, float& left,
                       float& right, float& gain) {
    float p = static_cast<float>(s.position[lane]);
    p = Min(Max(p, s.rangeFirst[lane]), s.rangeLast[lane]);
    const int i = Truncate(p);
    const float f = p - static_cast<float>(i);
    const bool forward = Lane(s.forwardMask, lane);
    const float* planes[2] = {s.samplePlanes[0][lane], s.samplePlanes[1][lane]};
    float r[2] = {Hermite(planes[0], i, f), stereo ? Hermite(planes[1], i, f) : 0.0f};
    if (fade) {
      const float d = forward ? s.rangeLast[lane] - p : p - s.rangeFirst[lane];
      gain = Min(d * s.fadeOutRate[lane], 1.0f);
    }
    if (loop == 2) {
      // u grows from 0 to the span as p nears the loop bound ahead. With loopEnd 1000, span 100
      // and rate 0.01, a forward p of 950 gives u = 50 and t = 0.5: half the signal, half its
      // partner one loop length back.
      const float u = forward ? (s.crossfadeSpan[lane] + p) - s.loopEnd[lane]
                              : (s.crossfadeSpan[lane] - p) + s.loopStart[lane];
      const float t = Min(Max(u * s.crossfadeRate[lane], 0.0f), 1.0f);
      float z = forward ? p - s.loopLength[lane] : p + s.loopLength[lane];
      z = Min(Max(z, 0.0f), s.rangeLast[lane]);
      const int j = Truncate(z);
      for (unsigned int c = 0; c < (stereo ? 2u : 1u); ++c) {
        const float partner = (planes[c][j + 1] - planes[c][j]) * f + planes[c][j];
        r[c] = partner * t + (1.0f - t) * r[c];
      }
    }
    left = r[0];
    right = r[1];
    AdvanceLane(s, lane, loop);
  }

  static void AdvanceLane(VoiceBlockState& s, unsigned int lane, unsigned int loop) {
    const double next = s.position[lane] + s.increment[lane];
    if (loop == 0) {
      s.position[lane] = next;
      return;
    }
    const float np = static_cast<float>(next), step = static_cast<float>(s.increment[lane]);
    const bool forward = 0.0f < step;
    SetLane(s.forwardMask, lane, forward);
    const float start = s.loopStart[lane], end = s.loopEnd[lane], length = s.loopLength[lane];
    if (loop == 3) {
      // The overshoot is mirrored at the bound and the step changes sign: with end 100 and step 5,
      // a next position of 103 has excess 3 and becomes 97 with step -5.
      const bool over = forward && end < np, under = step <= 0.0f && np < start;
      const float excess = (over ? np - end : 0.0f) + (under ? np - start : 0.0f);
      s.position[lane] = next + static_cast<double>(excess * -2.0f);
      s.increment[lane] = static_cast<double>(step + ((over || under) ? step * -2.0f : 0.0f));
      return;
    }
    const bool inside = forward ? np <= end : start <= np;
    const float d = np - start, rc = Rcp(length);
    // Divides by the rough reciprocal and corrects the quotient once by its remainder. With start
    // 100 and length 50, 153 gives d = 53, k = 1, m = 3 and position 103; going backward, 97 gives
    // m = -3 and, with length added, 147.
    const float q0 = d * rc, e = length * q0, g = d - e, q = g * rc + q0;
    const float k = static_cast<float>(Truncate(q));
    const float m = d - k * length;
    const float wrapped = (m + start) + (m < 0.0f ? length : 0.0f);
    s.position[lane] = inside ? next : static_cast<double>(wrapped);
  }

  static float StepEnvelope(VoiceBlockState& s, unsigned int lane) {
    auto& env = s.ampEnv;
    const auto& params = s.ampEnvParams;
    env.phase[lane] += params.attackStep[lane];
    // The phase keeps counting past 1. From holdEnd on the fall gain is multiplied by stageMult
    // each frame; a factor below 1 takes the level from baseLevel + fallSpan towards baseLevel.
    if (params.holdEnd[lane] <= env.phase[lane]) env.fallGain[lane] = env.fallGain[lane] * env.stageMult[lane];
    env.level[lane] = Min(env.phase[lane], 1.0f) * (env.fallGain[lane] * env.fallSpan[lane] + env.baseLevel[lane]);
    return env.level[lane];
  }

  static void Alive(VoiceBlockState& s) {
    for (unsigned int lane = 0; lane < 4; ++lane) {
      const float q = static_cast<float>(s.position[lane]);
      // A lane ends once it reaches the range bound it is heading for; looping lanes stay alive
      // wherever they are.
      const bool inside = Lane(s.forwardMask, lane) ? q < s.rangeLast[lane] : s.rangeFirst[lane] < q;
      SetLane(s.aliveMask, lane, inside || Lane(s.loopingMask, lane));
    }
  }

  static void MixFrame(const VoiceBlockState& s, float* const out[6], unsigned int f, const float x[2][4], bool send1,
                       bool send2, const float sends[2][2][4]) {
    float sum[4];
    for (unsigned int lane = 0; lane < 4; ++lane) sum[lane] = s.gainLeft[lane] * x[0][lane];
    out[0][f] += Sum(sum);
    for (unsigned int lane = 0; lane < 4; ++lane) sum[lane] = x[1][lane] * s.gainRight[lane];
    out[1][f] += Sum(sum);
    for (unsigned int send = 0; send < 2; ++send) {
      if (!(send == 0 ? send1 : send2)) continue;
      for (unsigned int c = 0; c < 2; ++c) {
        for (unsigned int lane = 0; lane < 4; ++lane) sum[lane] = x[c][lane] * sends[send][c][lane];
        out[2 + 2 * send + c][f] += Sum(sum);
      }
    }
  }
};

}  // namespace Sampler::Testing

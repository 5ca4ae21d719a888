/*
 * Carries changes of sample rate and tempo resolution into the component, its groups and the voice
 * blocks of the pool.
 */
#include "audio/sampler/Engine.h"

#include "audio/sampler/GroupImpl.h"

namespace Sampler {

void Engine::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  Plexa::Engine::Module::OnSetVariable(key, value);
  if (key == kSampleRate) OnSampleRate(value.GetFloat());
  if (key == kPPQ) mComponent->SetTicksPerQuarter(static_cast<float>(static_cast<std::uint32_t>(value.GetInt())));
}

void Engine::OnSampleRate(float rate) {
  ComponentImpl& component = *mComponent;
  component.SetSampleRate(rate);
  // Read after SetSampleRate, so that groups and modulation envelopes get the control rate
  // belonging to the new sample rate.
  const float quarter = component.GetControlRate();
  for (Group& group : component.GetGroups()) {
    GroupImpl::Of(group).SetControlRate(quarter);
    GroupImpl::Of(group).Refresh();
  }
  // The same fade time needs one multiplier per rate: 0.025 s is 1200 steps at 48000 Hz, and fewer
  // at a lower control rate. Amplitude envelopes run at the sample rate, modulation envelopes at
  // the control rate.
  const float choke = ComponentImpl::FadeMultiplier(kChoke, rate);
  const float modChoke = ComponentImpl::FadeMultiplier(kChoke, quarter);
  for (VoiceBlock& member : component.GetVoiceManager()) {
    VoiceBlockImpl& block = static_cast<VoiceBlockImpl&>(member);
    block.rateScale = 1.0f / rate;
    block.ResetPlayback();
    block.ampEnvParams.outputRate = VoiceBlockState::V4{rate, rate, rate, rate};
    block.ampEnvParams.chokeMult = choke;
    for (VoiceBlockState::Envelope::Parameters& envelope : block.modEnvParams) {
      envelope.outputRate = VoiceBlockState::V4{quarter, quarter, quarter, quarter};
      envelope.chokeMult = modChoke;
    }
  }
}

}  // namespace Sampler

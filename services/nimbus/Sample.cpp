#include "services/nimbus/Sample.h"

#include "instrument/engine/Tempo.h"
#include "services/nimbus/SampleInfo.h"

namespace Plexa::Nimbus {

void Sample::OnQueryObject(Vantor::Address address, Vantor::Object*& object) {
  Vantor::Object* found = nullptr;
  DSP::Sample::OnQueryObject(address, found);
  if (found || address != SampleInfo::AddressOf()) {
    if (found) object = found;
    return;
  }
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{})
                                             SampleInfo());
  SampleInfo& info = static_cast<SampleInfo&>(*made);
  const DSP::Sample::Beats* beats = Beats::Find(*this, kBeats);
  const double count = beats ? beats->GetValue() : Engine::EstimateNumBeats(GetRate(), GetFrames());
  info.tempo = static_cast<float>(Engine::BeatsToBpm(GetRate(), GetFrames(), count));
  if (const DSP::Sample::Loop* loop = Loop::Find(*this, kLoop); loop && loop->GetValue().Get<1>() != 0) {
    info.loopStart = loop->GetValue().Get<0>();
    info.loopEnd = loop->GetValue().Get<0>() + loop->GetValue().Get<1>() - 1;
  }
  OnStoreObject(address, made);
  object = &info;
}

namespace Detail {

Vantor::Reference<DSP::Sample> CreateSample(const DSP::Sample::Token& token, DSP::Sample::InStream& stream) {
  return new (Vantor::Heap{}) Sample(token, stream);
}

}  // namespace Detail

}  // namespace Plexa::Nimbus

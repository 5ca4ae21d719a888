#include "services/nimbus/Sample.h"

#include "framework/core/ByteOrder.h"
#include "instrument/engine/Tempo.h"
#include "services/nimbus/LocalMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/nimbus/SampleInfo.h"
#include "services/quarry/Coders.h"
#include "services/quarry/MetaData.h"

namespace Plexa::Nimbus {

namespace {

/// The tempo of the folder entry, else of the file's beats, else of the
/// beats its length suggests.
float GetTempo(DSP::Sample& sample, Vantor::Data::Dynamic& entry) {
  if (const Vantor::Array<unsigned char>* field = Quarry::FindField(entry, kTempoField)) {
    float tempo = 0.0f;
    Quarry::Detail::kDecodeType[static_cast<unsigned int>(Quarry::DataType::kFloat32)](*field, &tempo,
                                                                                        Vantor::CStringView());
    return tempo;
  }
  const DSP::Sample::Beats* beats = DSP::Sample::Beats::Find(sample, DSP::Sample::kBeats);
  const double count = beats ? beats->GetValue() : Engine::EstimateNumBeats(sample.GetRate(), sample.GetFrames());
  return static_cast<float>(Engine::BeatsToBpm(sample.GetRate(), sample.GetFrames(), count));
}

/// The loop of the folder entry, else of the file. A loop field of another
/// size than 8 bytes is no loop field.
void GetLoop(DSP::Sample& sample, Vantor::Data::Dynamic& entry, SampleInfo& info) {
  const Vantor::Array<unsigned char>* field = Quarry::FindField(entry, kLoopField);
  if (field && field->GetSize() == 8) {
    info.loopStart = Vantor::Detail::LoadLittleEndian<std::uint32_t>(field->GetData());
    info.loopEnd = Vantor::Detail::LoadLittleEndian<std::uint32_t>(field->GetData() + 4);
    return;
  }
  const DSP::Sample::Loop* loop = DSP::Sample::Loop::Find(sample, DSP::Sample::kLoop);
  if (!loop || loop->GetValue().Get<1>() == 0) return;
  info.loopStart = loop->GetValue().Get<0>();
  info.loopEnd = loop->GetValue().Get<0>() + loop->GetValue().Get<1>() - 1;
}

}  // namespace

void Sample::OnQueryObject(Vantor::Address address, Vantor::Object*& object) {
  Vantor::Object* found = nullptr;
  DSP::Sample::OnQueryObject(address, found);
  if (found || address != SampleInfo::AddressOf()) {
    if (found) object = found;
    return;
  }
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) SampleInfo());
  SampleInfo& info = static_cast<SampleInfo&>(*made);
  const Vantor::Reference<Vantor::Data::Dynamic> entry = GetSampleMetaData(GetName().GetView());
  info.tempo = GetTempo(*this, *entry);
  GetLoop(*this, *entry, info);
  OnStoreObject(address, made);
  object = &info;
}

namespace Detail {

Vantor::Reference<DSP::Sample> CreateSample(const DSP::Sample::Token& token, DSP::Sample::InStream& stream) {
  return new (Vantor::Heap{}) Sample(token, stream);
}

}  // namespace Detail

}  // namespace Plexa::Nimbus

#include "audio/sampler/Engine.h"

#include "audio/dsp/Sample.h"
#include "audio/sampler/Zone.h"
#include "framework/core/Encoder.h"

namespace Sampler {

void Engine::OnCollectResources(ResourceMap& resources) const {
  for (const Zone& zone : mComponent->GetZones()) {
    const DSP::Sample& sample = zone.GetSample();
    // Only files that loaded as audio: a missing file has nothing to embed,
    // and a file that is no sample (a preset from elsewhere may name any
    // private file) must not be copied into a monolith or "Samples/".
    if (sample.IsMissing() || sample.IsFailedLoad() || sample.GetName().Empty()) continue;
    resources.Retrieve(sample.GetName()) = Vantor::Detail::TypeIndexOf<DSP::Sample>();
  }
}

void Engine::OnRelocateResources(const RelocationMap& relocations) {
  // Held apart: replacing and discarding zones changes the list.
  Vantor::Array<Vantor::Reference<Zone>> zones;
  for (Zone& zone : mComponent->GetZones()) zones.Append(Vantor::Reference<Zone>(zone));
  for (const Vantor::Reference<Zone>& zone : zones) {
    const Vantor::WString* moved = relocations.SearchValue(zone->GetSample().GetName(), nullptr);
    if (!moved) continue;
    if (moved->Empty()) {
      zone->Discard();
      continue;
    }
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(moved->GetView());
    ResolveMissing(*zone, *sample);
  }
}

void CollectMissingSamples(const Nodal::Module& module, Nodal::Module::ResourceMap& resources) {
  // A C++ cast: a product's engine may name the framework's module as its
  // class record's parent, so the record's chain need not show the sampler.
  const Engine* engine = dynamic_cast<const Engine*>(&module);
  if (!engine) return;
  for (const Zone& zone : engine->GetComponent().GetZones()) {
    const DSP::Sample& sample = zone.GetSample();
    if (sample.IsMissing() && !sample.GetName().Empty())
      resources.Retrieve(sample.GetName()) = Vantor::Detail::TypeIndexOf<DSP::Sample>();
  }
}

void ResolveMissing(Zone& zone, DSP::Sample& sample) {
  const Vantor::Reference<Zone> held(zone);
  Zone& replacement = *new (Vantor::Heap{}) Zone(zone.GetComponent(), sample);
  Vantor::Array<unsigned char> settings;
  Vantor::Data::Encoder encoder(settings);
  zone.Store(encoder);
  Vantor::Data::Decoder decoder(settings.GetView());
  replacement.Restore(decoder);
  Zone::Range remembered;
  if (zone.GetRemembered(Zone::kRememberedTrim, remembered))
    replacement.SetTrim(remembered.Get<0>(), remembered.Get<1>());
  if (zone.GetRemembered(Zone::kRememberedLoop, remembered))
    replacement.SetLoop(remembered.Get<0>(), remembered.Get<1>());
  // A new file that is missing too keeps them for a later relocation: they
  // used to be dropped here, and the zone then stored its placeholder's
  // one-frame trim and loop.
  if (!sample.IsMissing()) {
    using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
    replacement.GetProperties().OnRemoveObject(Vantor::Address::Of<Bytes>(Zone::kRememberedTrim));
    replacement.GetProperties().OnRemoveObject(Vantor::Address::Of<Bytes>(Zone::kRememberedLoop));
  }
  zone.Discard();
}

}  // namespace Sampler

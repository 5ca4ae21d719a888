/*
 * Turns each change to a zone into an undo record. The setters and Restore first take a reference
 * from Begin, so nested calls share one Record through mOpenEdit, and its destructor refreshes the
 * map once the last reference goes. Construction and Discard bypass Begin and open a component
 * record of their own around the list change. Store and Restore mirror each other: the same seven
 * values in the same order, then the properties.
 */
#include "audio/sampler/Zone.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/RecordContext.h"
#include "framework/core/ObjectOf.h"
#include "shell/LegacyRegistry.h"

#include <cstring>

namespace Sampler {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;
using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// The bytes under key in properties, or null.
const Bytes* Find(const Vantor::File::PropertySet& properties, Vantor::Key32 key) {
  Vantor::Object* object = nullptr;
  const_cast<Vantor::File::PropertySet&>(properties).OnQueryObject(Vantor::Address::Of<Bytes>(key), object);
  // The type is checked before the cast, so an object of another class counts as absent.
  return object && object->IsA<Bytes>() ? static_cast<const Bytes*>(object) : nullptr;
}

}  // namespace

Zone::Zone(Component& component, DSP::Sample& sample) : SampleRef(sample), mComponent(&component) {
  const Nodal::Component::Record record(component, L"Add Zone", RecordContext(kAddZone).GetView());
  component.GetZones().Add(*this);
}

Zone::~Zone() { mProperties.Clear(); }

Vantor::Reference<Zone::Record> Zone::Begin() {
  // Joining matters when a caller holds the result: SetTrim then SetLoop under one held reference
  // make one "Edit Zone" record instead of two.
  if (mOpenEdit) return Vantor::Reference<Record>(mOpenEdit);
  const int index = GetIndex();
  if (index < 0) return Vantor::Reference<Record>(new (Vantor::Heap{}) Record(*this));
  return Vantor::Reference<Record>(new (Vantor::Heap{}) Record(*this, static_cast<std::uint16_t>(index)));
}

void Zone::SetTrim(std::int32_t start, std::int32_t length) {
  const Vantor::Reference<Record> edit = Begin();
  // The qualified call reaches the base class; unqualified, it would call this method again.
  if (!GetSample().IsMissing()) SampleRef::SetTrim(start, length);
}

void Zone::SetLoop(std::int32_t start, std::int32_t length) {
  const Vantor::Reference<Record> edit = Begin();
  if (!GetSample().IsMissing()) SampleRef::SetLoop(start, length);
}

void Zone::SetProperty(Vantor::Key32 key, DSP::Integral32 value) {
  const Vantor::Reference<Record> edit = Begin();
  const std::uint32_t bits = value.GetBits();
  Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) Bytes(
      Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&bits), 4)));
  mProperties.OnStoreObject(Vantor::Address::Of<Bytes>(key), bytes);
  // Needed besides the refresh at the record's end, which waits as long as an outer caller holds
  // the edit.
  mComponent->UpdateMap(mComponent->GetAccess());
}

DSP::Integral32 Zone::GetProperty(Vantor::Key32 key, DSP::Integral32 fallback) const {
  const Bytes* bytes = Find(mProperties, key);
  // Shorter entries give the fallback, so the copy below never reads past the array.
  if (!bytes || bytes->GetValue().GetSize() < 4) return fallback;
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes->GetValue().GetData(), 4);
  return DSP::Integral32::FromBits(bits);
}

bool Zone::GetRemembered(Vantor::Key32 key, Range& range) const {
  const Bytes* bytes = Find(mProperties, key);
  // Tested before decoding, so range is untouched when the result is false.
  if (!bytes || bytes->GetValue().GetSize() < 8) return false;
  Decoder decoder(bytes->GetValue().GetView());
  Vantor::Data::Decode(decoder, range.Get<0>());
  Vantor::Data::Decode(decoder, range.Get<1>());
  return true;
}

void Zone::Store(Encoder& encoder) const {
  Detail::SampleProperties values = GetSampleProperties();
  Range remembered;
  // Trim and loop are looked up separately, so one may be remembered without the other; fades and
  // loop flags still come from the sample reference.
  if (GetSample().IsMissing() && GetRemembered(kRememberedTrim, remembered)) {
    values.trimStart = remembered.Get<0>();
    values.trimLength = remembered.Get<1>();
  }
  if (GetSample().IsMissing() && GetRemembered(kRememberedLoop, remembered)) {
    values.loopStart = remembered.Get<0>();
    values.loopLength = remembered.Get<1>();
  }
  Vantor::Data::Detail::EncodeArgumentsR(encoder, values.trimStart, values.trimLength, values.fadeOut,
                                         values.loopFlags, values.loopStart, values.loopLength, values.loopXFade);
  ORV::ExportLegacyRegistry(mProperties, encoder, false);
}

void Zone::Restore(Decoder& decoder) {
  const Vantor::Reference<Record> edit = Begin();
  Detail::SampleProperties values;
  Vantor::Data::Detail::DecodeArgumentsR(decoder, values.trimStart, values.trimLength, values.fadeOut,
                                         values.loopFlags, values.loopStart, values.loopLength, values.loopXFade);
  ORV::ImportLegacyRegistry(mProperties, decoder, false);
  SetProperties(values);
  mComponent->UpdateMap(mComponent->GetAccess());
}

void Zone::Discard() {
  const int index = GetIndex();
  if (index < 0) return;
  // Keeps the zone alive if the list held the last reference. Declared before the record, it is
  // released after the record closes.
  const Vantor::Reference<Zone> held(this);
  const Nodal::Component::Record record(*mComponent, L"Remove Zone",
                                        RecordContext(kRemoveZone, static_cast<std::uint16_t>(index)).GetView());
  mComponent->GetZones().Remove(*this);
}

int Zone::GetIndex() const noexcept {
  if (GetList() != &mComponent->GetZones()) return -1;
  int index = 0;
  for (const Zone& zone : mComponent->GetZones()) {
    if (&zone == this) return index;
    ++index;
  }
  return -1;
}

void ClearZones(Engine& engine) {
  const Nodal::Transaction transaction(engine, L"Clear Zones");
  // Zones go from the end: three zones are removed at indices 2, 1 and 0, so no remaining zone
  // changes its index.
  ZoneList& zones = engine.GetComponent().GetZones();
  while (Zone* zone = zones.GetLast()) zone->Discard();
}

Zone* GetZone(Engine& engine, unsigned int index) noexcept {
  return const_cast<Zone*>(GetZone(static_cast<const Engine&>(engine), index));
}

const Zone* GetZone(const Engine& engine, unsigned int index) noexcept {
  const ZoneList& zones = engine.GetComponent().GetZones();
  // Keeps the walk below inside the list; with three zones, index 2 advances twice and index 3
  // returns null.
  if (index >= zones.GetCount()) return nullptr;
  auto zone = zones.begin();
  while (index-- > 0) ++zone;
  return &*zone;
}

Zone::Record::Record(Zone& zone, std::uint16_t index)
    : mZone(zone), mShared(true), mRecord(zone.GetComponent(), L"Edit Zone", RecordContext(kEditZone, index).GetView()) {
  // A plain pointer, since the record already holds a reference to the zone; an owning one would
  // form a cycle and the edit would never close.
  zone.mOpenEdit = this;
}

Zone::Record::Record(Zone& zone) : mZone(zone), mShared(false), mRecord(zone.GetComponent()) {}

Zone::Record::~Record() {
  // Cleared before the refresh so that Begin can't hand out a record under destruction. The
  // members, mRecord first and mZone last, are destroyed only after this body, so the zone
  // outlives its record.
  if (mShared) mZone->mOpenEdit = nullptr;
  Component& component = mZone->GetComponent();
  component.UpdateMap(component.GetAccess());
}

}  // namespace Sampler

/*
 * Answers the framework's queries about the engine: the parameter-set names as an object, and the
 * page headings, content type and legacy maps as property values. Each query compares the address
 * with the ones the sampler knows and passes any other to the engine module. The names are
 * refreshed from the current groups at query time, so a renamed group shows up at the next query.
 */
#include "audio/sampler/Engine.h"

#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/script/String.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/engine/iDrumMap.h"
#include "services/nimbus/RecordKeys.h"

namespace Sampler {

namespace {

using Names = Vantor::Data::Dynamic;

/// What the parameter-set list shows for group: its stored label, or the
/// group name, a space and the index + 1 without padding.
Vantor::WString ParameterSetName(const Group& group, Vantor::WStringView groupName) {
  Vantor::WString label;
  if (group.GetStoredLabel(label)) return label;
  label = groupName;
  label.Append(L' ');
  // Group index 4 under the group name "Slice" reads "Slice 5".
  label.Append(Vantor::ToWString(static_cast<unsigned int>(group.GetIndex()) + 1).GetView());
  return label;
}

}  // namespace

void Engine::OnQueryObject(Vantor::Address address, Vantor::Object*& object) {
  const Vantor::Address names = Vantor::Address::Of<Names>(Plexa::kParameterSetNamesKey);
  if (address != names) {
    Plexa::Engine::Module::OnQueryObject(address, object);
    return;
  }
  // Stays null when the base finds nothing under the address; the next step then makes a new
  // object.
  Vantor::Object* stored = nullptr;
  Plexa::Engine::Module::OnQueryObject(address, stored);
  // An object already stored is reused only if it has the expected type. The reference holds a new
  // one while it is being filled.
  Vantor::Reference<Vantor::Object> dynamic(stored && stored->IsA<Names>() ? stored : new (Vantor::Heap{}) Names());
  const Vantor::WStringView groupName = mComponent->GetEngineClass().GetConfig().groupName;
  for (const Group& group : mComponent->GetGroups()) {
    auto& name = *new (Vantor::Heap{}) Vantor::VM::String(ParameterSetName(group, groupName).GetView());
    // Each name is filed under the key of the group's parameter component, so two groups with the
    // same label keep separate entries.
    Vantor::Data::Detail::Setter<Vantor::VM::String>::Set(static_cast<Names&>(*dynamic), group.GetParameters().GetKey(),
                                                         name);
  }
  // Stored before the second query, so that the base class finds this object and hands it out by
  // its usual route.
  OnStoreObject(address, dynamic);
  Plexa::Engine::Module::OnQueryObject(address, object);
}

void Engine::OnGetProperty2(Vantor::Address address, void* value) {
  // With no place to write, none of the answers below can be given, so the base class decides.
  if (!value) {
    Plexa::Engine::Module::OnGetProperty2(address, value);
    return;
  }
  // The address carries the value's type as well as its key; matching both is what makes the cast
  // of value valid.
  if (address == Vantor::Address::Of<Headings>(Vantor::Key32())) {
    AddHeadings(*static_cast<Headings*>(value));
    return;
  }
  if (address == Vantor::Address::Of<Vantor::CStringView>(Plexa::Nimbus::kModuleType)) {
    // An engine that offers the drum map interface reports itself as a kit, any other as an
    // instrument.
    const bool kit = Plexa::Engine::FindInterface<Plexa::Engine::iDrumMap>(*this) != nullptr;
    *static_cast<Vantor::CStringView*>(value) = kit ? Plexa::Nimbus::kTypeKit : Plexa::Nimbus::kTypeInstrument;
    return;
  }
  const Global& tables = mComponent->GetTables();
  if (address == Vantor::Address::Of<LegacyGroupComponents>(kLegacyGroupComponents)) {
    *static_cast<LegacyGroupComponents*>(value) = tables.GetLegacyGroupComponents();
    return;
  }
  if (address == Vantor::Address::Of<LegacyGroupComponents>(kLegacyParameterNames)) {
    *static_cast<LegacyGroupComponents*>(value) = tables.GetLegacyParameterNames();
    return;
  }
  Plexa::Engine::Module::OnGetProperty2(address, value);
}

// Inserts every heading without looking at the config, so the headings for three envelopes, three
// LFOs and the XY pad are there even if the product has fewer.
void Engine::AddHeadings(Headings& headings) const {
  headings.Insert(kMainParamIDs[0], Vantor::WStringView(L"Main"));
  // Under the first id of the Engine page, where it stands: it used to share
  // the first amplitude-envelope id with "Amp Envelope", so a lookup by
  // parameter id found only one of the two.
  headings.Insert(kMainParamIDs[6], Vantor::WStringView(L"Sample"));
  headings.Insert(kFxPageID, Vantor::WStringView(L"FX"));
  headings.Insert(kAmpEnvParamIDs[0], Vantor::WStringView(L"Amp Envelope"));
  headings.Insert(kXyParamIDs[0], Vantor::WStringView(L"XY Pad"));
  headings.Insert(kModEnvParamIDs[0], Vantor::WStringView(L"Mod Env 1"));
  // Each modulation envelope takes six consecutive ids, so the second starts at 6 and the third at
  // 12; the LFOs take four each and start at 0, 4 and 8.
  headings.Insert(kModEnvParamIDs[6], Vantor::WStringView(L"Mod Env 2"));
  headings.Insert(kModEnvParamIDs[12], Vantor::WStringView(L"Mod Env 3"));
  headings.Insert(kLfoParamIDs[0], Vantor::WStringView(L"LFO 1"));
  headings.Insert(kLfoParamIDs[4], Vantor::WStringView(L"LFO 2"));
  headings.Insert(kLfoParamIDs[8], Vantor::WStringView(L"LFO 3"));
}

}  // namespace Sampler

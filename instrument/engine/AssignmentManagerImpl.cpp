#include "instrument/engine/AssignmentManagerImpl.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/UTF8.h"
#include "framework/system/Library.h"
#include "instrument/engine/AssignmentSet.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/engine/ProcessNetwork.h"
#include "shell/GlobalSettings.h"
#include "shell/Instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Plexa::Engine {

namespace {

using Vantor::File::PropertySet;

/// A MIDI data byte as a normalised value: data2 / 127.
constexpr float kOneOver127 = 0.007874016f;

/// The host of instance when it is a plug-in host, else null. A bare host
/// (a test's, an offline rendering's) is told nothing; a stand-in plug-in
/// host is not made for it, as every host joins the process's instance list.
Vantor::System::AudioPlugin* PluginHost(ORV::Instance& instance) noexcept {
  Vantor::System::Instance& host = instance.GetHost();
  return host.IsA<Vantor::System::AudioPlugin>() ? static_cast<Vantor::System::AudioPlugin*>(&host) : nullptr;
}

}  // namespace

Vantor::Reference<AssignmentManager> AssignmentManager::Create(ORV::Instance& instance, Nodal::Core::Access& engine,
                                                               std::uint8_t count) {
  return Vantor::Reference<AssignmentManager>(new (Vantor::Heap{}) AssignmentManagerImpl(
      static_cast<Module&>(engine.GetModule()), PluginHost(instance), instance.GetSettings(), count));
}

AssignmentManagerImpl::AssignmentManagerImpl(Module& engine, Vantor::System::AudioPlugin* host,
                                             PropertySet& instanceState, std::uint8_t count)
    : mEngine(engine),
      mHost(host),
      mInstanceState(instanceState),
      mCount(count),
      mNetworkState(static_cast<Nodal::Core::Network&>(engine.GetNetwork())),
      // One behind, so that the first tick validates.
      mNetworkSeen(mNetworkState.GetChangeCount() - 1),
      mPublished(*new (Vantor::Heap{}) Table()),
      mInstanceListener(instanceState, [this](unsigned int code) { OnInstanceState(code); }),
      mModuleListener(engine.GetPropertySet(), [this](unsigned int code) { OnModuleState(code); }),
      mClockListener(Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &OnTick)) {
  for (unsigned int slot = 0; slot < count; ++slot) mHostValues.Append(DSP::Atomic<float>(0.0f));
}

AssignmentManagerImpl::~AssignmentManagerImpl() = default;

// Tables.

AssignmentManager::Assignments& AssignmentManagerImpl::Get(Table& table, unsigned int type) noexcept {
  return type == kMidiController ? table.Get<0>() : table.Get<1>();
}

const AssignmentManager::Assignments& AssignmentManagerImpl::Get(const Table& table, unsigned int type) noexcept {
  return type == kMidiController ? table.Get<0>() : table.Get<1>();
}

AssignmentManager::Table& AssignmentManagerImpl::Pending() {
  if (!mPending.Get()) mPending = new (Vantor::Heap{}) Table(mPublished.GetCurrent());
  return *mPending;
}

const AssignmentManager::Assignments& AssignmentManagerImpl::GetAssignments(unsigned int type) const noexcept {
  return Get(mPublished.GetCurrent(), type);
}

const AssignmentManager::Source* AssignmentManagerImpl::GetSource(unsigned int type,
                                                                  const ParamAddress& address) const noexcept {
  for (const auto& item : GetAssignments(type))
    if (*item.value.Get<2>() == address) return &item.key;
  return nullptr;
}

const AssignmentManager::Entry* AssignmentManagerImpl::GetDestination(unsigned int type, Source source) const noexcept {
  return GetAssignments(type).SearchValue(source, static_cast<const Entry*>(nullptr));
}

// Edits, on the pending table.

bool AssignmentManagerImpl::IsValid(Source source) const noexcept {
  switch (source.GetType()) {
    case kMidiController:
      return source.GetNumber() < 128 && source.GetChannel() < 16;
    case kHostAutomation:
      return source.GetNumber() < mCount && source.GetChannel() == 0;
    default:
      return false;
  }
}

void AssignmentManagerImpl::Assign(Source source, const Vantor::Reference<ParamAddress>& address) {
  if (Place(source, address)) ++mEditCounts[source.GetType()];
}

bool AssignmentManagerImpl::Place(Source source, Vantor::Reference<ParamAddress> address) {
  if (!IsValid(source) || !address->Validate(mEngine)) return false;
  Assignments& set = PendingSet(source.GetType());
  // A parameter has at most one source of a type.
  for (unsigned int i = 0; i < set.GetSize(); ++i) {
    if (!(*set[i].value.Get<2>() == *address)) continue;
    set.Remove(i);
    break;
  }
  Entry& entry = set.Retrieve(source);
  entry.Get<0>() = address->Locate(mEngine);
  entry.Get<1>().Store(entry.Get<0>().GetNormal());
  entry.Get<2>() = std::move(address);
  CountChange();
  return true;
}

void AssignmentManagerImpl::Unassign(Source source) {
  if (Remove(source)) ++mEditCounts[source.GetType()];
}

bool AssignmentManagerImpl::Remove(Source source) {
  if (source.GetType() > kHostAutomation) return false;
  Assignments& set = PendingSet(source.GetType());
  const unsigned int position = set.Search(source);
  if (position == Assignments::kNotFound) return false;
  set.Remove(position);
  CountChange();
  return true;
}

void AssignmentManagerImpl::Reset(unsigned int type) {
  if (type > kHostAutomation) return;
  PendingSet(type).Clear();
  if (type == kHostAutomation) AssignDefaultMap();
  mEditCounts[type] = 0;
  CountChange();
}

void AssignmentManagerImpl::AssignDefaultMap() {
  unsigned int slot = 0;
  for (const ParameterSet& parameters : GetParameterSets(mEngine)) {
    const Nodal::Param::Component& component = *parameters.Get<0>();
    const Nodal::Param::Allocation& allocation = component.GetAllocation();
    for (unsigned int index = 0; index < allocation.GetCount(); ++index) {
      if (slot == mCount) return;
      if (allocation.GetDescription(index).GetType() != Nodal::Param::Properties::kReal) continue;
      Assign(Source::Slot(slot++), ParamAddress::Create(mEngine, component, index));
    }
  }
}

void AssignmentManagerImpl::Decode(unsigned int type, Vantor::Data::Decoder& decoder) {
  if (type > kHostAutomation) return;
  PendingSet(type).Clear();
  const AssignmentSet stored = AssignmentSet::Decode(decoder, type);
  if (!stored.typeMatches) return;
  mEditCounts[type] = stored.editCount;
  // A restore is no edit: its entries used to count one each, so every
  // round trip of a state through the host added to the count it stores.
  // An entry of the other type does not belong to this set.
  for (const AssignmentSet::Item& item : stored.entries)
    if (item.source.GetType() == type) Place(item.source, item.address);
  OnClock();
  CountChange();
}

void AssignmentManagerImpl::Encode(unsigned int type, Vantor::Data::Encoder& encoder) const {
  // Without the entries whose parameters went with a network change the
  // next tick has not followed yet: a state taken in between used to hold
  // them, drop them when it was read back, and so not read back as itself.
  Assignments valid;
  for (const auto& item : GetAssignments(type))
    if (item.value.Get<2>()->Validate(mEngine)) valid.Insert(item.key, item.value);
  AssignmentSet::Encode(encoder, type, GetEditCount(type), valid);
}

// Publication, main thread.

void AssignmentManagerImpl::OnTick(void* manager) { static_cast<AssignmentManagerImpl*>(manager)->OnClock(); }

void AssignmentManagerImpl::OnClock() {
  // What a reader held at the last collect goes now, when nobody does.
  mPublished.Collect();
  if (mNetworkState.GetChangeCount() != mNetworkSeen) Revalidate();
  if (!mPending.Get()) return;
  Publish();
  ListenToComponents();
  ReportParametersChanged();
}

void AssignmentManagerImpl::Revalidate() {
  mNetworkSeen = mNetworkState.GetChangeCount();
  // The table the next publication puts out: a restored set waiting to be
  // published, not the one it replaces, whose entries used to be placed
  // back over it when the restore had changed the network.
  const Vantor::Reference<Table> current(mPending.Get() ? new (Vantor::Heap{}) Table(*mPending)
                                                        : &mPublished.GetCurrent());
  // Refreshing the live references is no edit of the sets: their edit counts stay.
  for (const unsigned int type : {kMidiController, kHostAutomation}) {
    const Assignments& set = Get(*current, type);
    for (unsigned int i = set.GetSize(); i-- > 0;) {
      const auto& item = set[i];
      if (item.value.Get<2>()->Validate(mEngine))
        Place(item.key, item.value.Get<2>());
      else
        Remove(item.key);
    }
  }
  ReportParametersChanged();
}

void AssignmentManagerImpl::Publish() {
  mPublished.Publish(*mPending);
  mPending = Vantor::Reference<Table, false>();
  mPublished.Collect();
}

void AssignmentManagerImpl::ListenToComponents() {
  mComponentListeners.Clear();
  const Table& current = mPublished.GetCurrent();
  for (const unsigned int type : {kMidiController, kHostAutomation}) {
    for (const auto& item : Get(current, type)) {
      Nodal::Param::Component* component = item.value.Get<2>()->LocateParameterSet(mEngine);
      if (!component || mComponentListeners.Search(component) != decltype(mComponentListeners)::kNotFound) continue;
      const Vantor::Reference<Nodal::Param::Component> held(component);
      Vantor::Reference<ComponentListener, false> listener(new (Vantor::Heap{}) ComponentListener(
          component->GetSignal(), [this, held](Nodal::Param::Notification notification, unsigned int index) {
            OnEditParam(notification, index, *held);
          }));
      mComponentListeners.Insert(component, std::move(listener));
    }
  }
}

void AssignmentManagerImpl::OnEditParam(Nodal::Param::Notification notification, unsigned int index,
                                        Nodal::Param::Component& component) {
  for (auto& item : Get(mPublished.GetCurrent(), kHostAutomation)) {
    const ParamRef& parameter = item.value.Get<0>();
    if (&parameter.GetAllocation() != &component.GetAllocation() || parameter.GetIndex() != index) continue;
    if (mHost) {
      const unsigned int slot = item.key.GetNumber();
      switch (notification) {
        case Nodal::Param::kEditBegins:
          mHost->BeginAutomation(slot);
          break;
        case Nodal::Param::kValueSet: {
          const float normal = parameter.GetNormal();
          item.value.Get<1>().Store(normal);
          mHost->Automate(slot, normal);
          break;
        }
        case Nodal::Param::kEditEnds:
          mHost->EndAutomation(slot);
          break;
      }
    }
    break;
  }
  Notify(notification, component, index);
}

void AssignmentManagerImpl::ReportParametersChanged() {
  if (mHost) mHost->ReportParametersChanged();
}

// Host slots, any thread.

void AssignmentManagerImpl::GetParameterInfo(std::uint8_t slot, Vantor::CString& text) const {
  if (slot >= mCount) return;
  const Published::Retained table(mPublished);
  if (const Entry* entry = Get(*table, kHostAutomation).SearchValue(Source::Slot(slot), static_cast<const Entry*>(nullptr))) {
    text = Vantor::CString();
    Vantor::EncodeUTF8(entry->Get<0>().GetProperties().GetName().GetView(), text);
    return;
  }
  char name[8];
  std::snprintf(name, sizeof name, "{P%03u}", static_cast<unsigned int>(slot));
  text = Vantor::CString(name);
}

float AssignmentManagerImpl::GetParameterValue(std::uint8_t slot) const noexcept {
  if (slot >= mCount) return 0.0f;
  const Published::Retained table(mPublished);
  if (const Entry* entry = Get(*table, kHostAutomation).SearchValue(Source::Slot(slot), static_cast<const Entry*>(nullptr)))
    return entry->Get<0>().GetNormal();
  return mHostValues[slot].Load();
}

void AssignmentManagerImpl::SetParameterFromHost(std::uint8_t slot, float value) noexcept {
  if (slot >= mCount) return;
  const Published::Retained table(mPublished);
  if (Entry* entry = Get(*table, kHostAutomation).SearchValue(Source::Slot(slot), static_cast<Entry*>(nullptr))) {
    entry->Get<0>().SetNormalMT(value);
    entry->Get<1>().Store(value);
  }
  mHostValues[slot].Store(value);
}

// The block, audio thread.

void AssignmentManagerImpl::ProcessNetwork(Nodal::Network& network, unsigned int frames, const EventBuffer& in,
                                           EventBuffer& out) noexcept {
  const Published::Retained table(mPublished);
  Assignments& midi = Get(*table, kMidiController);
  Assignments& automation = Get(*table, kHostAutomation);
  for (unsigned int i = 0; i < in.count; ++i) {
    const std::uint64_t event = in.events[i];
    if (EventBuffer::IsParameter(event)) {
      const unsigned int slot = EventBuffer::GetIndex(event);
      if (slot >= mCount) continue;
      const float value = EventBuffer::GetValue(event);
      if (Entry* entry = automation.SearchValue(Source::Slot(slot), static_cast<Entry*>(nullptr))) {
        entry->Get<0>().SetNormalMT(value);
        entry->Get<1>().Store(value);
      }
      mHostValues[slot].Store(value);
      continue;
    }
    const std::uint32_t bytes = EventBuffer::GetMidiBytes(event);
    if ((bytes & 0xF0u) != 0xB0u) continue;
    const Source source(bytes & 0x0Fu, (bytes >> 8) & 0x7Fu);
    // The cached value stays: the feedback pass echoes what the controller set.
    if (const Entry* entry = midi.SearchValue(source, static_cast<const Entry*>(nullptr)))
      entry->Get<0>().SetNormalMT(static_cast<float>((bytes >> 16) & 0x7Fu) * kOneOver127);
  }
  Engine::ProcessNetwork(network, frames);
  SendFeedback(*table, out);
}

void AssignmentManagerImpl::SendFeedback(Table& table, EventBuffer& out) noexcept {
  unsigned int count = std::min(out.count, kMaxFeedbackEvents);
  bool writing = false;
  for (auto& item : Get(table, kMidiController)) {
    Entry& entry = item.value;
    const float normal = entry.Get<0>().GetNormal();
    const float cached = entry.Get<1>().Load();
    if (normal == cached || std::isnan(normal) || std::isnan(cached)) continue;
    // A full block sends no more; what is left keeps its cached value and
    // goes in the next block. The count used to wrap to 0, later events
    // overwriting earlier ones.
    if (count == kMaxFeedbackEvents) break;
    if (!writing) {
      if (out.events != mOutgoing) std::copy_n(out.events, count, mOutgoing);
      writing = true;
    }
    entry.Get<1>().Store(normal);
    // A value outside 0..1 (nothing clamps a real parameter) sends the end
    // it passed, never a byte with its top bit set.
    const auto data = static_cast<unsigned char>(std::clamp(normal * 127.0f, 0.0f, 127.0f));
    mOutgoing[count++] = EventBuffer::MakeMidiEvent(0, 0, static_cast<unsigned char>(0xB0u | item.key.GetChannel()),
                                                    static_cast<unsigned char>(item.key.GetNumber()), data);
  }
  if (!writing) return;
  out.events = mOutgoing;
  out.count = count;
}

// Stored sets, main thread.

void AssignmentManagerImpl::OnInstanceState(unsigned int code) {
  switch (code) {
    case PropertySet::kPropertiesReset:
      Reset(kMidiController);
      Reset(kHostAutomation);
      // Published at once, as a decoded set is: a state taken before the
      // next tick used to lack the default map the host is told of.
      OnClock();
      break;
    case PropertySet::kPropertiesEncoding:
      EncodeStored(mInstanceState, kAutomationAssignmentsKey, kHostAutomation);
      break;
    case PropertySet::kPropertiesDecoded:
      if (const ORV::Bytes* legacy = ORV::FindSetting(mInstanceState, kLegacyAssignmentsKey)) {
        const Vantor::Reference<Vantor::Object> held(const_cast<ORV::Bytes*>(legacy));
        ImportLegacy(legacy->GetValue().GetView());
        ORV::RemoveSetting(mInstanceState, kLegacyAssignmentsKey);
      }
      DecodeStored(mInstanceState, kAutomationAssignmentsKey, kHostAutomation);
      break;
    default:
      break;
  }
}

void AssignmentManagerImpl::OnModuleState(unsigned int code) {
  PropertySet& set = mEngine.GetPropertySet();
  if (code == PropertySet::kPropertiesEncoding) EncodeStored(set, kMidiAssignmentsKey, kMidiController);
  if (code == PropertySet::kPropertiesDecoded) DecodeStored(set, kMidiAssignmentsKey, kMidiController);
}

void AssignmentManagerImpl::ImportLegacy(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  PendingSet(kMidiController).Clear();
  PendingSet(kHostAutomation).Clear();
  Vantor::Data::Decoder decoder(bytes);
  for (const LegacyAssignment& entry : DecodeLegacyAssignments(decoder)) {
    const Detail::ParamSlot slot = Detail::Locate(mEngine, entry.paramId);
    if (slot.component == Vantor::Detail::NullInstance<Nodal::Param::Component>::instance) continue;
    Assign(entry.source, ParamAddress::Create(mEngine, *slot.component, slot.index));
  }
  OnClock();
  CountChange();
}

void AssignmentManagerImpl::DecodeStored(PropertySet& set, Vantor::Key32 key, unsigned int type) {
  const ORV::Bytes* stored = ORV::FindSetting(set, key);
  if (!stored) return;
  // Held: decoding may replace what is stored under the key.
  const Vantor::Reference<Vantor::Object> held(const_cast<ORV::Bytes*>(stored));
  Vantor::Data::Decoder decoder(stored->GetValue().GetView());
  Decode(type, decoder);
}

void AssignmentManagerImpl::EncodeStored(PropertySet& set, Vantor::Key32 key, unsigned int type) const {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Encode(type, encoder);
  ORV::StoreSetting(set, key, std::move(bytes));
}

}  // namespace Plexa::Engine

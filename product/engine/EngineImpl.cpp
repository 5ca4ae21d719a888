/*
 * Carries out edits to a sliced sample by writing values into the property sets of the engine and
 * of the sampler's groups, one group per slice. Most edits open an undo record or step, store the
 * value, and end by asking for a new key map, at once or at the next refresh. Settings a slice
 * lacks fall back to defaults that depend on the sample, so zone, tail default and last played
 * group have to follow undo, presets and resets through the change signal. Edits that replace the
 * zone pause that signal, and looping voices are stopped before the mode or sample under them
 * changes.
 */
#include "product/engine/EngineImpl.h"

#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/sampler/ComponentImpl.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Signal.h"
#include "framework/core/file/Path.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/Label.h"
#include "instrument/engine/Tempo.h"
#include "instrument/engine/Transport.h"
#include "services/nimbus/SampleInfo.h"

#include <algorithm>

namespace Kerf {

namespace {

// Const covers the group only: the property set comes back writable, so a caller that stores
// through it opens its own undo record first.
Vantor::File::PropertySet& SettingsOf(const Sampler::Group& group) { return group.GetSettings().GetProperties(); }

/// The group after group in the group order, or null.
const Sampler::Group* Following(const Sampler::Group& group) { return group.GetPrevious(); }

// The cast is unchecked: the group must belong to a component whose engine is this slice engine.
const EngineImpl& EngineOf(const Sampler::Group& group) {
  return EngineImpl::Of(static_cast<const Engine&>(group.GetComponent().GetEngine()));
}

using NoteLearnMarker = Vantor::SignalListener<unsigned int>;

bool IsEventPin(const Nodal::Core::Pin& pin) { return pin.GetStreamClass().Get<0>() == &Nodal::EventStream::kObjectType; }

}  // namespace

// Asks for the first group again on each pass because Discard changes the list; the loop ends only
// because Discard takes the group out of it.
void ClearGroups(Sampler::Engine& engine, bool choke) {
  const Nodal::Transaction step(engine, L"Clear Groups");
  while (Sampler::Group* group = engine.GetComponent().GetGroups().GetFirstGroup()) group->Discard(choke);
}

Sampler::Class Engine::kClass(833665u, L"Kerf", Vantor::Key32(L"Kerf"), 0x02000033u, L"kf", &EngineImpl::OnInitGlobal);

Engine::Engine(Nodal::Network& network) : Sampler::Engine(network, kClass) {}

Engine& Engine::Create(Nodal::Network& network) {
  EngineImpl& engine = *new (Vantor::Heap{}) EngineImpl(network);
  return engine;
}

// The slice map's state starts one below the current change count, so comparing the two finds the
// map stale before its first use. A count of 0 wraps to the largest unsigned value, which still
// differs.
EngineImpl::EngineImpl(Nodal::Network& network)
    : Engine(network),
      mSlicesState(GetState().GetChangeCount() - 1),
      mLastPlayed(GetComponent().GetGroups().GetFirstGroup()),
      mRegistryListener(GetChangeSignal(), [this](unsigned int code) { OnRegistryNotification(code); }) {
  kClass.SetInitPreset(L"Kerf-125-01.kf");
  Plexa::Engine::DeclareInterface<Plexa::Engine::iSampler>(*this, *this);
  Plexa::Engine::DeclareInterface<Plexa::Engine::iDrumMap>(*this, *this);
  // The zone's record holds the module for a moment; nothing holds the
  // engine yet, so that hold must not be the one that ends it.
  Vantor::Detail::Allocator& allocator = *GetAllocator();
  SetOnStack();
  mZone = CreateSilentZone();
  // Gives back the allocator read before SetOnStack, so from here on references own the engine in
  // the usual way.
  SetOnHeap(allocator);
  if (!Plexa::kIsPlexa) {
    Vantor::Reference<Vantor::Object> transport(new (Vantor::Heap{}) Plexa::Engine::Transport(*this));
    OnStoreObject(Vantor::Address::Of<Plexa::Engine::Transport>(Vantor::Key32()), transport);
  }
  // Static, so one colour serves all engines and outlives them, even if SetColour keeps a
  // reference.
  static Plexa::Colour colour{kColour};
  Plexa::SetColour(*this, colour);
}

// Members are destroyed in reverse order of declaration: the registry listener, declared last,
// goes before the zone, slice map and renderings its callback works on.
EngineImpl::~EngineImpl() = default;

Sampler::Zone* EngineImpl::CreateSilentZone() {
  return new (Vantor::Heap{}) Sampler::Zone(GetComponent(), *Vantor::Detail::NullInstance<DSP::Sample>::instance);
}

void EngineImpl::OnInitGlobal(Sampler::Config& config) {
  config.groupName = L"Slice";
  // The configuration word 0x00010020 and bytes 31 to 33.
  config.maxVoices = 32;
  // With one voice PolyEnabled is false on a fresh engine; EnablePoly(true) raises the count to
  // the 32 of maxVoices.
  config.defaultPolyphony = 1;
  config.randomSourceCount = 2;
  config.modEnvCount = 2;
  config.lfoCount = 2;
}

void EngineImpl::OnResetComponents() {
  Engine::OnResetComponents();
  // The reset took the zones with it; the engine always has one.
  if (GetComponent().GetZones().IsEmpty())
    mZone = CreateSilentZone();
  // Null when the reset left no group.
  mLastPlayed = GetComponent().GetGroups().GetFirstGroup();
}

void EngineImpl::OnRegistryNotification(unsigned int code) {
  switch (code) {
    case kChanged:
      // A slice's settings notify the module, not the sampler's component,
      // whose counter the slice map follows.
      Purge(false);
      GetState().CountChange();
      return;
    case kPropertiesReset:
      StopLoopingVoices();
      mTailDefault = 1;
      mLastPlayed = GetComponent().GetGroups().GetFirstGroup();
      UpdateKeyMap();
      GetState().CountChange();
      return;
    // Unlike a reset, which sets the tail default to 1, a decode takes it from the sample just
    // loaded. Purge does that, so it runs before UpdateKeyMap asks for a map.
    case kPropertiesDecoded:
      StopLoopingVoices();
      mLastPlayed = GetComponent().GetGroups().GetFirstGroup();
      Purge(false);
      UpdateKeyMap();
      GetState().CountChange();
      return;
    default:
      return;
  }
}

void EngineImpl::Purge(bool discardZones) {
  // What the purge changes must not come back to it.
  const ListenerPause pause(*this);
  Sampler::ZoneList& zones = GetComponent().GetZones();
  if (discardZones)
    while (zones.GetCount() > 1) zones.GetFirst()->Discard();
  if (Sampler::Zone* first = Sampler::GetZone(*this, 0)) {
    mZone = first;
    // A slice with no Tail value of its own gets this: off for REX samples, on for others.
    mTailDefault = IsREX(first->GetSample()) ? 0 : 1;
  } else {
    mZone = CreateSilentZone();
    mTailDefault = 1;
  }
  mPlayback.renderings.Purge();
}


// --- play mode, keys, sample -------------------------------------------------

void EngineImpl::SetMode(std::uint8_t mode) {
  StopLoopingVoices();
  SetSessionFlags(mode);
  // Asks for the map directly instead of through UpdateKeyMap, so no module change is counted for
  // a mode switch.
  GetComponent().UpdateMap(Edit());
}

std::uint8_t EngineImpl::GetMode() const { return static_cast<std::uint8_t>(GetSessionFlags()); }

void EngineImpl::SetRootKey(std::uint8_t key) {
  StoreValue<std::int32_t>(GetPropertySet(), kRootKey, key);
  RequestRefresh();
}

std::uint8_t EngineImpl::GetRootKey() const {
  auto& properties = const_cast<EngineImpl&>(*this).GetPropertySet();
  return static_cast<std::uint8_t>(ReadValue<std::int32_t>(properties, kRootKey, kDefaultRootKey));
}

DSP::Sample& EngineImpl::GetSample() const { return GetSampleRef().GetSample(); }

Sampler::Zone& EngineImpl::GetSampleRef() const {
  // An undo or a preset may have replaced the zone: the engine plays the first one.
  if (mZone->GetIndex() < 0)
    if (Sampler::Zone* first = Sampler::GetZone(const_cast<EngineImpl&>(*this), 0)) mZone = first;
  return *mZone;
}

float EngineImpl::GetResolution() const { return IsREX(GetSample()) ? static_cast<float>(kREXResolution) : 1.0f; }

void EngineImpl::SetSample(const DSP::Sample& sample) {
  // Samples are shared and read only once loaded; the zone holds a reference.
  SetSample(const_cast<DSP::Sample&>(sample), true);
}

void EngineImpl::SetSample(DSP::Sample& sample, bool reslice) {
  StopLoopingVoices();
  // Apply and ClearGroups open steps inside this one, so the cleanup of very short slices waits
  // until the new slices are in place.
  const Transaction step(*this, L"Set Sample");
  {
    // Covers both the discard and the creation. A change signal between them could run Purge,
    // which would find no zone and add a silent one beside the new sample's.
    const ListenerPause pause(*this);
    GetSampleRef().Discard();
    mZone = new (Vantor::Heap{}) Sampler::Zone(GetComponent(), sample);
  }
  mTailDefault = IsREX(sample) ? 0 : 1;
  // A looped sample is trimmed to its loop before slicing, so the slices are cut from the loop
  // alone.
  if (mZone->LoopEnabled()) {
    const Sampler::SampleRef::Range loop = mZone->GetLoop();
    mZone->SetTrim(loop.Get<0>(), loop.Get<1>());
  }
  // The stored beats described the previous sample. They go before Apply, so a grid is laid out
  // with the count estimated from the new sample's tempo.
  RemoveValue(GetPropertySet(), kBeats);
  if (reslice) {
    Apply(*this, SliceData::Read(GetPropertySet()), true);
  } else {
    // Without reslicing the sample becomes a single slice, which also becomes the last played one.
    ClearGroups(*this);
    mLastPlayed = &Sampler::Group::Create(*this);
  }
  // A sample whose file name is Break.wav gets the label Break.
  GetStandardComponent().SetLabel(
      Vantor::File::RemoveExtension(Vantor::File::SplitFilename(sample.GetName().GetView()).Get<1>()));
}

bool EngineImpl::IsREX(DSP::Sample& sample) {
  // The tag decides, not the presence of transients: those the engine detected itself are kept
  // too, under kDetectedTag.
  const DSP::Sample::Transients* transients = DSP::Sample::Transients::Find(sample, Vantor::Key32());
  if (!transients) transients = &DSP::Sample::Transients::Store(sample, Vantor::Key32(), {});
  return transients->tag == kREXTag;
}

// --- beats ---------------------------------------------------------------------

void EngineImpl::SetNumBeats(double beats) {
  StoreValue(GetPropertySet(), kBeats, static_cast<float>(beats));
  const SliceSettings settings = GetSliceSettings();
  // Only an untouched grid follows the beats. Slices edited by hand would be lost by cutting
  // again, and the other modes do not take their segments from the beat grid. The new count is
  // stored first because the grid is computed from it.
  if (settings.mode == kGrid && !settings.edited) Split(settings.grid, false);
  RequestRefresh();
}

double EngineImpl::GetNumBeats() const {
  auto& properties = const_cast<EngineImpl&>(*this).GetPropertySet();
  // A record too short for a float counts as absent, and the beats are then estimated from the
  // sample's tempo.
  if (const Bytes* stored = FindBytes(properties, kBeats); stored && stored->GetValue().GetSize() >= 4)
    return ReadValue<float>(properties, kBeats, 0.0f);
  // Qualified, since the member of the same name hides the free function.
  return Kerf::GetNumBeats(GetSampleRef());
}

double EngineImpl::GetBPM() const {
  // The second trim value is a length: 88200 frames at 44100 Hz last 2 seconds, so 4 beats give
  // 120 BPM.
  return Plexa::Engine::BeatsToBpm(GetSample().GetRate(), GetSampleRef().GetTrim().Get<1>(), GetNumBeats());
}

double GetNumBeats(const Sampler::Zone& zone) {
  DSP::Sample& sample = zone.GetSample();
  const double frames = sample.GetFrames();
  const double tempo = Plexa::Nimbus::GetSampleInfo(sample)->tempo;
  // Beats of the whole sample, scaled by the share the trim keeps. At 44100 Hz and 120 BPM, 176400
  // frames hold 8 beats; a trim of 88200 frames leaves 4. As frames is a double, the ratio keeps
  // its fraction.
  return Plexa::Engine::BpmToBeats(sample.GetRate(), frames, tempo) * (zone.GetTrim().Get<1>() / frames);
}

// --- polyphony -----------------------------------------------------------------

void EngineImpl::EnablePoly(bool on) {
  const Nodal::Transaction step(*this, on ? L"Enable Cut Voices" : L"Disable Cut Voices");
  GetComponent().SetPolyphony(on ? 32 : 1);
}

bool EngineImpl::PolyEnabled() const { return GetComponent().GetPolyphony() > 1; }

// --- slice properties ----------------------------------------------------------

template <class T>
void EngineImpl::StoreSliceProperty(Sampler::Group& group, Vantor::Key32 key, T value, Vantor::WStringView label) {
  {
    // The inner scope closes the record before the key map is updated, so the record spans the
    // store and nothing else.
    const Nodal::Component::Record record =
        label.Empty() ? Nodal::Component::Record(group.GetSettings()) : Nodal::Component::Record(group.GetSettings(), label);
    StoreValue(SettingsOf(group), key, value);
  }
  UpdateKeyMap();
}

// The overloads fix the stored type, and they are how other sources reach the template, whose body
// is visible only here.
void EngineImpl::SetSliceProperty(Sampler::Group& group, Vantor::Key32 key, std::int32_t value,
                                  Vantor::WStringView label) {
  StoreSliceProperty(group, key, value, label);
}

void EngineImpl::SetSliceProperty(Sampler::Group& group, Vantor::Key32 key, std::uint32_t value,
                                  Vantor::WStringView label) {
  StoreSliceProperty(group, key, value, label);
}

void EngineImpl::ClearSliceProperty(Sampler::Group& group, Vantor::Key32 key, Vantor::WStringView label) {
  {
    const Nodal::Component::Record record =
        label.Empty() ? Nodal::Component::Record(group.GetSettings()) : Nodal::Component::Record(group.GetSettings(), label);
    // Absence is a state of its own: HasLength tests for it, and readers fall back to their
    // default, so clearing differs from storing 0.
    RemoveValue(SettingsOf(group), key);
  }
  UpdateKeyMap();
}

void EngineImpl::SetDirtyFlag() {
  // Reads the whole settings and writes them back, so mode and grid survive. Once edited is set,
  // SetNumBeats no longer cuts the grid again.
  SliceData data = SliceData::Read(GetPropertySet());
  data.SetEdited(true);
  data.Store(GetPropertySet());
  UpdateKeyMap();
}

void EngineImpl::UpdateKeyMap() {
  CountChange();
  GetComponent().UpdateMap(Edit());
}

void EngineImpl::RequestRefresh() {
  CountChange();
  MarkRecompile();
}

void EngineImpl::StopLoopingVoices() {
  // The flags belong to the whole map, so one looping slice is enough to silence all voices.
  // SetMode and SetSample call this first, while the map still describes the slices that are
  // sounding.
  if (GetSlices().flags & Slice::kLoop) Panic();
}

// --- per-slice switches --------------------------------------------------------

void EngineImpl::Enable(Sampler::Group& group, bool on) {
  {
    const Nodal::Component::Record record(group.GetSettings(), L"Enable Slice");
    // Replaces the whole word: 0x101 when on, 0x100 when off, so a disabled slice still holds a
    // nonzero value.
    StoreValue<std::uint32_t>(SettingsOf(group), kProperties, (on ? 1u : 0u) | 0x100u);
  }
  GetComponent().UpdateMap(Edit());
}

bool EngineImpl::HasLength(Sampler::Group& group) const { return HasValue(SettingsOf(group), kLength); }

void EngineImpl::ClearLength(Sampler::Group& group) { ClearSliceProperty(group, kLength, L"Clear Length"); }

void EngineImpl::EnableTail(Sampler::Group& group, bool on) {
  // Off is stored as an explicit 0; removing the value would bring back the tail default, which
  // may be 1.
  SetSliceProperty(group, kTail, std::int32_t{on ? 1 : 0}, L"Enable Tail");
}

void EngineImpl::SetChokeGroup(Sampler::Group& group, std::uint8_t chokeGroup) {
  {
    const Nodal::Component::Record record(group.GetSettings(), L"Set Choke Group");
    StoreValue(SettingsOf(group), kChokeGroup, chokeGroup);
  }
  GetComponent().UpdateMap(Edit());
}

void EngineImpl::EnableWhiteKeysOnly(bool on) {
  StoreValue<std::uint8_t>(GetPropertySet(), kWhiteKeys, on ? 1 : 0);
  UpdateKeyMap();
}

bool EngineImpl::WhiteKeysOnly() const {
  auto& properties = const_cast<EngineImpl&>(*this).GetPropertySet();
  return (ReadValue<std::uint8_t>(properties, kWhiteKeys, 0) & 1) != 0;
}

void EngineImpl::ClearNote(Sampler::Group& group) { ClearSliceProperty(group, kNote, L"Unassign Key"); }

void EngineImpl::SetNote(Sampler::Group& group, std::uint16_t key) {
  // Freeing the key from its old slice and giving it to the new one are undone together.
  const Nodal::Transaction step(*this, L"Assign Key");
  for (const auto& entry : GetSlices().slices) {
    if (entry.value.key != key) continue;
    // ClearNote updates the key map, which can rebuild the slices being walked, so entry must not
    // be used afterwards and the loop has to end here.
    ClearNote(*entry.value.group);
    break;
  }
  // The explicit type picks the unsigned overload; a bare 16-bit key would promote to int and be
  // stored as signed.
  SetSliceProperty(group, kNote, std::uint32_t{key}, L"Assign Key");
}

// --- note learning -------------------------------------------------------------

void EngineImpl::StartNoteLearn(Sampler::Group&) {
  // A listener whose signal is gone: connected to nothing, only present.
  Vantor::Signal<unsigned int> none;
  Vantor::Reference<Vantor::Object> marker(new (Vantor::Heap{}) NoteLearnMarker(none, {}));
  // The marker's presence is the whole state; which slice was passed in is not recorded.
  OnStoreObject(Vantor::Address::Of<NoteLearnMarker>(kNoteLearnKey), marker);
  RequestRefresh();
}

void EngineImpl::CancelNoteLearn() {
  OnRemoveObject(Vantor::Address::Of<NoteLearnMarker>(kNoteLearnKey));
  RequestRefresh();
}

bool EngineImpl::IsNoteLearning() const {
  // Starts null, so a query that finds no marker and leaves it alone reads as not learning.
  Vantor::Object* marker = nullptr;
  const_cast<EngineImpl&>(*this).OnQueryObject(Vantor::Address::Of<NoteLearnMarker>(kNoteLearnKey), marker);
  return marker != nullptr;
}

Sampler::Group& EngineImpl::GetLastPlayed() const {
  // The key maps note what they play on the audio thread; before any note the engine's own choice.
  // A removed slice's group lives only as long as the map that played it:
  // the pointer is compared with the groups, never followed until found.
  // The engine's own choice may have been removed too: then the last group.
  Sampler::Group* played = mPlayback.lastPlayed.load(std::memory_order_relaxed);
  // The returned reference comes from this list, so the relaxed load only has to deliver an
  // address to compare, not the contents behind it.
  const Sampler::GroupList& groups = GetComponent().GetGroups();
  for (Sampler::Group& group : groups)
    if (&group == played) return group;
  for (Sampler::Group& group : groups)
    if (&group == mLastPlayed.Get()) return group;
  // With no group left, the reference held in mLastPlayed is what keeps one alive to return.
  return groups.IsEmpty() ? *mLastPlayed : *groups.GetFirstGroup();
}

void EngineImpl::SetEventOutput(bool on) {
  // Beyond saving work, this ensures that switching off finds an event pin to remove and that
  // switching on never adds a second one.
  if (HasEventOutput() == on) return;
  Nodal::Core::Pin* output = nullptr;
  for (Nodal::Core::Pin& pin : GetOutputs(Edit()))
    if (!output && IsEventPin(pin)) output = &pin;
  {
    // The audio thread leaves its block before a stream it writes may go.
    const Nodal::Core::Network::Lock lock(GetNetwork());
    if (on)
      new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), false);
    else
      RemovePin(*output);
  }
  // The instance wires the pins anew.
  Nodal::Module::Notify(*this, kChanged);
}

bool EngineImpl::HasEventOutput() const {
  for (const Nodal::Core::Pin& pin : GetOutputs())
    if (IsEventPin(pin)) return true;
  return false;
}

// --- framework interfaces ------------------------------------------------------

void EngineImpl::SetFocus(Vantor::Key32 key) {
  if (key == mFocus) return;
  const Sampler::GroupList& groups = GetComponent().GetGroups();
  const Sampler::Group* chosen = groups.GetFirstGroup();
  for (const Sampler::Group& group : groups) {
    // Only the low 16 bits select: key 0x00020003 picks the group with index 3. An index no group
    // has falls back to the first group, and with no groups the focus stays as it was.
    if (group.GetIndex() != (key.GetValue() & 0xFFFFu)) continue;
    chosen = &group;
    break;
  }
  if (!chosen) return;
  mFocus = Vantor::Key32(chosen->GetIndex());
  Plexa::Engine::iDrumMap::Notify(mFocus);
}

// --- bounds --------------------------------------------------------------------

Vantor::Tuple<std::int32_t, std::int32_t, std::int32_t> CalculateBounds(const Sampler::Group& group) {
  const Sampler::Zone& zone = EngineOf(group).GetSampleRef();
  const auto frames = static_cast<std::int64_t>(zone.GetSample().GetFrames());
  // Positions come from stored states: a negative one used to give a slice
  // the sample's length plus 2^31 frames, and its tail rendering that much.
  const std::int64_t start =
      std::clamp<std::int64_t>(ReadValue<std::int32_t>(SettingsOf(group), kPosition, 0), 0, std::max<std::int64_t>(frames - 1, 0));
  // Added in 64 bits, as the sum of two large 32-bit values could overflow. This end holds for the
  // last slice; others end where the next one starts.
  std::int64_t end = std::int64_t{zone.GetTrim().Get<0>()} + zone.GetTrim().Get<1>();
  if (const Sampler::Group* next = Following(group)) end = ReadValue<std::int32_t>(SettingsOf(*next), kPosition, 0);
  end = std::min(end, frames);
  const std::int64_t available = end - start;
  // A slice at 200 followed by one at 500 has 300 frames available: a stored length of 400 becomes
  // 300, and 0 becomes 1. If the next slice starts at 150, available is -50 and length still 1, so
  // callers must expect an available count of zero or less.
  const std::int64_t length = std::clamp<std::int64_t>(ReadValue<std::int32_t>(SettingsOf(group), kLength, kNoLength), 1,
                                                       std::max<std::int64_t>(available, 1));
  return {static_cast<std::int32_t>(start), static_cast<std::int32_t>(available), static_cast<std::int32_t>(length)};
}

// Matches by the group's address. The result points into map and lasts only as long as its entries
// do; null means the map has no slice for this group.
const Engine::Slice* GetSlice(const Engine::SliceMap& map, const Sampler::Group& group) {
  for (const auto& entry : map.slices)
    if (entry.value.group.Get() == &group) return &entry.value;
  return nullptr;
}

}  // namespace Kerf

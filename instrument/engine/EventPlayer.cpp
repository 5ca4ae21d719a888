/*
 * Holds the main-thread side of the pattern sequencer: editing, selection, note queue, MIDI import
 * and the module's variables and properties. An edit copies the current pattern list, changes the
 * copy and publishes it, so a block that still holds the previous list is not disturbed. Modes are
 * flag bits of the sequencer component, whose SetFlags leads to another block function, while the
 * play state is parameter 0 and is read by each block. The list must keep at least one pattern,
 * because indices are clamped to its size minus one or taken modulo its size.
 */
#include "instrument/engine/EventPlayer.h"

#include "audio/network/Network.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/ParamTransaction.h"
#include "audio/network/Transaction.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/primitives/Atomic.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/EventPlayerComponent.h"
#include "instrument/engine/InterfaceObject.h"

#include <algorithm>

namespace Plexa::Engine {

namespace {

const Class& ProductClass() {
  const std::uint32_t zero = 0;
  // The request carries four zero bytes as its argument; an answer without an address gives the
  // null class.
  const auto answer = Callback(kEngineClassRequest, {reinterpret_cast<const unsigned char*>(&zero), sizeof zero});
  const void* address = ReadAddress(answer.GetView());
  return address ? *static_cast<const Class*>(address) : GetNullClass();
}

EventPlayer::PatternList& OnePattern() {
  auto& list = *new (Vantor::Heap{}) EventPlayer::PatternList;
  list.patterns.Append(Vantor::Reference<EventPlayerPattern>(new (Vantor::Heap{}) EventPlayerPattern));
  return list;
}

}  // namespace

const Class& EventPlayer::GetClass_() {
  // Built at the first call and kept, so the engine class is asked for once.
  static const Class record(ProductClass(), L"Event Player", Vantor::Key32("EventPlayer"), 1, 2, L"pxep");
  return record;
}

EventPlayer::EventPlayer(Nodal::Network& network) : Module(network, GetClass_()), mList(OnePattern()) {
  mInput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), true);
  mOutput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), false);
  mSequencer = new (Vantor::Heap{}) Component(*this);
  RegisterStaticComponent_(*mSequencer);
  mParameters = new (Vantor::Heap{}) Nodal::Param::Component(GetAccess(), Vantor::Key32("Parameters"));
  Vantor::Reference<Nodal::Param::Allocation> allocation{new (Vantor::Heap{}) Nodal::Param::Allocation(1)};
  // The only parameter, hence index 0 in Play, IsPlaying and the block function.
  allocation->AddParam(GetAccess(), 1, kPlayKey, *new (Vantor::Heap{}) Nodal::Param::Properties(L"Play", true, 3));
  mParameters->Populate(GetAccess(), *allocation);
  DeclareInterface<iPatterns>(*this, *this);
  DeclareInterface<iBypass>(*this, *this);
}

EventPlayer::~EventPlayer() = default;

void EventPlayer::Publish(PatternList& list) {
  mList.Publish(list);
  // Collecting comes after publishing, so that the list just replaced can be freed too if no block
  // holds it.
  mList.Collect();
}

Vantor::Reference<EventPlayer::PatternList> EventPlayer::CopyList() const {
  Vantor::Reference<PatternList> copy{new (Vantor::Heap{}) PatternList};
  // Copies references, not patterns: a pattern reached through the copy is still the published
  // one. Replace the entry, as SetPattern does, instead of changing the pattern in place.
  copy->patterns = mList.GetCurrent().patterns;
  return copy;
}

void EventPlayer::AddPattern() {
  // At most 255 patterns keep each index within the 8 bits of mSelected.
  if (GetNumPattern() >= kMaxPatterns) return;
  const Nodal::Component::Record record(*mSequencer, L"Add Pattern");
  auto list = CopyList();
  list->patterns.Append(Vantor::Reference<Pattern>(new (Vantor::Heap{}) Pattern));
  Publish(*list);
}

void EventPlayer::RemovePattern(unsigned int index) {
  const Nodal::Component::Record record(*mSequencer, L"Remove Pattern");
  // The last pattern stays, and an index past the end is ignored.
  if (GetNumPattern() <= 1 || index >= GetNumPattern()) return;
  auto list = CopyList();
  list->patterns.Remove(index);
  Publish(*list);
  // The selection is kept by index. With three patterns and index 2 selected, a removal leaves
  // two, and SetCurrent clamps 2 to 1. Until then the block function takes the old selection
  // modulo the new size.
  SetCurrent(std::min<unsigned int>(GetNumPattern(), mSelected));
}

// The index is not checked and must be below GetNumPattern(). The content of pattern moves into a
// new object, while older lists keep the one it replaces.
void EventPlayer::SetPattern(unsigned int index, Pattern&& pattern) {
  const Nodal::Component::Record record(*mSequencer, L"Edit Pattern");
  auto list = CopyList();
  list->patterns[index] = new (Vantor::Heap{}) Pattern(std::move(pattern));
  Publish(*list);
}

void EventPlayer::Reorder(unsigned int from, unsigned int to) {
  auto list = CopyList();
  // This reference keeps the pattern alive between its removal and its insertion.
  Vantor::Reference<Pattern> moved = list->patterns[from];
  list->patterns.Remove(from);
  // The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D. A target
  // past the end appends.
  list->patterns.Insert(std::min(to, list->patterns.GetSize()), std::move(moved));
  Publish(*list);
}

void EventPlayer::SetCurrent(unsigned int index) {
  const Nodal::Component::Record record(*mSequencer, L"Select Pattern");
  mSelected = static_cast<std::uint8_t>(std::min(index, GetNumPattern() - 1));
}

void EventPlayer::EnableSongMode(bool enable) {
  const Nodal::Component::Record record(*mSequencer, L"Select Pattern");
  mSequencer->SetFlags(kSong, enable);
}

bool EventPlayer::SongModeEnabled() const { return mSequencer->GetFlags() & kSong; }

void EventPlayer::SetSignature(std::uint8_t first, std::uint8_t second) {
  mSignature[0] = first;
  mSignature[1] = second;
  mSequencer->Notify();
}

void EventPlayer::SetGrid(std::uint16_t grid) {
  // A grid of 0 is stored as 1.
  mGrid = std::max<std::uint16_t>(grid, 1);
  mSequencer->Notify();
}

void EventPlayer::EnableEventsThru(bool enable) {
  mSequencer->SetFlags(kThru, enable);
  mSequencer->Notify();
}

bool EventPlayer::EventsThruEnabled() const noexcept { return mSequencer->GetFlags() & kThru; }

// The play state is a parameter and no flag, so changing it needs no other block function.
void EventPlayer::Play(bool play) { Nodal::SetBool(*mParameters, 0, play); }

bool EventPlayer::IsPlaying() const noexcept { return mParameters->GetAllocation().GetValue(0).GetInt() != 0; }

void EventPlayer::StartRecording(std::uint32_t) {
  // The flag change makes OnRefresh start the clock that moves recorded notes into the pattern.
  mSequencer->SetFlags(kRecording, true);
  mSequencer->Notify();
}

void EventPlayer::StopRecording() {
  mSequencer->SetFlags(kRecording, false);
  mSequencer->Notify();
}

bool EventPlayer::IsRecording() const noexcept { return mSequencer->GetFlags() & kRecording; }

bool EventPlayer::PlayNote(std::uint16_t note, float velocity) {
  // Offset 0 places the note at the start of the block that takes it from the queue.
  return QueueEvent(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 0, 0, note, velocity));
}

bool EventPlayer::ReleaseNote(std::uint16_t note) {
  return QueueEvent(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 0, 0, note, 0.0f));
}

bool EventPlayer::QueueEvent(const Nodal::ControlEvent& event) {
  if (!mQueue.Queue(event)) return false;
  // Set only once the event is in the queue, so a refused one changes nothing. While the bit is
  // still set, further events cause no recompile.
  mSequencer->SetFlags(kQueued, true);
  return true;
}

void EventPlayer::ImportMidiSequence(const TimedMessages& sequence) {
  const Nodal::Module::Transaction transaction(*this, L"Import Sequence");
  const auto q = static_cast<unsigned int>(mTicksPerQuarter);
  mSignature[0] = mSignature[1] = 4;
  // A quarter of a quarter note: 384 ticks give a grid of 96, and fewer than 4 ticks still give 1.
  mGrid = static_cast<std::uint16_t>(std::max(q / 4, 1u));
  SetPattern(mSelected % GetNumPattern(), Pattern::FromMidiSequence(sequence, q));
  Vantor::Reference<Vantor::Object> none;
  OnStoreObject(Vantor::Address::Of<Vantor::ObjectOf<Vantor::Array<unsigned char>>>(Vantor::Key32("Selection")), none);
}

TimedMessages EventPlayer::ExportMidiSequence() const { return GetPattern(0).ToMidiSequence(); }

bool EventPlayer::OnImport(Vantor::WStringView path, Vantor::WString& error) {
  if (!Vantor::File::CheckExtension(path, kMid)) return false;
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path);
  MidiFileReport report;
  const Vantor::Array<TimedMessages> sequences =
      UnpackMidiFile(bytes.GetView(), static_cast<unsigned int>(mTicksPerQuarter), report);
  // The report is handed over on success too, so a text in error does not by itself mean failure.
  // A path with another extension leaves error untouched.
  error = report.Describe();
  if (sequences.GetSize() == 0) {
    if (error.GetSize() == 0) error = L"The file holds no notes.";
    return false;
  }
  // Of several sequences in the file only the last is imported.
  ImportMidiSequence(sequences.GetLast());
  return true;
}

void EventPlayer::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  Module::OnSetVariable(key, value);
  // Kept as plain members because TakeTempo divides by and with them on the audio thread.
  if (key == Nodal::Core::kSampleRate) mSampleRate = value.GetFloat();
  if (key == kTicksPerQuarterKey) mTicksPerQuarter = static_cast<float>(value.GetInt());
}

void EventPlayer::OnGetProperty2(Vantor::Address address, void* value) {
  // A null value skips both answers here and goes to the base class.
  if (value && address == Vantor::Address::Of<ModuleCategory>(Vantor::Key32())) {
    *static_cast<ModuleCategory*>(value) = ModuleCategory::kEventGenerator;
    return;
  }
  if (value && address == Vantor::Address::Of<Nodal::Param::Component::LegacyIds>(kParameterListKey)) {
    auto& list = *static_cast<Nodal::Param::Component::LegacyIds*>(value);
    // The upper word is 1 and the lower one the key, so this id is 0x17C8AC63B.
    list.Insert(std::uint64_t{1} << 32 | kPlayKey.GetValue(), kPlayKey);
    return;
  }
  Module::OnGetProperty2(address, value);
}

}  // namespace Plexa::Engine

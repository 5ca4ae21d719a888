/*
 * Plays the patterns in the audio block, records incoming notes and saves the player's state. The
 * four flag bits index a table of block functions; a flag change marks the module, and OnRefresh
 * then picks the entry and makes new shared data. OnProcess turns each clock tick into a pattern
 * position, sends the notes found there and counts them down to their releases. While recording,
 * it also pushes events into a ring that OnClock empties outside the block, pairing starts with
 * ends and publishing the result as an edited pattern. OnEncode and OnDecode must agree on the
 * order of the fields.
 */
#include "instrument/engine/EventPlayerComponent.h"

#include "audio/network/PacketId.h"
#include "audio/network/Transaction.h"
#include "framework/core/Sequence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Plexa::Engine {

/// What the block functions of one connection share: the note queue (whose
/// read count is the queue's own) and, while recording, the ring the
/// recording clock reads with the note-ons still waiting for their offs.
class EventPlayer::Component::RecordingData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(RecordingData, Vantor::Object, "Plexa::Engine::EventPlayer::Component::RecordingData")
 public:
  explicit RecordingData(EventPlayerNoteQueue& queue) : queue(queue) {}

  EventPlayerNoteQueue& queue;
  EventPlayerRing ring;
  // Atomic because the block adds to it while GetDroppedRecords reads it; relaxed order is enough,
  // as the count guards no other data.
  std::atomic<unsigned int> dropped{0};
  // Note starts by event id, used by OnClock alone.
  Vantor::Sequence<std::uint16_t, TimedControlEvent> open;

  /// Audio thread: a full ring drops the new event and counts it.
  void Record(std::uint32_t tick, const Nodal::ControlEvent& event) noexcept {
    if (!ring.Push({tick, event})) dropped.fetch_add(1, std::memory_order_relaxed);
  }
};

namespace {

static_assert(Vantor::Detail::TBinder<EventPlayer::Component::Binder, 4>::kFunctions[0] ==
              &EventPlayer::Component::OnProcess<false, false, false, false>);

template <std::size_t... I>
constexpr bool EachEntryAtItsIndex(std::index_sequence<I...>) {
  using C = EventPlayer::Component;
  // Bit 0 stands for queued, bit 1 for recording, bit 2 for thru and bit 3 for song, as in Flags.
  // Index 6, recording with thru, must be OnProcess<false, true, true, false>. Reordering the
  // flags or the template parameters breaks the build here.
  return ((C::Functions::kFunctions[I] ==
           &C::OnProcess<(I & 1) != 0, (I & 2) != 0, (I & 4) != 0, (I & 8) != 0>) && ...);
}
static_assert(EachEntryAtItsIndex(std::make_index_sequence<16>()), "the table is indexed by flags & 0xF");

// A first byte other than 0 announces the layout OnEncode writes; 0 leads OnDecode to a shorter
// header.
constexpr std::uint8_t kMarker = 1;
constexpr std::uint16_t kStateVersion = 1;

}  // namespace

EventPlayer::Component::Component(EventPlayer& player)
    : DynamicComponentOf(player.GetAccess(), player.GetEngineClass().GetComponentKey(), kPersistent),
      mPlayer(player) {}

EventPlayer::Component::~Component() = default;

void EventPlayer::Component::SetFlags(std::uint8_t bits, bool on) {
  // Takes several bits at once and leaves the others as they are. A call that changes nothing
  // returns before the recompile.
  const auto flags = static_cast<std::uint8_t>(on ? mFlags | bits : mFlags & ~bits);
  if (flags == mFlags) return;
  mFlags = flags;
  mPlayer.MarkRecompile();
}

unsigned int EventPlayer::Component::GetDroppedRecords() const noexcept {
  // No data exists before the first refresh with changed flags, and the count starts at 0 again
  // with each new data object.
  if (!mData.Get() || !mData->IsA<RecordingData>()) return 0;
  return static_cast<const RecordingData&>(*mData).dropped.load(std::memory_order_relaxed);
}

void EventPlayer::Component::OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) {
  // With unchanged flags the function and data passed in stay as they are, and a recording under
  // way keeps its ring and open notes.
  if (mFlags == mSeenFlags) return;
  mSeenFlags = mFlags;
  // Made anew for each flag change, so the new function starts with an empty ring and no open
  // notes, while whoever still holds the previous data keeps it valid.
  mData = new (Vantor::Heap{}) RecordingData(mPlayer.mQueue);
  if (mFlags & kRecording) {
    mClock.Start_(this, [](void* context) { static_cast<Component*>(context)->OnClock(); });
  } else {
    mClock.Stop();
  }
  data = mData;
  function = Functions::kFunctions[mFlags & 0xF];
}

void EventPlayer::Component::OnClock() {
  if (!mData.Get()) return;
  auto& recording = static_cast<RecordingData&>(*mData);
  const unsigned int count = mPlayer.GetNumPattern();
  // The modulo keeps the index inside the list even if the selection is past its end.
  const unsigned int selected = mPlayer.mSelected % count;
  Vantor::Reference<Pattern> copy;
  TimedControlEvent entry;
  while (recording.ring.Pop(entry)) {
    const Nodal::ControlEvent& event = entry.event;
    if (event.type == Nodal::kEventTypeControlTrigger) {
      const unsigned int at = recording.open.Search(event.id);
      // A second start with the same id replaces the one still waiting.
      if (at != recording.open.kNotFound) recording.open.Remove(at);
      recording.open.Insert(event.id, entry);
      continue;
    }
    // A choke ends a note just as a release does; other event types are not recorded.
    if (event.type != Nodal::kEventTypeControlRelease && event.type != Nodal::kEventTypeControlChoke) continue;
    const unsigned int at = recording.open.Search(event.id);
    // An end without a known start, such as that of a note begun before the recording, is dropped.
    if (at == recording.open.kNotFound) continue;
    const TimedControlEvent start = recording.open[at].value;
    recording.open.Remove(at);
    // The published pattern must not change, so the first finished note makes a copy and later
    // ones join it. A pass without a finished note publishes nothing.
    if (!copy.Get()) copy = new (Vantor::Heap{}) Pattern(mPlayer.GetPattern(selected));
    const std::uint32_t length = copy->GetLength();
    Event added;
    added.note = static_cast<std::uint8_t>(start.event.number);
    // In a pattern of 1536 ticks a note from tick 1600 to 1696 is stored at position 64 with
    // length 96. A note held for longer than the pattern is cut to the pattern's length.
    added.position = start.tick % length;
    added.length = std::min(entry.tick - start.tick, length);
    added.velocity = start.event.value;
    copy->AddEvent(added);
  }
  if (copy.Get()) {
    // One transaction and one SetPattern cover all notes finished in this pass.
    const Nodal::Module::Transaction transaction(mPlayer, L"Record Event");
    mPlayer.SetPattern(selected, std::move(*copy));
  }
  // The bit may go only when the queue has been read empty, since the block functions without it
  // do not read the queue.
  if ((mFlags & kQueued) && mPlayer.mQueue.GetUnread() == 0) {
    SetFlags(kQueued, false);
    Notify();
  }
}

// Back to one new pattern, selected, in 4/4 with a grid of a quarter of the quarter note. The
// flags are left alone.
void EventPlayer::Component::OnReset() {
  Vantor::Reference<PatternList> list{new (Vantor::Heap{}) PatternList};
  list->patterns.Append(Vantor::Reference<Pattern>(new (Vantor::Heap{}) Pattern));
  mPlayer.Publish(*list);
  mPlayer.mSelected = 0;
  mPlayer.mSignature[0] = mPlayer.mSignature[1] = 4;
  mPlayer.mGrid = static_cast<std::uint16_t>(std::max(static_cast<int>(mPlayer.mTicksPerQuarter) / 4, 1));
}

std::uint16_t EventPlayer::Component::OnEncode(Vantor::Data::Encoder& encoder) const {
  using Vantor::Data::Encode;
  Encode(encoder, kMarker);
  Encode(encoder, mPlayer.mSelected);
  Encode(encoder, mPlayer.mGrid);
  Encode(encoder, mPlayer.mSignature[0]);
  Encode(encoder, mPlayer.mSignature[1]);
  // Only thru and song are saved: flags of 13 (queued, thru, song) become 3, which OnDecode shifts
  // back to 12. Queued and recording describe the moment and are dropped.
  Encode(encoder, static_cast<std::uint8_t>(mFlags >> 2));
  const PatternList& list = mPlayer.mList.GetCurrent();
  Encode(encoder, static_cast<std::uint32_t>(list.patterns.GetSize()));
  for (const auto& pattern : list.patterns) pattern->Encode(encoder);
  return kStateVersion;
}

void EventPlayer::Component::OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool) {
  using Vantor::Data::Decode;
  std::uint8_t marker = 0;
  Decode(decoder, marker);
  if (marker != 0) {
    std::uint8_t selected = 0, first = 0, second = 0, mode = 0;
    std::uint16_t grid = 0;
    Decode(decoder, selected);
    Decode(decoder, grid);
    Decode(decoder, first);
    Decode(decoder, second);
    Decode(decoder, mode);
    mPlayer.mSelected = selected;
    mPlayer.mGrid = std::max<std::uint16_t>(grid, 1);
    // The product is 0 when either half is, so 3 and 0 load as 4 and 4. Two bytes multiply to at
    // most 65025, so the cast loses nothing.
    const bool noSignature = static_cast<std::uint16_t>(first * second) == 0;
    mPlayer.mSignature[0] = noSignature ? 4 : first;
    mPlayer.mSignature[1] = noSignature ? 4 : second;
    SetFlags(0xF, false);
    SetFlags(static_cast<std::uint8_t>((mode << 2) & 0x0C), true);
  } else {
    std::uint8_t header[3];
    // These three bytes are read only to reach the pattern count.
    for (std::uint8_t& byte : header) Decode(decoder, byte);
    mPlayer.mGrid = 96;
    mPlayer.mSignature[0] = mPlayer.mSignature[1] = 4;
  }
  std::uint32_t count = 0;
  Decode(decoder, count);
  count &= 0xFFFF;
  Vantor::Reference<PatternList> list{new (Vantor::Heap{}) PatternList};
  // Stops at 255 patterns whatever the stored count says; those after that are not read.
  for (std::uint32_t i = 0; i < count && !decoder.IsFailed() && i < kMaxPatterns; ++i) {
    Vantor::Reference<Pattern> pattern{new (Vantor::Heap{}) Pattern};
    pattern->Decode(decoder);
    // Checked before the append, so a half-read pattern does not enter the list while the complete
    // ones before it stay.
    if (decoder.IsFailed()) break;
    list->patterns.Append(std::move(pattern));
  }
  // Damaged data keeps one pattern and a selection inside the list.
  if (list->patterns.GetSize() == 0) list->patterns.Append(Vantor::Reference<Pattern>(new (Vantor::Heap{}) Pattern));
  // Measured against the new list, which is not yet the current one: a stored selection of 7 with
  // three patterns becomes 2.
  mPlayer.mSelected = static_cast<std::uint8_t>(std::min<unsigned int>(mPlayer.mSelected, list->patterns.GetSize() - 1));
  mPlayer.Publish(*list);
}

void EventPlayer::Component::TakeTempo(float tempo) noexcept {
  // Each tick brings its tempo along, and the division is done only when it differs from the last
  // one.
  if (tempo == mTempo) return;
  mTempo = tempo;
  // A tempo that gives no spacing keeps the one there is.
  if (!(tempo > 0.0f) || !std::isfinite(tempo)) return;
  const double spacing = static_cast<double>(mPlayer.mSampleRate) / (static_cast<double>(tempo) * mPlayer.mTicksPerQuarter);
  if (!std::isfinite(spacing)) return;
  // Whole samples: a rate of 44100, a tempo of 2 and 384 ticks per quarter give 57.42, kept as 57.
  // The limit comes before the cast because converting a double outside the integer's range is
  // undefined.
  mSamplesPerTick = static_cast<std::int32_t>(std::min(spacing, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

void EventPlayer::Component::Start(std::uint16_t note, std::uint16_t id, std::uint32_t length) noexcept {
  // Multiplied in 64 bits and then capped to 32: 96 ticks of 57 samples are 5472 samples, and a
  // very long note gets the largest count instead of wrapping. The caller makes sure that
  // mSounding has a free entry.
  const std::uint64_t samples = static_cast<std::uint64_t>(std::max(mSamplesPerTick, 0)) * length;
  mSounding[mSoundingCount++] = {id, note, static_cast<std::uint32_t>(std::min<std::uint64_t>(samples, 0xFFFFFFFFu))};
}

void EventPlayer::Component::Age(Nodal::EventStream& out, std::uint32_t prev, std::uint32_t gap) noexcept {
  // Runs backwards because a finished note is overwritten by the last entry, which has then
  // already been counted down in this call.
  for (unsigned int i = mSoundingCount; i-- > 0;) {
    Sounding& note = mSounding[i];
    // A note with exactly gap samples left stays with 0 and is released at the start of the next
    // stretch that is longer than 0.
    if (note.samplesLeft >= gap) {
      note.samplesLeft -= gap;
      continue;
    }
    out.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease,
                                         static_cast<std::uint16_t>(prev + note.samplesLeft), note.id, note.note, 0.0f));
    mSounding[i] = mSounding[--mSoundingCount];
  }
}

/// Audio thread: no lock, no allocation (the output stream has its room).
template <bool Q, bool R, bool T, bool S>
void EventPlayer::Component::OnProcess(ProcessInfo& info) noexcept {
  auto& self = static_cast<Component&>(*info.component);
  EventPlayer& player = self.mPlayer;
  auto& data = info.GetData<RecordingData>();
  // Holds this version of the list for the whole block, so that a Publish meanwhile cannot free
  // the patterns in use.
  const DSP::ReferenceMT<PatternList>::Retained list(player.mList);
  auto& out = info.GetOutput<Nodal::EventStream>(0);
  const auto& in = info.GetInput<Nodal::EventStream>(0);
  out.OnClear();
  if constexpr (Q) {
    TimedControlEvent entry;
    while (data.queue.Pop(entry)) {
      out.Insert(entry.event);
      // Queued notes are recorded at the position of the last tick seen, as no tick of this block
      // has been read yet.
      if constexpr (R) data.Record(self.mPosition, entry.event);
    }
  }
  const unsigned int play = player.mParameters->GetAllocation().GetValue(0).GetInt() != 0 ? 1 : 0;
  // A divisor below, so a published list must never be empty; RemovePattern, OnReset and OnDecode
  // keep to that.
  const unsigned int count = list->patterns.GetSize();
  self.mPlaying = (S ? self.mPosition >> 24 : player.mSelected) % count;
  std::uint32_t prev = 0;
  for (unsigned int i = 0; i < in.GetCount(); ++i) {
    const Nodal::Event& event = in.GetEvent(i);
    if (event.type != Nodal::kEventTypeClock) {
      // Recording passes the input on as well, even with thru switched off.
      if constexpr (T || R) out.Insert(event);
      if constexpr (R)
        if (event.length >= sizeof(Nodal::ControlEvent))
          data.Record(self.mPosition, static_cast<const Nodal::ControlEvent&>(event));
      continue;
    }
    const auto& tick = static_cast<const Nodal::ClockEvent&>(event);
    const std::uint32_t t = tick.offset;
    self.TakeTempo(tick.tempo);
    // The top 8 bits name the pattern and the lower 24 the position: tick 0x02000180 is position
    // 384 of pattern 2, given at least three patterns.
    if constexpr (S) self.mPlaying = (tick.tick >> 24) % count;
    self.mPosition = tick.tick & 0xFFFFFF;
    const Pattern& pattern = *list->patterns[self.mPlaying];
    // The pattern loops by this modulo: position 1600 in a pattern of 1536 ticks is 64.
    const std::uint32_t position = self.mPosition % pattern.GetLength();
    self.mPatternPosition[play] = position;
    out.Insert(event);
    const Pattern::Range range = pattern.GetEventsAtPosition(position);
    for (unsigned int e = range.first; e < range.end; ++e) {
      // Start does not check for room, so with a full table the remaining notes of this tick are
      // left out.
      if (self.mSoundingCount == kMaxSounding) break;
      const Event& note = pattern.GetEvents()[e].value;
      // Age sends the release with the same id, which ties it to this start.
      const std::uint16_t id = Nodal::Detail::NewPacketId();
      // Notes go out whether playing or not; play chooses the type of the starting event.
      out.Insert(Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(kTriggerType[play]), static_cast<std::uint16_t>(t),
                                           id, note.note, note.velocity));
      self.Start(note.note, id, note.length);
    }
    self.Age(out, prev, t - prev);
    prev = t;
  }
  // Covers the rest of the block after the last tick. Without any tick prev is 0 and the whole
  // block counts, so sounding notes still end when the clock stops.
  if (info.frames > prev) self.Age(out, prev, info.frames - prev);
}

}  // namespace Plexa::Engine

#pragma once

#include "audio/network/Event.h"
#include "audio/network/Stream.h"
#include "framework/core/Array.h"

#include <cstdint>

namespace Nodal {

/// The events of one block in time order. A producer clears its output
/// streams at the start of its block function and inserts the block's
/// events; readers, which the network runs after the producer, walk the
/// index. The records stay in insertion order in the payload; only the index
/// is sorted, so an event inserted out of order costs a scan and a shift of
/// 8-byte entries, and an event in order an append.
///
/// Index entry: low 32 bits the sample offset, high 32 bits the byte offset
/// of the record in the payload. Events with equal offsets keep their
/// insertion order.
class EventStream : public Core::Stream {
  VANTOR_OBJECT_CLASS(EventStream, Core::Stream, "Nodal::EventStream")
 public:

  /// Room made at construction, so that ordinary blocks never allocate.
  static constexpr unsigned int kReservedEntries = 64;
  static constexpr unsigned int kReservedBytes = 512;

  EventStream();

  /// Event streams ignore network variables.
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  /// Empties the stream, keeping its room (audio thread).
  virtual void OnClear() noexcept;

  /// Adds the event's length bytes, sorted in by its offset (audio thread).
  /// Allocates only when the reserved room is used up, growing to twice what
  /// is needed (bit 2 set), which the first blocks settle.
  void Insert(const Event& event) noexcept;
  /// Makes room for entries events and bytes payload bytes (main thread).
  void Reserve(unsigned int entries, unsigned int bytes);
  /// Insert when the reserved room holds the event; otherwise leaves the
  /// stream as it is and answers false. Never allocates (audio thread).
  bool InsertWithinRoom(const Event& event) noexcept;

  unsigned int GetCount() const noexcept { return mIndex.GetSize(); }
  /// The sample offset of the event at position i of the time order.
  unsigned int GetTime(unsigned int i) const noexcept { return static_cast<std::uint32_t>(mIndex[i]); }
  /// The record at position i of the time order.
  const Event& GetEvent(unsigned int i) const noexcept {
    return *reinterpret_cast<const Event*>(mPayload.GetData() + (mIndex[i] >> 32));
  }
  /// The offset of the last event that went to the end of the index.
  unsigned int GetLastTime() const noexcept { return mLastTime; }
  const Vantor::Array<std::uint64_t>& GetIndex() const noexcept { return mIndex; }
  const Vantor::Array<unsigned char>& GetPayload() const noexcept { return mPayload; }

 private:
  unsigned int mLastTime = 0;
  Vantor::Array<std::uint64_t> mIndex;
  /// Records are read in place: producers write lengths that are multiples of 4.
  Vantor::Array<unsigned char> mPayload;
};

}  // namespace Nodal

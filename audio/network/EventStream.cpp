/*
 * Stores event records back to back and keeps a sorted index beside them. Insert maintains both,
 * and InsertWithinRoom guards it with a capacity check.
 */
#include "audio/network/EventStream.h"

namespace Nodal {

EventStream::EventStream() : mIndex(kReservedEntries), mPayload(kReservedBytes) {
  mIndex.Clear();
  mPayload.Clear();
}

void EventStream::OnSetVariable(Vantor::Key32, DSP::Integral32) {}

void EventStream::OnClear() noexcept {
  mLastTime = 0;
  mIndex.Clear();
  mPayload.Clear();
}

void EventStream::Insert(const Event& event) noexcept {
  const std::uint32_t time = event.offset;
  // The payload size before the append below is where this record will start.
  const std::uint64_t entry = static_cast<std::uint64_t>(mPayload.GetSize()) << 32 | time;
  if (time >= mLastTime) {
    mIndex.Append(entry);
    mLastTime = time;
  } else {
    // An entry later than time exists: the one appended with the last time.
    unsigned int position = 0;
    while (static_cast<std::uint32_t>(mIndex[position]) <= time) ++position;
    // With entries at 0, 10 and 20, a new 10 lands at position 2, behind its equal; mLastTime
    // stays 20.
    mIndex.Insert(position, entry);
  }
  mPayload.Append({reinterpret_cast<const unsigned char*>(&event), event.length});
}

void EventStream::Reserve(unsigned int entries, unsigned int bytes) {
  mIndex.Reserve(entries);
  mPayload.Reserve(bytes);
}

bool EventStream::InsertWithinRoom(const Event& event) noexcept {
  // Both arrays are checked before either changes, so a refusal leaves no half-inserted event.
  if (mIndex.GetSize() >= mIndex.GetCapacity() || mPayload.GetCapacity() - mPayload.GetSize() < event.length)
    return false;
  Insert(event);
  return true;
}

}  // namespace Nodal

/*
 * Keeps undo snapshots in a list between two sentinels, mOldest and mNewest. mCurrent is the
 * snapshot a redo would apply next, or mNewest when there is none; undo moves it towards the old
 * end and redo back. Appending first drops the redo snapshots, then links the new one and trims
 * from the old end.
 */
#include "framework/core/History.h"

#include <utility>

namespace Vantor::Data {

History::History() {
  mItems.Add(mOldest);
  mItems.Add(mNewest);
}

History::~History() = default;

void History::Append(Array<unsigned char>&& snapshot) {
  if (snapshot.Empty()) return;
  Item* item = new (Vantor::Heap{}) Item(std::move(snapshot));
  DiscardRedo();
  Link(*item);
  Trim();
  mCurrent = &mNewest;
  ++mPosition;
  mOffset = 0;
  Notify();
}

// The callback reads the older snapshot before mCurrent and mOffset move to it.
void History::Undo() {
  Item* older = Older(*mCurrent);
  if (older == &mOldest) return;
  Decoder decoder(older->GetBytes().GetView());
  OnUndo(decoder);
  mCurrent = older;
  ++mOffset;
  Notify();
}

void History::Redo() {
  if (mCurrent == &mNewest) return;
  Decoder decoder(mCurrent->GetBytes().GetView());
  OnRedo(decoder);
  mCurrent = Newer(*mCurrent);
  --mOffset;
  Notify();
}

void History::DiscardRedo() {
  while (mCurrent != &mNewest) {
    Item* next = Newer(*mCurrent);
    Drop(*mCurrent);
    mCurrent = next;
  }
  // Takes back the undone steps: position 5 with offset 2 becomes 3, and the append that follows
  // makes it 4.
  mPosition = static_cast<unsigned short>(mPosition - mOffset);
  mOffset = 0;
}

void History::Reset() {
  DropAll();
  mPosition = 0;
  mOffset = 0;
  Notify();
}

void History::Encode(Encoder& encoder) const {
  Detail::EncodeArgumentsR(encoder, static_cast<unsigned short>(GetNumItem()), mPosition, mOffset);
  for (const Item* item = Newer(mOldest); item != &mNewest; item = Newer(*item))
    Data::Encode(encoder, item->GetBytes());
}

bool History::Decode(Decoder& decoder) {
  Reset();
  unsigned short count = 0;
  unsigned short position = 0;
  unsigned short offset = 0;
  Detail::DecodeArgumentsR(decoder, count, position, offset);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    Array<unsigned char> snapshot;
    Data::Decode(decoder, snapshot);
    Link(*new (Vantor::Heap{}) Item(std::move(snapshot)));
  }
  // The sum is below the stream's size, yet a 32-bit byte size must not wrap.
  if (decoder.IsFailed() || offset > count || mByteSize > 0xFFFFFFFFu) {
    DropAll();
    decoder.Fail();
    return false;
  }
  mPosition = position;
  mOffset = offset;
  // The check above keeps offset within count, so this walk stops before mOldest. With three items
  // and offset 2, it ends on the second.
  for (unsigned int step = 0; step < offset; ++step) mCurrent = Older(*mCurrent);
  return true;
}

void History::Link(Item& item) {
  // Linking puts an item at the newest end; moving the sentinel back there
  // puts the item just before it.
  mItems.Add(item);
  mItems.Add(mNewest);
  mByteSize += item.GetBytes().GetSize();
}

void History::Drop(Item& item) {
  // Every removal goes through here to keep mByteSize equal to the sum of the linked snapshots.
  mByteSize -= item.GetBytes().GetSize();
  mItems.Remove(item);
}

void History::DropAll() {
  while (Newer(mOldest) != &mNewest) Drop(*Newer(mOldest));
  mCurrent = &mNewest;
}

// Append calls this after DiscardRedo, when mCurrent is mNewest, so no dropped item is the current
// one. A snapshot larger than mCapacity is itself dropped, leaving the list empty.
void History::Trim() {
  while (mByteSize > mCapacity || GetNumItem() > kMaxItems) Drop(*Newer(mOldest));
}

}  // namespace Vantor::Data

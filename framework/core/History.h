#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/List.h"
#include "framework/core/Signal.h"

#include <cstdint>

namespace Vantor::Data {

/// Undo and redo over encoded snapshots. The owner appends one snapshot per
/// user-visible change (normally a record holding what both directions need)
/// and implements OnUndo and OnRedo, which get a decoder over exactly that
/// snapshot's bytes. Memory stays within a byte capacity by dropping the
/// oldest snapshots. Listeners are notified after every append, undo, redo
/// and reset.
///
/// Snapshots lie between two empty sentinels, oldest first. The current item
/// is the snapshot Redo replays next (the newest sentinel when there is
/// none); the one before it is the snapshot Undo reverts next. The handlers
/// run inside Undo and Redo and must not change the history themselves.
/// One thread only.
class History : public Signal<> {
 public:
  /// One snapshot in the history's list.
  class Item : public Vantor::Item<Item, ListPolicy<true, true>> {
    VANTOR_OBJECT_CLASS(Item, Object, "Data::History::Item")
   public:
    Item() = default;
    explicit Item(Array<unsigned char>&& bytes) noexcept : mBytes(std::move(bytes)) {}

    const Array<unsigned char>& GetBytes() const noexcept { return mBytes; }

   private:
    Array<unsigned char> mBytes;
  };

  static constexpr unsigned int kDefaultCapacity = 8388608;
  /// The stored form counts snapshots in 16 bits, and the offset is 16 bits:
  /// beyond this many the oldest go, as when the capacity is reached.
  static constexpr unsigned int kMaxItems = 0xFFFF;

  History();
  virtual ~History();

  virtual void OnUndo(Decoder& decoder) = 0;
  virtual void OnRedo(Decoder& decoder) = 0;

  /// Takes effect at the next append, which trims to it.
  void SetCapacity(unsigned int bytes) noexcept { mCapacity = bytes; }
  unsigned int GetCapacity() const noexcept { return mCapacity; }
  /// The sum of the snapshot lengths.
  unsigned int GetByteSize() const noexcept { return static_cast<unsigned int>(mByteSize); }
  /// The number of snapshots, sentinels not counted.
  unsigned int GetNumItem() const noexcept { return mItems.GetCount() - 2; }
  /// How many appended snapshots lead up to the current state: appends count
  /// up, discarded redo steps down, trimming leaves it. Counts modulo 65,536.
  unsigned int GetPosition() const noexcept { return static_cast<unsigned short>(mPosition - mOffset); }
  /// How many steps the current state stands behind the newest.
  unsigned int GetOffset() const noexcept { return mOffset; }

  /// The items for views that list the history; the sentinels have empty snapshots.
  const Item* GetCurrent() const noexcept { return mCurrent; }
  const Item* GetNewest() const noexcept { return &mNewest; }
  const Item* GetOldest() const noexcept { return &mOldest; }
  /// The item after item, toward the newest sentinel.
  static const Item* GetNewer(const Item& item) noexcept { return item.GetPrevious(); }
  /// The item before item, toward the oldest sentinel.
  static const Item* GetOlder(const Item& item) noexcept { return item.GetNext(); }

  bool CanUndo() const noexcept { return GetOlder(*mCurrent) != &mOldest; }
  bool CanRedo() const noexcept { return mCurrent != &mNewest; }

  /// Adds a snapshot as the newest, taking its storage (snapshot is left
  /// empty): discards the redo part, then drops the oldest snapshots while
  /// over the capacity, the new one too if it alone is larger. An empty
  /// snapshot is ignored.
  void Append(Array<unsigned char>&& snapshot);
  /// Hands the snapshot before the current one to OnUndo and steps back.
  void Undo();
  /// Hands the current snapshot to OnRedo and steps forward.
  void Redo();
  /// Drops the snapshots that Redo would replay. Notifies nobody.
  void DiscardRedo();
  /// Drops every snapshot and starts counting again.
  void Reset();

  /// Snapshot count, position and offset (16 bits each), then every snapshot
  /// from the oldest as a byte array.
  void Encode(Encoder& encoder) const;
  /// Resets (which notifies), then loads what Encode wrote, capacity not
  /// applied. A damaged stream (the decoder fails, the offset exceeds the
  /// count) loads nothing: the history is left empty, the decoder failed and
  /// the result false. Notifies nobody after the reset.
  bool Decode(Decoder& decoder);

 private:
  static Item* Newer(const Item& item) noexcept { return item.GetPrevious(); }
  static Item* Older(const Item& item) noexcept { return item.GetNext(); }

  /// Links item just before the newest sentinel.
  void Link(Item& item);
  void Drop(Item& item);
  void DropAll();
  void Trim();

  // Declared before the list, which releases them when it ends.
  Item mOldest;
  Item mNewest;
  List<Item, ListPolicy<true, true>> mItems;
  Item* mCurrent = &mNewest;
  /// 64 bits so that adding a snapshot never wraps before trimming.
  std::uint64_t mByteSize = 0;
  unsigned int mCapacity = kDefaultCapacity;
  unsigned short mPosition = 0;
  unsigned short mOffset = 0;
};

}  // namespace Vantor::Data

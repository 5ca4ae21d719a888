#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/TBinder.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Nodal {

/// The voice pool of an instrument: blocks of four voices (lanes) made once,
/// in one piece, when the instrument is built, so that voice creation on the
/// audio thread never allocates. A voice is the pair (block, lane), named by
/// the lane's VoiceRef.
///
/// The manager keeps the bookkeeping every instrument shares: the free-block
/// list (a block is in it or in its owner's list, never both), a ring of
/// voice slots recording the order of voice creation (stealing takes the
/// block of the oldest entry), the list of living voices, oldest first (the
/// polyphony chokes from its front), the active voice count and the serial
/// of voice creations. What a block holds beyond that is the instrument's:
/// Block derives from AbstractVoiceBlock, and the concrete type the pool is
/// made of (Impl, Block or derived from it) provides
///
///   explicit Impl(unsigned int index, Arguments&...)  its position in the pool
///   unsigned int GetLaneBits() const noexcept      lanes in use, bit i = lane i
///   unsigned int GetEndedLanes() const noexcept    lanes whose voice is over
///   void ResetLane(unsigned int lane) noexcept     the lane's voice state cleared
///   void OnFree() noexcept                         the block has joined the free list
///
/// Everything but Allocate and the destructor runs on the audio thread and
/// is plain (unlocked) data of it.
template <class Block>
class VoiceManager {
 public:
  static constexpr unsigned int kLanes = 4;
  static constexpr unsigned int kAllLanes = (1u << kLanes) - 1;

  class AbstractVoiceBlock;

  /// One lane of a block; in the live-voice list while its voice lives.
  class VoiceRef : public Vantor::Item<VoiceRef, Vantor::ListPolicy<false, true>, false> {
   public:
    Block& GetBlock() const noexcept { return static_cast<Block&>(*block); }

    AbstractVoiceBlock* block = nullptr;
    std::uint32_t lane = 0;
  };
  using VoiceList = Vantor::List<VoiceRef, Vantor::ListPolicy<false, true>>;

  /// The base of every block: in one list at a time (the free blocks or its
  /// owner's), with a VoiceRef per lane.
  class AbstractVoiceBlock : public Vantor::Item<AbstractVoiceBlock, Vantor::ListPolicy<false, true>, false> {
   public:
    AbstractVoiceBlock() noexcept {
      for (unsigned int lane = 0; lane < kLanes; ++lane) {
        voiceRefs[lane].block = this;
        voiceRefs[lane].lane = lane;
      }
    }
    AbstractVoiceBlock(const AbstractVoiceBlock&) = delete;
    AbstractVoiceBlock& operator=(const AbstractVoiceBlock&) = delete;

    VoiceRef voiceRefs[kLanes];
  };
  using BlockList = Vantor::List<AbstractVoiceBlock, Vantor::ListPolicy<false, true>>;

  /// The voice-activity family over the blocks of Impl: Call<kLane0..3>
  /// tests the flagged lanes (the caller's index is the block's lane bits),
  /// resets those whose voices are over, their references leaving the
  /// live-voice list when kUnlink, and frees the block once no lane is left.
  template <bool kUnlink, class Impl>
  struct ProcessActivity {
    using Function = void (*)(VoiceManager& manager, Block& block) noexcept;

    template <bool... kLaneFlags>
    static void Call(VoiceManager& manager, Block& block) noexcept {
      Impl& impl = static_cast<Impl&>(block);
      const unsigned int ended = impl.GetEndedLanes();
      unsigned int lane = 0;
      ((EndLane<kLaneFlags>(manager, impl, ended, lane++)), ...);
      if (impl.GetLaneBits() == 0) manager.Free(impl);
    }

    struct CallBinder {
      using Function = ProcessActivity::Function;
      template <bool... kLaneFlags>
      static constexpr Function Bind() noexcept {
        return &Call<kLaneFlags...>;
      }
    };
    using Table = Vantor::Detail::TBinder<CallBinder, kLanes>;

   private:
    template <bool kTested>
    static void EndLane(VoiceManager& manager, Impl& block, unsigned int ended, unsigned int lane) noexcept {
      if constexpr (kTested)
        if ((ended >> lane) & 1u) manager.ResetLane(block, lane, kUnlink);
    }
  };

  VoiceManager() noexcept = default;
  /// Deallocates the pool.
  ~VoiceManager() { Deallocate(); }
  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  /// Main thread, once, before any voice: blocks blocks of Impl numbered from
  /// 0, all free in pool order, and the slot ring of four per block. Every
  /// slot names lane 0 of block (slot mod blocks) from the start, so that
  /// stealing before the ring has gone round finds a block: left unwritten,
  /// the oldest entry of a pool that had not yet started capacity voices
  /// named nothing.
  template <class Impl, class... Arguments>
  void Allocate(unsigned int blocks, Arguments&... arguments) {
    static_assert(alignof(Impl) <= alignof(std::max_align_t), "blocks come from allocators with malloc's alignment");
    Deallocate();
    if (blocks == 0) return;
    mStride = sizeof(Impl);
    mPool = static_cast<unsigned char*>(
        Vantor::Detail::AllocateOrDie(Vantor::Detail::GetGlobalAllocator(), std::uint64_t{blocks} * mStride));
    for (unsigned int i = 0; i < blocks; ++i) {
      Impl& block = *new (mPool + i * mStride) Impl(i, arguments...);
      mFree.Add(block);
    }
    mBlocks = blocks;
    mDealloc = &Dealloc<Impl>;
    mRing.SetSize(kLanes * blocks);
    for (unsigned int slot = 0; slot < mRing.GetSize(); ++slot) mRing[slot] = &(*this)[slot % blocks].voiceRefs[0];
  }

  /// Main thread: resets every lane in use and destroys the pool; the
  /// manager holds no block afterwards.
  void Deallocate() noexcept { mDealloc(*this); }

  unsigned int GetNumBlock() const noexcept { return mBlocks; }
  /// The voices the pool holds: the length of the slot ring.
  unsigned int GetSlotCapacity() const noexcept { return mRing.GetSize(); }
  /// Lanes in use, choked ones that still fade out included.
  std::int32_t GetNumActive() const noexcept { return mActive; }
  std::uint32_t GetSerial() const noexcept { return mSerial; }
  Block& operator[](unsigned int index) const noexcept {
    return *std::launder(reinterpret_cast<Block*>(mPool + index * mStride));
  }

  /// The blocks in pool order.
  class Iterator {
   public:
    Iterator(const VoiceManager& manager, unsigned int index) noexcept : mManager(&manager), mIndex(index) {}
    Block& operator*() const noexcept { return (*mManager)[mIndex]; }
    Iterator& operator++() noexcept {
      ++mIndex;
      return *this;
    }
    bool operator==(const Iterator&) const noexcept = default;

   private:
    const VoiceManager* mManager;
    unsigned int mIndex;
  };
  Iterator begin() const noexcept { return Iterator(*this, 0); }
  Iterator end() const noexcept { return Iterator(*this, mBlocks); }

  BlockList& GetFreeBlocks() noexcept { return mFree; }
  /// The references of the living voices, oldest first.
  VoiceList& GetVoices() noexcept { return mVoices; }
  const VoiceList& GetVoices() const noexcept { return mVoices; }

  /// Counts a voice creation: the serial before it (slot = serial mod capacity).
  std::uint32_t TakeSerial() noexcept { return mSerial++; }
  VoiceRef& GetSlot(unsigned int slot) const noexcept { return *mRing[slot]; }
  void SetSlot(unsigned int slot, VoiceRef& voice) noexcept { mRing[slot] = &voice; }

  /// A lane starts a voice: one more active, its reference at the end of
  /// the live-voice list.
  void OnStarted(VoiceRef& voice) noexcept {
    ++mActive;
    mVoices.Add(voice);
  }
  /// Ends the voice of a lane: the block's part of the reset, one less
  /// active, and with unlink its reference leaves the live-voice list
  /// (left there, the polyphony would go on choking voices long gone).
  template <class Impl>
  void ResetLane(Impl& block, unsigned int lane, bool unlink) noexcept {
    block.ResetLane(lane);
    --mActive;
    if (unlink) mVoices.Remove(block.voiceRefs[lane]);
  }
  /// A block whose lanes are all free joins the end of the free list.
  template <class Impl>
  void Free(Impl& block) noexcept {
    mFree.Add(block);
    block.OnFree();
  }

 private:
  static void NullDealloc(VoiceManager&) noexcept {}

  template <class Impl>
  static void Dealloc(VoiceManager& manager) noexcept {
    for (unsigned int i = manager.mBlocks; i-- > 0;) {
      Impl& block = static_cast<Impl&>(manager[i]);
      const unsigned int lanes = block.GetLaneBits();
      for (unsigned int lane = 0; lane < kLanes; ++lane)
        if ((lanes >> lane) & 1u) manager.ResetLane(block, lane, true);
      if (lanes != 0) manager.Free(block);
      block.~Impl();
    }
    Vantor::Detail::GetGlobalAllocator().OnFree(manager.mPool);
    manager.mPool = nullptr;
    manager.mBlocks = 0;
    manager.mRing.Clear();
    manager.mDealloc = &NullDealloc;
  }

  void (*mDealloc)(VoiceManager&) noexcept = &NullDealloc;
  unsigned char* mPool = nullptr;
  unsigned int mStride = 0;
  unsigned int mBlocks = 0;
  Vantor::Array<VoiceRef*> mRing;
  BlockList mFree;
  std::int32_t mActive = 0;
  std::uint32_t mSerial = 0;
  VoiceList mVoices;
};

}  // namespace Nodal

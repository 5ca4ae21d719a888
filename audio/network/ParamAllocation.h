#pragma once

#include "audio/network/Access.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"

#include <atomic>
#include <cstdint>

namespace Nodal::Param {

class Component;

/// The values of a set of parameters, one description, key and page mask
/// each, and the hand-over of changes to the audio thread. The owner builds
/// it once (the constructor, AddParam per parameter) and hands it to its
/// Component with Populate; parameters are never removed.
///
/// Values cross threads without a lock. A writer stores the value, then
/// ORs the parameter's page bits into the pending mask (release) and
/// advances the change counter; the audio side takes the pending mask once
/// per block (TakePendingMask: an exchange with 0, acquire), so it sees
/// every value stored before the bits it takes, and no bit set meanwhile is
/// lost. Values are read and written as relaxed atomics.
class Allocation : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Allocation, Vantor::Object, "Nodal::Param::Allocation")
 public:
  /// Room for count parameters; unbound (its owner the null component).
  explicit Allocation(unsigned int count);

  /// Appends a parameter holding the description's default; all its pages
  /// become pending.
  void AddParam(Core::Access& access, std::uint8_t pageMask, Vantor::Key32 key, Properties& description);

  /// Audio thread or main thread: no allocation, no lock. False, marking
  /// nothing, when value has the stored bits; else stores it, marks its pages
  /// and counts the change.
  bool SetValueMT(unsigned int index, DSP::Integral32 value) const noexcept;
  /// Marks the pages of one parameter, or of all, as changed and counts it.
  /// Audio thread or main thread.
  void UpdateMT(unsigned int index) const noexcept;
  void UpdateMT() const noexcept;
  /// Audio thread: the pages changed since the last call; clears them.
  std::uint8_t TakePendingMask() const noexcept;

  unsigned int GetCount() const noexcept { return mCount; }
  Vantor::Key32 GetKey(unsigned int index) const noexcept { return mKeys[index]; }
  const Vantor::Array<Vantor::Key32>& GetKeys() const noexcept { return mKeys; }
  Properties& GetDescription(unsigned int index) const noexcept { return *mDescriptions[index]; }
  std::uint8_t GetPageMask(unsigned int index) const noexcept { return mPageMasks[index]; }
  std::uint8_t GetAllPagesMask() const noexcept { return mAllPages; }
  /// Any thread.
  DSP::Integral32 GetValue(unsigned int index) const noexcept;
  /// The value array, for readers that keep a pointer to it (Component::View).
  const DSP::Integral32* GetValues() const noexcept { return mValues.GetData(); }
  std::uint8_t GetPendingMask() const noexcept { return mPending.load(std::memory_order_acquire); }
  unsigned int GetChangeCounter() const noexcept { return mChangeCounter.load(std::memory_order_acquire); }
  Component& GetOwner() const noexcept { return *mOwner; }

  /// Replaces one description, keeping the value (a changed flag, a voice
  /// effect of another type). Main thread.
  void SetDescription(unsigned int index, Properties& description);

 private:
  friend class Component;

  /// Stores without marking, for a caller that marks once for many values.
  void Store(unsigned int index, DSP::Integral32 value) const noexcept;
  /// Marks pages and counts one change: after the value is stored.
  void Mark(std::uint8_t pages) const noexcept;

  Component* mOwner;
  unsigned int mCount = 0;
  Vantor::Array<Vantor::Key32> mKeys;
  Vantor::Array<Vantor::Reference<Properties>> mDescriptions;
  Vantor::Array<std::uint8_t> mPageMasks;
  std::uint8_t mAllPages = 0;
  mutable Vantor::Array<DSP::Integral32> mValues;
  mutable std::atomic<std::uint8_t> mPending{0};
  mutable std::atomic<unsigned int> mChangeCounter{0};
};

}  // namespace Nodal::Param

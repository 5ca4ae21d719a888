#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamValues.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"

#include <cstdint>

// The payload of a voice-effect component's block, version 1 (little-endian):
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//   0       2     reserved, written 0, skipped
//   2       1     n: number of slots
//   3       1     the component's enabled flag (bit 0)
//   4+7i    4     slot i's effect type key (5381: empty)
//   8+7i    1     slot i enabled (bit 0)
//   9+7i    2     slot i's option bits
//
// Every version is read so. Decoding sets the descriptions of the slots'
// parameters to their types'; their values come with the parameter
// component's own block.

namespace Nodal::VoiceFX {

/// One slot of the chain. A new slot is empty (type 5381) and enabled; a slot
/// is active when its type key is not 0 and it is enabled, and an active slot
/// of a type the map does not know runs the null type.
struct Slot {
  Vantor::Key32 type;
  bool enabled = true;
  std::uint16_t options = 0;

  static constexpr unsigned int kSize = 7;

  bool IsActive() const noexcept { return enabled && type != Vantor::kZeroKey; }
  void Encode(Vantor::Data::Encoder& encoder) const;
  void Decode(Vantor::Data::Decoder& decoder);
  bool operator==(const Slot&) const = default;
};

/// The voice-effect slots of one sampler group: a persistent component of a
/// document module, undone as a whole block, that owns a page of the
/// module's parameters (the map's parameters per slot for each of its
/// slots), whose descriptions follow each slot's type. Create the page right
/// after construction (CreatePage), before any slot is set or decoded.
///
/// Only the first maxSlots slots (the map's) have parameters and instances;
/// further slots of a stored list are kept and saved but bound to nothing.
/// Main thread; the audio side sees the slots through a Processor.
class Component : public Nodal::Component {
  VANTOR_OBJECT_CLASS(Component, Nodal::Component, "Nodal::VoiceFX::Component")

  static constexpr std::uint16_t kVersion = 1;
  /// The count is stored in 8 bits.
  static constexpr unsigned int kMaxSlots = 255;
  /// Parameter j of slot i has the key kPageKey + 33 (49 + i) + (65 + j): a
  /// fixed prefix continued in djb2 by '1' + i and 'A' + j.
  static constexpr std::uint32_t kPageKey = 2089085027u;

  /// A persistent component of access's module with no slots, enabled, its
  /// page not yet created.
  Component(Core::Access& access, Map& map, Param::Component& parameters, Vantor::Key32 key);

  /// The first time: sets the page start to allocation's count and adds
  /// maxSlots x paramsPerSlot parameters under pageMask, slot by slot, with
  /// the null type's descriptions; returns how many. Later calls add nothing
  /// and return 0.
  unsigned int CreatePage(Param::Allocation& allocation, std::uint8_t pageMask);

  /// Undoable: the component's enabled flag (a disabled component has no instances).
  void Enable(bool enabled);
  bool Enabled() const noexcept { return mEnabled; }
  /// Undoable: new empty slots appended up to count, or slots dropped from the end.
  void SetNumSlot(unsigned int count);
  unsigned int GetNumSlot() const noexcept { return mSlots.GetSize(); }
  const Slot& GetSlot(unsigned int index) const noexcept { return mSlots[index]; }
  /// Undoable: replaces the slot at index (below the count). Its parameters
  /// take the new type's descriptions; a parameter whose name changes is
  /// reset to the new default, one whose name stays keeps its value.
  void SetSlot(unsigned int index, const Slot& slot);
  /// Undoable: removes every slot.
  void Clear();

  /// The current values of the page: maxSlots x paramsPerSlot from the page start.
  Param::Values GetPage() const noexcept;
  /// The index of the page's first parameter in the allocation; kNoPage before CreatePage.
  unsigned int GetPageStart() const noexcept { return mPageStart; }
  Map& GetMap() const noexcept { return *mMap; }
  /// The parameter component that holds the page.
  Param::Component& GetParameters() const noexcept { return *mParameters; }

  static constexpr unsigned int kNoPage = ~0u;

  /// Removes every slot; the enabled flag stays.
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;

 private:
  /// Whether slot index has parameters: the page exists and holds it.
  bool HasParameters(unsigned int index) const noexcept;
  /// Gives the slot's parameters the descriptions of type.
  void Bind(unsigned int index, const Type& type);

  Vantor::Reference<Map> mMap;
  Vantor::Reference<Param::Component> mParameters;
  Core::Access* mAccess;
  unsigned int mPageStart = kNoPage;
  bool mEnabled = true;
  Vantor::Array<Slot> mSlots;
};

/// The slot at index, enabled only when it is active; past the count an
/// empty, disabled slot.
Slot GetSlot(const Component& component, unsigned int index) noexcept;
/// Sets the slot at index, first growing the list to index + 1 when it is shorter.
void SetSlot(Component& component, unsigned int index, const Slot& slot);

}  // namespace Nodal::VoiceFX

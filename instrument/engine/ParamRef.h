#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Bases.h"
#include "framework/core/Reference.h"
#include "instrument/engine/Normaliser.h"

#include <cstdint>

namespace Plexa::Engine {

namespace Detail {

/// One parameter of a parameter component: the component and the slot.
struct ParamSlot {
  Nodal::Param::Component* component;
  unsigned int index;
};

/// The parameter of module named by paramId (component key in the low
/// half, parameter key in the high half): in the first parameter component
/// of that key, in list order, whose allocation holds the parameter key.
/// The null parameter component and slot 0 when there is none. Main thread.
ParamSlot Locate(const Nodal::Module& module, std::uint64_t paramId) noexcept;

}  // namespace Detail

/// A live handle on one parameter: its allocation, description, slot and
/// value cell, with the conversion to and from the normalised 0..1 range.
/// It holds the allocation and the description, so it stays usable after
/// the parameter left the network; whether it still names a live parameter
/// is the address's question (ParamAddress::Validate).
///
/// Made, copied and destroyed on the main thread (they retain and release);
/// a copy may be handed to the audio thread, which reads the value and
/// writes it through SetValueMT.
class ParamRef : public Vantor::Detail::CopyableBase {
 public:
  /// The null reference: the null allocation's only slot, the null description.
  ParamRef() noexcept;
  /// Slot index of component's allocation; index is not checked.
  ParamRef(const Nodal::Param::Component& component, unsigned int index) noexcept;
  ParamRef(const ParamRef&) = default;
  ParamRef& operator=(const ParamRef&) = default;
  /// Releases the description, then the allocation.
  ~ParamRef() = default;

  /// The reference for Detail::Locate of module and paramId.
  static ParamRef Locate(const Nodal::Module& module, std::uint64_t paramId) noexcept;

  Nodal::Param::Allocation& GetAllocation() const noexcept { return *mAllocation; }
  Nodal::Param::Properties& GetProperties() const noexcept { return *mProperties; }
  std::uint16_t GetIndex() const noexcept { return mIndex; }
  /// The parameter's cell in the allocation's value array.
  const DSP::Integral32* GetValuePointer() const noexcept { return mValue; }

  /// Any thread: the current value.
  DSP::Integral32 GetValue() const noexcept { return mAllocation->GetValue(mIndex); }
  /// Any thread, no allocation, no lock: stores value through the
  /// allocation's lock-free setter; false when it was already stored.
  bool SetValueMT(DSP::Integral32 value) const noexcept { return mAllocation->SetValueMT(mIndex, value); }

  /// Any thread: conversions of the parameter's normaliser.
  DSP::Integral32 NormalToValue(float normal) const noexcept { return mNormaliser->NormalToValue(*mProperties, normal); }
  float ValueToNormal(DSP::Integral32 value) const noexcept { return mNormaliser->ValueToNormal(*mProperties, value); }
  float GetNormal() const noexcept { return ValueToNormal(GetValue()); }
  /// Audio or main thread, no allocation, no lock.
  bool SetNormalMT(float normal) const noexcept { return SetValueMT(NormalToValue(normal)); }

 private:
  Vantor::Reference<Nodal::Param::Allocation> mAllocation;
  Vantor::Reference<Nodal::Param::Properties> mProperties;
  const Detail::Normaliser* mNormaliser;
  std::uint16_t mIndex;
  const DSP::Integral32* mValue;
};

}  // namespace Plexa::Engine

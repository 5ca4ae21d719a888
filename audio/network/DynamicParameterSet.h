#pragma once

#include "audio/network/ParamComponent.h"

namespace Nodal::Param {

/// A parameter component for modules that build their parameters after
/// their document is decoded (Component::CreateDynamic makes one). A
/// version-1 block that arrives before Populate is stashed in the module's
/// dynamic data and decoded by the next Populate; one that matches the
/// allocation key for key is copied as it is, any other matched by key.
class DynamicParameterSet : public Component {
  VANTOR_OBJECT_CLASS(DynamicParameterSet, Component, "Nodal::Param::DynamicParameterSet")
 public:
  /// The stash's place in the module's data, relative to the component's key.
  static constexpr unsigned int kStashOffset = 843228481u;

  DynamicParameterSet(Core::Access& access, Vantor::Key32 key);

  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  /// Binds allocation, then decodes the stashed block into it, if any.
  void Populate(Core::Access& access, Allocation& allocation) override;

  bool HasStash() const noexcept { return !mStashKey.IsEmpty(); }

 private:
  Vantor::Address GetStashAddress() const noexcept;

  Vantor::Key32 mStashKey;
};

}  // namespace Nodal::Param

#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "instrument/ui/LfoDisplayImpl.h"

namespace Plexa {

/// The LFO display of scripts (LfoDisplay::kScriptVM): bound by storing a
/// NodalVM::LFO on it under "data" at the LFO's type index, unbound by
/// removing that entry. It watches the LFO's shape, phase and third value;
/// each edit sets the LFO's shape and is announced to the display's owners
/// as value-transaction messages. Main thread.
class LfoDisplayForVM final : public Detail::LfoDisplayImpl {
 public:
  /// The key the LFO is stored under: that of "data".
  static constexpr Vantor::Key32 kData{0x7C95915Fu};

  /// A new unbound display.
  static Vantor::Reference<LfoDisplay> Create();

  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  void OnRemoveObject(Vantor::Address address) override;
  void OnDisconnect() override {}
  void OnBeginEdit() override;
  void OnApplyEdit(float shape) override;
  void OnEndEdit() override;
  Vantor::Reference<Display::Content> OnClone() const override;
};

}  // namespace Plexa

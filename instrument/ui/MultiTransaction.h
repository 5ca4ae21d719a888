#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/ParamTransaction.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Plexa {

/// One edit gesture of a control over the parameter of several components
/// at once: one open parameter transaction each, all joining the network's
/// open transaction, so the gesture is one undo step. It closes them, last
/// first, as it ends. Main thread.
class MultiTransaction : public Vantor::Object {
  VANTOR_OBJECT_CLASS(MultiTransaction, Vantor::Object, "Plexa::MultiTransaction")
 public:
  MultiTransaction() = default;
  ~MultiTransaction() override;

  /// Opens a transaction, with notification, on parameter index of component.
  void Open(Nodal::Param::Component& component, std::uint16_t index);
  unsigned int GetSize() const noexcept { return mEdits.GetSize(); }

  /// value as an integer for every parameter not of type real, else as a
  /// float at the finest step.
  void Perform(DSP::Integral32 value);
  void SetReal(float value, bool fine);
  /// Every parameter back to its description's default.
  void Reset();

 private:
  /// One open transaction and the type of its parameter.
  class Edit final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(Edit, Vantor::Object, "Plexa::MultiTransaction::Edit")
   public:
    Edit(Nodal::Param::Component& component, std::uint16_t index);

    Nodal::Param::Component::Transaction transaction;
    Nodal::Param::Properties::Type type;
  };

  Vantor::Array<Vantor::Reference<Edit>> mEdits;
};

}  // namespace Plexa

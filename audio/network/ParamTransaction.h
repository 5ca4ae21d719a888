#pragma once

#include "audio/network/Access.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/Transaction.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Nodal::Param {

/// One edit gesture on one parameter: build it when the gesture begins (a
/// knob is grabbed), set as often as the gesture moves, and let it go when
/// it ends. The whole gesture is one undo step "Set <name>" holding the
/// value before and after it; a gesture that ends on its starting value
/// files nothing. With notify, the component's signal hears kEditBegins,
/// kValueSet after every set (changed or not) and kEditEnds. Main thread.
class Component::Transaction : public Nodal::Component::Record {
 public:
  Transaction(Component& component, std::uint16_t index, bool notify);
  ~Transaction();

  /// value rounded to a multiple of the description's step (of kMinimumStep
  /// when fine), ties to even, then limited to the range.
  void SetReal(float value, bool fine);
  /// value limited to the integer range.
  void SetDiscrete(int value);
  /// The description's default.
  void Reset();

  /// "Set " and the parameter's name: the description of its edits.
  static Vantor::WString GetParamLabel(const Component& component, std::uint16_t index);

 private:
  struct Context {
    unsigned char bytes[kEditContextSize];
  };
  static Context MakeContext(std::uint16_t index) noexcept;

  const Properties& GetDescription() const noexcept { return mAllocation->GetDescription(mIndex); }
  /// Stores value when its bits differ, then tells the listeners it was set.
  void Store(DSP::Integral32 value);

  Vantor::Reference<Component> mComponent;
  Vantor::Reference<Allocation> mAllocation;
  std::uint16_t mIndex;
  bool mNotify;
};

}  // namespace Nodal::Param

namespace Nodal {

/// One undoable edit of a parameter, rounded to multiples of 0.00001 and
/// limited to its range.
void SetReal(Param::Component& component, std::uint16_t index, float value);
float GetReal(const Param::Component& component, std::uint16_t index) noexcept;
/// One undoable edit to 0 or 1, limited to the integer range.
void SetBool(Param::Component& component, std::uint16_t index, bool value);
/// Whether the value is not 0.
bool GetBool(const Param::Component& component, std::uint16_t index) noexcept;
void ToggleBool(Param::Component& component, std::uint16_t index);
/// The value's display text.
Vantor::WString GetEnumValue(const Param::Component& component, std::uint16_t index);
/// Gives the parameter a copy of its description with these flags; the
/// same flags keep the description.
void SetFlags(Core::Access& access, Param::Component& component, std::uint16_t index, std::uint8_t flags);

}  // namespace Nodal

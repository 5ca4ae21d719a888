#pragma once

#include "audio/network/Access.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/script/Context.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/DynamicArray.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/script/NodalVM.h"

#include <atomic>

// Scripts and the network's parameters: walking a parameter set, reading
// descriptions, reading and setting one parameter in normalised form,
// watching a set for changes, making descriptions and filling a set.
// GetNormalised, SetNormalised and Poll also run on the audio thread: they
// allocate nothing and take no lock.

namespace Vantor::VM::Detail {

// Descriptions are non-circular objects in script arrays.
template <>
struct KindOf<Nodal::Param::Properties> {
  using Type = NonCircularObject;
};

}  // namespace Vantor::VM::Detail

namespace NodalVM {

/// A reference to one parameter, as scripts hold it; `properties` shows its
/// description without a count of its own.
class Parameter : public Vantor::ObjectOf<Plexa::Engine::ParamRef> {
  VANTOR_OBJECT_CLASS(Parameter, Vantor::ObjectOf<Plexa::Engine::ParamRef>, "Parameter")

  /// The empty reference: the placeholder block's only parameter.
  Parameter() noexcept;
  /// Parameter index of the set's current block; an index out of range
  /// (compared unsigned) gives the empty reference.
  Parameter(const Nodal::Param::Component& set, int index) noexcept;

  /// Any thread: the value's position under the description's normaliser.
  float GetNormalised() const noexcept { return GetNormal(); }
  /// Any thread: stores the value of the clamped position (NaN counts as 1);
  /// storing the value already held changes nothing.
  void SetNormalised(float position) const noexcept;

  Vantor::VM::ObjectRef<Nodal::Param::Properties> properties;
};

/// Watches one block for changes: its first Poll answers true.
class Monitor : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Monitor, Vantor::Object, "Monitor")

  /// Of the placeholder block.
  Monitor() noexcept;
  /// Of the set's current block.
  explicit Monitor(const Nodal::Param::Component& set) noexcept;

  /// Any thread: whether the block's change count differs from the one seen
  /// last (wrapping counts still report); remembers the new one.
  bool Poll() noexcept;

  Nodal::Param::Allocation& GetBlock() const noexcept { return *mBlock; }

 private:
  Vantor::Reference<Nodal::Param::Allocation> mBlock;
  std::atomic<unsigned int> mLast;
};

/// Descriptions as scripts make and read them.
class PropertiesWrapper {
 public:
  /// Every factory sets bit 0 (enabled) and bit 1 (made by a script).
  static constexpr std::uint8_t kScriptFlags = 3;

  static Vantor::Reference<Vantor::VM::String> GetLabel(const Nodal::Param::Properties& properties);
  /// The display text of the value at the clamped position.
  static Vantor::Reference<Vantor::VM::String> NormalisedToString(const Nodal::Param::Properties& properties,
                                                                  float position);
  static Nodal::Param::Properties& CreateFloat(Vantor::VM::String& name, float min, float max, float step,
                                               float defaultValue);
  static Nodal::Param::Properties& CreateInt(Vantor::VM::String& name, int min, int max, int defaultValue);
  static Nodal::Param::Properties& CreateEnum(Vantor::VM::String& name,
                                              Vantor::VM::DynamicArray<Vantor::VM::String>& items, int defaultIndex);
  static Nodal::Param::Properties& CreateBool(Vantor::VM::String& name, unsigned char defaultValue);
};

/// Parameter sets as scripts walk and fill them.
class ParametersWrapper {
 public:
  static int GetSize(const Nodal::Param::Component& set) noexcept;
  /// The empty key out of range.
  static Vantor::Key32 GetID(const Nodal::Param::Component& set, int index) noexcept;
  /// The null description out of range.
  static Nodal::Param::Properties& GetProperties(const Nodal::Param::Component& set, int index) noexcept;
  /// A new array holding a copy of the block's values as they are at the
  /// call: writing it never reaches the block.
  static Vantor::VM::DynamicArray<DSP::Integral32>& GetValues(const Vantor::VM::Detail::ExternalFunction& function,
                                                              Vantor::VM::Context& context,
                                                              const Nodal::Param::Component& set);
  /// Replaces the set's block by one parameter per description, in order,
  /// keyed by its name, each at its default (Install). An empty array, or
  /// the null set, changes nothing.
  static void Populate(Nodal::Core::Access& access, Nodal::Param::Component& set,
                       Vantor::VM::DynamicArray<Nodal::Param::Properties>& descriptions);
  /// Installs block in set under its module's network lock, asking for the
  /// module's re-connection; the old block is released here, after the lock
  /// ended, on the calling (main) thread.
  static void Install(Nodal::Core::Access& access, Nodal::Param::Component& set, Nodal::Param::Allocation& block);
};

/// The descriptions' position clamp: below 0 gives 0, above 1 or NaN gives 1.
inline float ClampPosition(float position) noexcept {
  if (position < 0.0f) position = 0.0f;
  if (!(position <= 1.0f)) position = 1.0f;
  return position;
}

/// The common names of parameters, in registration order: ParameterSet and
/// its null object, the namespace "Nodal::ParameterSet", Properties with its
/// reference type and null object, GetLabel, Parameter with `properties`,
/// GetNormalised, SetNormalised, Monitor and Poll. Fills the three entries
/// of types. Without the network library (its null objects) scripts cannot
/// create the types.
void BindParameterTypes(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, CommonTypes& types);
/// The program's names of parameter sets: GetSize, GetID, GetProperties,
/// GetValues, NormalisedToString and the Parameter and Monitor constructors.
void BindParameterSets(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace);
/// The program's four description constructors: real, integer, enumeration, boolean.
void BindParameterFactories(Vantor::VM::TBindings& environment);

}  // namespace NodalVM

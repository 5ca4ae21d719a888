#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::VM {
class TBindings;
}

namespace Kerf::Editor {

/// What a program hands its processor: objects of types that cross between
/// contexts as the same object (an LFO, parameters) and numbers, in the order
/// added. Shared with the processor's context as the same bundle: the program
/// fills a new one at each update and adds to it no more; from then on either
/// side may set its numbers (any thread, no allocation, no lock), which is how
/// the processor hands values back. A number set is seen with everything its
/// setter did before (release and acquire), so a number can say "I no longer
/// hold the earlier state".
class Bundle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Bundle, Vantor::Object, "Kerf::Bundle")

  void Add(Vantor::Object& object);
  void AddNumber(float number);
  int GetSize() const noexcept { return static_cast<int>(mObjects.GetSize()); }
  int GetNumberCount() const noexcept { return static_cast<int>(mNumbers.GetSize()); }
  /// The index-th object; the null object past the end.
  Vantor::Reference<Vantor::Object> Get(int index) const;
  /// The index-th number; 0 past the end.
  float GetNumber(int index) const noexcept;
  /// Sets the index-th number; nothing past the end.
  void SetNumber(int index, float number) noexcept;

 private:
  Vantor::Array<Vantor::Reference<Vantor::Object>> mObjects;
  Vantor::Array<float> mNumbers;
};

/// Registers "Kerf::Bundle" with its methods, "ToFloat32" of a
/// "Nodal::Integral" (a network variable's value) and the conversions of
/// ScriptConversions.h.
void BindScriptNames(Vantor::VM::TBindings& environment);

}  // namespace Kerf::Editor

/*
 * Holds the objects and numbers a script passes to its processor, and registers that container and
 * its helpers as script names. Objects and numbers sit in two separate arrays, each indexed from 0
 * in the order added. Appending grows an array without synchronisation, so it has to be finished
 * before another thread uses the bundle. After that, numbers change only in place, through atomic
 * access to single elements.
 */
#include "product/editor/ScriptBundle.h"

#include "audio/network/Integral32.h"
#include "framework/script/Ctr.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"
#include "product/editor/ScriptConversions.h"

#include <atomic>

namespace Kerf::Editor {

namespace {

// Bind takes the address of a function as a template argument, so these wrap the two getters of
// Integral32 as free functions that take the value.
float IntegralToFloat(DSP::Integral32 value) noexcept { return value.GetFloat(); }
int IntegralToInt(DSP::Integral32 value) noexcept { return value.GetInt(); }

}  // namespace

void Bundle::Add(Vantor::Object& object) { mObjects.Append(Vantor::Reference<Vantor::Object>(&object)); }

void Bundle::AddNumber(float number) { mNumbers.Append(number); }

Vantor::Reference<Vantor::Object> Bundle::Get(int index) const {
  // The sign is tested before the cast, since -1 as unsigned would be a huge index. With two
  // objects, -1 and 2 both give the null reference.
  if (index < 0 || index >= GetSize()) return Vantor::Reference<Vantor::Object>();
  return mObjects[static_cast<unsigned int>(index)];
}

float Bundle::GetNumber(int index) const noexcept {
  if (index < 0 || index >= GetNumberCount()) return 0.0f;
  // atomic_ref needs a non-const float even for a load, so the const is cast away; nothing is
  // written here.
  float& number = const_cast<float&>(mNumbers[static_cast<unsigned int>(index)]);
  return std::atomic_ref<float>(number).load(std::memory_order_acquire);
}

void Bundle::SetNumber(int index, float number) noexcept {
  if (index < 0 || index >= GetNumberCount()) return;
  // Overwrites the element where it lies and never resizes the array, so the call allocates
  // nothing and a reader's element stays in place.
  std::atomic_ref<float>(mNumbers[static_cast<unsigned int>(index)]).store(number, std::memory_order_release);
}

// The two integral conversions become global names, while the bundle type and the level and pitch
// conversions go under "Kerf".
void BindScriptNames(Vantor::VM::TBindings& environment) {
  Vantor::VM::Detail::Bindings& registry = environment;
  Vantor::VM::Bind<&IntegralToFloat>(environment, Vantor::VM::kGlobal, "ToFloat32",
                                     {"value", "The Float32 a Nodal::Integral holds, as 'SampleRate' does."});
  Vantor::VM::Bind<&IntegralToInt>(environment, Vantor::VM::kGlobal, "ToInt32",
                                   {"value", "The Int32 a Nodal::Integral holds, as 'BufferSize' and 'PPQ' do."});
  const Vantor::Key32 kerf = environment.RegisterNamespace(Vantor::CString("Kerf"));
  Vantor::VM::Detail::Describe(
      registry.RegisterObjectType(Bundle::kObjectType, kerf, "Bundle", true, true,
                                  &Vantor::VM::Detail::Ctr<Bundle, true>::Create, {}, {}),
      "Objects and numbers a program hands its processor; either side may set its numbers afterwards.");
  using Vantor::VM::Detail::BindMethod;
  BindMethod<&Bundle::Add>(registry, "Add", {"object", "Appends object."});
  BindMethod<&Bundle::AddNumber>(registry, "AddNumber", {"number", "Appends number."});
  BindMethod<&Bundle::GetSize>(registry, "GetSize", {"", "How many objects the bundle holds."});
  BindMethod<&Bundle::GetNumberCount>(registry, "GetNumberCount", {"", "How many numbers the bundle holds."});
  BindMethod<&Bundle::Get>(registry, "Get", {"index", "The index-th object; the null object past the end."});
  BindMethod<&Bundle::GetNumber>(registry, "GetNumber", {"index", "The index-th number; 0 past the end."});
  BindMethod<&Bundle::SetNumber>(
      registry, "SetNumber",
      {"index, number", "Sets the index-th number (nothing past the end); safe on the audio thread."});
  BindConversions(environment);
}

}  // namespace Kerf::Editor

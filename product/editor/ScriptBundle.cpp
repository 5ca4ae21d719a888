#include "product/editor/ScriptBundle.h"

#include "audio/network/Integral32.h"
#include "framework/script/Ctr.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"
#include "product/editor/ScriptConversions.h"

#include <atomic>

namespace Kerf::Editor {

namespace {

float IntegralToFloat(DSP::Integral32 value) noexcept { return value.GetFloat(); }

}  // namespace

void Bundle::Add(Vantor::Object& object) { mObjects.Append(Vantor::Reference<Vantor::Object>(&object)); }

void Bundle::AddNumber(float number) { mNumbers.Append(number); }

Vantor::Reference<Vantor::Object> Bundle::Get(int index) const {
  if (index < 0 || index >= GetSize()) return Vantor::Reference<Vantor::Object>();
  return mObjects[static_cast<unsigned int>(index)];
}

float Bundle::GetNumber(int index) const noexcept {
  if (index < 0 || index >= GetNumberCount()) return 0.0f;
  float& number = const_cast<float&>(mNumbers[static_cast<unsigned int>(index)]);
  return std::atomic_ref<float>(number).load(std::memory_order_acquire);
}

void Bundle::SetNumber(int index, float number) noexcept {
  if (index < 0 || index >= GetNumberCount()) return;
  std::atomic_ref<float>(mNumbers[static_cast<unsigned int>(index)]).store(number, std::memory_order_release);
}

void BindScriptNames(Vantor::VM::TBindings& environment) {
  Vantor::VM::Detail::Bindings& registry = environment;
  Vantor::VM::Bind<&IntegralToFloat>(environment, Vantor::VM::kGlobal, "ToFloat32");
  const Vantor::Key32 kerf = environment.RegisterNamespace(Vantor::CString("Kerf"));
  registry.RegisterObjectType(Bundle::kObjectType, kerf, "Bundle", true, true,
                              &Vantor::VM::Detail::Ctr<Bundle, true>::Create, {}, {});
  Vantor::VM::Detail::BindMethod<&Bundle::Add>(registry, "Add");
  Vantor::VM::Detail::BindMethod<&Bundle::AddNumber>(registry, "AddNumber");
  Vantor::VM::Detail::BindMethod<&Bundle::GetSize>(registry, "GetSize");
  Vantor::VM::Detail::BindMethod<&Bundle::GetNumberCount>(registry, "GetNumberCount");
  Vantor::VM::Detail::BindMethod<&Bundle::Get>(registry, "Get");
  Vantor::VM::Detail::BindMethod<&Bundle::GetNumber>(registry, "GetNumber");
  Vantor::VM::Detail::BindMethod<&Bundle::SetNumber>(registry, "SetNumber");
  BindConversions(environment);
}

}  // namespace Kerf::Editor

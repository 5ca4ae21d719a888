#include "product/editor/ScriptBundle.h"

#include "audio/network/Integral32.h"
#include "framework/script/Ctr.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"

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
  return index < 0 || index >= GetNumberCount() ? 0.0f : mNumbers[static_cast<unsigned int>(index)];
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
}

}  // namespace Kerf::Editor

#include "framework/script/binder/ObjectOf.h"

#include "framework/script/ScriptObject.h"

namespace Vantor::VM::Detail {

void InstantiateScriptBox(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments) {
  if (arguments.GetSize() != 1 || !arguments[0] || arguments[0]->IsObjectType()) return;
  const Type& element = *arguments[0];
  Bindings& registry = environment;
  // A class of plain bytes whose data area starts with the value; registered
  // without members, so it gets neither "opCreate" nor a byte form.
  ScriptLayout layout;
  layout.data = element.defaultValue;
  Type* box = ScriptObject::RegisterType(registry, nameSpace, name, {}, layout);
  RegisterObjectOf(registry, *box, &element, ScriptObjectImpl<1>::HeaderSize());
}

void BindObjectOf(TBindings& environment) {
  Bindings& registry = environment;
  Describe(environment.RegisterTemplateType(kGlobalNamespace, "ObjectOf", 1, &InstantiateScriptBox),
           "An object holding one value of TYPE, its member value: a value where an Object is asked for.");
  registry.SetStaticString(Key32("value"), CStringView("value"));
  InstantiateObjectOf<unsigned char>(environment);
  InstantiateObjectOf<float>(environment);
  InstantiateObjectOf<int>(environment);
  InstantiateObjectOf<Key32>(environment);
}

}  // namespace Vantor::VM::Detail

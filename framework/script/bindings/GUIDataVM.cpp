#include "framework/script/bindings/GUIDataVM.h"

#include "framework/core/file/Constants.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/ObjectOf.h"

namespace Vantor::VM::Detail {

/// A boxed colour made without a value is opaque black.
template <>
struct Ctr<ObjectOf<GLX::Colour>, true> {
  static Reference<Object> Create(Context&, const Type&) {
    return Reference<Object>(new (Heap{}) ObjectOf<GLX::Colour>(GLX::kBlack));
  }
};

/// A script's grid runs along x.
template <>
struct Ctr<GLX::Grid, true> {
  static Reference<Object> Create(Context&, const Type&) { return Reference<Object>(new (Heap{}) GLX::Grid(false)); }
};

}  // namespace Vantor::VM::Detail

namespace Vantor::GLXVM {

namespace {

using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::Type;

Reference<GLX::Grid> CreateGrid(unsigned char axis) { return Reference<GLX::Grid>(new (Heap{}) GLX::Grid(axis != 0)); }
void SetUnit(GLX::Grid& grid, float unit, int decimals) {
  grid.SetUnit(unit, static_cast<unsigned int>(decimals < 0 ? 0 : decimals));
}

void SetRange(GLX::Value& value, float a, float b) { value.SetRange(a, b); }
void SetOrigin(GLX::Value& value, float x) { value.SetOrigin(x); }
float GetOrigin(GLX::Value& value) { return value.origin; }
float GetNormalisedOrigin(GLX::Value& value) { return value.normalisedOrigin; }
float Get(GLX::Value& value) { return value.value; }
float GetNormalised(GLX::Value& value) { return value.normalisedValue; }

/// Registers F in nameSpace with the method flag.
template <auto F>
void Method(Bindings& registry, Key32 nameSpace, CStringView name) {
  const ExternalFunction& function = VM::Detail::Bind(registry, VM::Detail::NativeOf<F>::kEntry, nameSpace, name);
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
}

}  // namespace

Reference<GLX::Text> CreateText(const VM::String& value) {
  Reference<GLX::Text> text(new (Heap{}) GLX::Text());
  text->SetValue(WString(value.GetText().GetView()));
  return text;
}

Reference<GLX::Text> CreateTextFromArray(VM::DynamicArray<VM::String>& lines) {
  WString joined;
  for (unsigned int i = 0; i < lines.GetSize(); ++i) {
    joined.Append(lines.GetElement(i).GetText().GetView());
    for (const char c : File::kEOL) joined.Append(static_cast<wchar_t>(c));
  }
  Reference<GLX::Text> text(new (Heap{}) GLX::Text());
  text->SetValue(joined);
  return text;
}

void SetValue(GLX::Text& text, const VM::String& value) { text.SetValue(WString(value.GetText().GetView())); }

Reference<VM::String> GetValue(GLX::Text& text) {
  return Reference<VM::String>(new (Heap{}) VM::String(text.GetValue().GetView()));
}

unsigned char ValueSet(GLX::Value& value, float x) { return value.Set(x) ? 1 : 0; }
unsigned char ValueSetNormalised(GLX::Value& value, float n) { return value.SetNormalised(n) ? 1 : 0; }

void BindData(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* const strings[] = {registry.GetString()};
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<VM::String>>(environment, "Array",
                                                                         VM::Detail::ViewOf(strings));
  const Type* text = VM::RegisterObjectType<GLX::Text>(registry, nameSpace, "Text", {});
  const VM::Detail::Argument textArgument[] = {VM::Detail::Argument(text)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateText>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(textArgument));
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateTextFromArray>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(textArgument));
  Method<&SetValue>(registry, text->nameSpace, "SetValue");
  Method<&GetValue>(registry, text->nameSpace, "GetValue");

  VM::InstantiateObjectOf<GLX::Colour>(environment);

  const Type* grid = VM::RegisterObjectType<GLX::Grid>(registry, nameSpace, "Grid", {});
  const VM::Detail::Argument gridArgument[] = {VM::Detail::Argument(grid)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateGrid>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(gridArgument));
  Method<&SetUnit>(registry, grid->nameSpace, "SetUnit");

  const Type* value = VM::RegisterObjectType<GLX::Value>(registry, nameSpace, "Value", {});
  Method<&SetRange>(registry, value->nameSpace, "SetRange");
  Method<&SetOrigin>(registry, value->nameSpace, "SetOrigin");
  Method<&GetOrigin>(registry, value->nameSpace, "GetOrigin");
  Method<&GetNormalisedOrigin>(registry, value->nameSpace, "GetNormalisedOrigin");
  Method<&ValueSet>(registry, value->nameSpace, "Set");
  Method<&Get>(registry, value->nameSpace, "Get");
  Method<&ValueSetNormalised>(registry, value->nameSpace, "SetNormalised");
  Method<&GetNormalised>(registry, value->nameSpace, "GetNormalised");
}

}  // namespace Vantor::GLXVM

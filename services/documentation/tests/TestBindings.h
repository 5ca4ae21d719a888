#pragma once

#include "framework/core/Object.h"
#include "framework/script/Describe.h"
#include "framework/script/TBindings.h"
#include "framework/script/Type.h"

#include <cstdint>
#include <vector>

// A binding environment with one of every kind of symbol the documentation
// writer meets, registered straight into the registry (nothing is called):
//
//   symbol               what
//   -------------------  -------------------------------------------------------
//   N::Shape             object type, parent class Vantor::Object ("Object"),
//                        default-constructible, opCreate()
//   N::Circle            object type, parent class Shape's, default-constructible,
//                        opCreate(Float32) only; methods Area() and Area(Int32)
//   N::Orphan            object type whose parent class is no script type
//   Handle               object type, not default-constructible, opCreate() only
//   Point                value type, members x (named) and an unnamed one
//   List, Map            templates of 1 and 2 arguments; ListIterator of 1
//   List@Int32           an instance over a real type, with the method Size
//   Mix                  free function of 11 Float32 arguments
//   Blend                free function (Int32, Float32) -> Float32
//   Fade                 free functions (Float32 level, Int32 frames) and
//                        (Float32 level) -> Float32, named and described
//   opEqual              free function (Shape, Shape) -> UInt8
//   Pick                 template function of 1 type argument: (Int32 index, open value)
//   N::kAnswer, kZero    constants
//   N::theShape          native object with a name text; N::hidden without one
//
// Described: N::Circle, its Area(Int32 steps) (its Area() has the same
// text), the template List, Fade, Pick, N::kAnswer and N::theShape.
//
// The core registry adds void, UInt8, Int32, Float32, Key32, Object, String,
// Int32Iterator and opBegin.

namespace Creator::Testing {

class TestShape : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TestShape, Vantor::Object, "Creator::Testing::TestShape")
};
class TestCircle : public TestShape {
  VANTOR_OBJECT_CLASS(TestCircle, TestShape, "Creator::Testing::TestCircle")
};
class TestUnbound : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TestUnbound, Vantor::Object, "Creator::Testing::TestUnbound")
};
class TestOrphan : public TestUnbound {
  VANTOR_OBJECT_CLASS(TestOrphan, TestUnbound, "Creator::Testing::TestOrphan")
};
class TestHandle : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TestHandle, Vantor::Object, "Creator::Testing::TestHandle")
};

/// Registers a template instance as a 4-byte value type.
inline void InstantiateValue(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, Vantor::CStringView name,
                             Vantor::VM::TBindings::TypeList) {
  static const unsigned char kBytes[4] = {};
  Vantor::VM::Detail::Bindings& registry = environment;
  registry.RegisterValueType(Vantor::Key32(name).GetValue(), nameSpace, name, {kBytes, 4}, {});
}

/// The environment of the table above; the script library must be acquired.
inline Vantor::Reference<Vantor::VM::TBindings> MakeTestBindings() {
  using namespace Vantor::VM::Detail;
  using Vantor::Key32;
  Vantor::Reference<Vantor::VM::TBindings> environment = Vantor::VM::TBindings::Create();
  Bindings& registry = *environment;
  const Key32 n = environment->RegisterNamespace(Vantor::CString("N"));
  const Key32 global = kGlobalNamespace;
  const Type* int32 = registry.GetInt32();
  const Type* float32 = registry.GetFloat32();

  const Type* shape = registry.RegisterObjectType(TestShape::kObjectType, n, "Shape", false, false, nullptr, {}, {});
  const Type* circle =
      Describe(registry.RegisterObjectType(TestCircle::kObjectType, n, "Circle", false, false, nullptr, {}, {}),
               "A round shape.");
  registry.RegisterObjectType(TestOrphan::kObjectType, n, "Orphan", false, false, nullptr, {}, {});
  Type& handle = const_cast<Type&>(
      *registry.RegisterObjectType(TestHandle::kObjectType, global, "Handle", false, false, nullptr, {}, {}));
  handle.flags &= static_cast<unsigned char>(~Type::kDefaultCtr);

  Vantor::Array<Member> members;
  Member x;
  x.name = Key32(registry.AquireStaticString(Vantor::CString("x")));
  x.variable.type = float32;
  Member unnamed;
  unnamed.name = Key32("a member name nobody interned");
  unnamed.variable.type = int32;
  members.Append(x);
  members.Append(unnamed);
  static const unsigned char kPoint[8] = {};
  registry.RegisterValueType(0x50F1A7u, global, "Point", {kPoint, 8}, std::move(members));

  const auto function = [&registry](Key32 space, const char* name, const Type* result, std::vector<Argument> parameters,
                                    bool method = false, const Description& description = {}) {
    const ExternalFunction& made =
        registry.RegisterFunction(true, nullptr, space, name, ExternalFunction::Standard, Argument(result),
                                  {parameters.data(), static_cast<unsigned int>(parameters.size())}, {}, {});
    if (method) const_cast<ExternalFunction&>(made).flags |= ExternalFunction::kMethod;
    Describe(made, description);
  };
  function(n, "opCreate", shape, {});
  function(n, "opCreate", circle, {Argument(float32)});
  function(global, "opCreate", &handle, {});
  function(n, "Area", float32, {Argument(circle)}, true, {"", "The area of the circle."});
  function(n, "Area", float32, {Argument(circle), Argument(int32)}, true, {"steps", "The area of the circle."});
  function(global, "Mix", float32, std::vector<Argument>(11, Argument(float32)));
  function(global, "Blend", float32, {Argument(int32), Argument(float32)});
  function(global, "Fade", float32, {Argument(float32), Argument(int32)}, false,
           {"level, frames", "The level after frames of fading."});
  function(global, "Fade", float32, {Argument(float32)}, false, {" level ", "Silence at once."});
  function(global, "opEqual", registry.GetUInt8(), {Argument(shape), Argument(shape)});
  const Argument pickParameters[] = {Argument(int32), Argument(nullptr)};
  Describe(environment->RegisterTemplateFunction(global, "Pick", 1, ViewOf(pickParameters), nullptr,
                                                 ExternalFunction::Standard),
           {"index, value", "The value at index."});

  Describe(environment->RegisterTemplateType(global, "List", 1, &InstantiateValue), "Elements in a row.");
  environment->RegisterTemplateType(global, "Map", 2, &InstantiateValue);
  environment->RegisterTemplateType(global, "ListIterator", 1, &InstantiateValue);
  const Type* const realArguments[] = {int32};
  const Type* listOfInt = environment->InstantiateTemplateType({global, Key32("List")}, {realArguments, 1});
  function(global, "Size", int32, {Argument(listOfInt)}, true);

  const int answer = 42;
  Describe(environment->RegisterConstValue(int32, n, "kAnswer", {reinterpret_cast<const unsigned char*>(&answer), 4}),
           "The answer.");
  const int zero = 0;
  environment->RegisterConstValue(int32, global, "kZero", {reinterpret_cast<const unsigned char*>(&zero), 4});
  static TestShape sTheShape;
  Describe(registry.RegisterExternalObject(shape, n, registry.AquireStaticString(Vantor::CString("theShape")),
                                           sTheShape, false),
           "The one shape.");
  registry.RegisterExternalObject(shape, n, "hidden", sTheShape, false);
  return environment;
}

}  // namespace Creator::Testing

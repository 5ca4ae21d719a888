#include "framework/script/bindings/GLXVMBind.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GLXVMAnimation.h"
#include "framework/script/bindings/GLXVMEvents.h"
#include "framework/script/bindings/GLXVMFunctions.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMStyle.h"
#include "framework/script/bindings/GUIDataVM.h"
#include "framework/script/bindings/GeometryVM.h"

#include <cstring>
#include <iterator>

namespace Vantor::VM::Detail {

/// A script's view port scrolls (no zoom bars) and counts y downwards.
template <>
struct Ctr<GLX::ViewPort, true> {
  static Reference<Object> Create(Context&, const Type&) {
    return Reference<Object>(new (Heap{}) GLX::ViewPort(false, false, true));
  }
};

}  // namespace Vantor::VM::Detail

namespace Vantor::GLXVM {

namespace {

using VM::Detail::Bindings;
using VM::Detail::Member;
using VM::Detail::Type;
using VM::Detail::Variable;

struct Constant {
  const char* name;
  unsigned char value;
};

// The UInt8 constants of "GLX", in their registration order. The resize
// cursors are numbered as the platform numbers them: top-bottom 5 first,
// then left-right 4.
constexpr Constant kConstants[] = {
    {"kMouseCaptureNone", 0},
    {"kMouseCaptureClick", 1},
    {"kMouseCaptureDrag", 2},
    {"kMouseCaptureIncremental", 3},
    {"kMouseCursorNone", 0},
    {"kMouseCursorArrow", 1},
    {"kMouseCursorWait", 2},
    {"kMouseCursorMove", 3},
    {"kMouseCursorResizeTopBottom", 5},
    {"kMouseCursorResizeLeftRight", 4},
    {"kMouseCursorResizeTopLeftBottomRight", 6},
    {"kMouseCursorResizeBottomLeftTopRight", 7},
    {"kMouseCursorPointer", 8},
    {"kMouseCursorDrag", 9},
    {"kMouseCursorText", 10},
    {"kMouseCursorDeny", 11},
    {"kMouseCursorZoom", 12},
    {"kFlowX", 0},
    {"kFlowY", 1},
    {"kFlowInvert", 2},
    {"kFlowCenter", 4},
    {"kFlowWrap", 8},
    {"kAlignmentTopLeft", 0},
    {"kAlignmentTop", 1},
    {"kAlignmentTopRight", 2},
    {"kAlignmentLeft", 3},
    {"kAlignmentCenter", 4},
    {"kAlignmentRight", 5},
    {"kAlignmentBottomLeft", 6},
    {"kAlignmentBottom", 7},
    {"kAlignmentBottomRight", 8},
    {"kPositioningInline", 0},
    {"kPositioningFloat", 1},
    {"kPositioningAbsolute", 2},
    {"kOrientationNear", 0},
    {"kOrientationCenter", 1},
    {"kOrientationFar", 2},
    {"kOrientationFit", 3},
    {"kEnterFade", 1},
    {"kEnterSize", 2},
    {"kEnterZoom", 4},
};

struct Field {
  const char* name;
  const Type* type;
  short offset;
};

/// A value type of the native class T, all zero bytes by default.
template <class T>
const Type* RegisterValue(Bindings& registry, Key32 nameSpace, const char* name, std::initializer_list<Field> fields) {
  Array<Member> members;
  for (const Field& field : fields) {
    const CStringView interned = registry.AquireStaticString(CString(CStringView(field.name)));
    members.Append(
        Member{Key32(interned), Variable{field.type, Variable::MakeWord(Variable::kMember, field.offset, false)}});
  }
  const unsigned char zeros[sizeof(T)] = {};
  return registry.RegisterValueType(RunTimeTypeIndex<T>::value, nameSpace, name, VM::Detail::ViewOf(zeros),
                                    std::move(members));
}

template <class T>
void RegisterValueConstant(VM::TBindings& environment, const Type* type, Key32 nameSpace, const char* name,
                           const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  environment.RegisterConstValue(type, nameSpace, name, VM::Detail::ViewOf(bytes));
}

void RegisterGeometry(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* float32 = registry.GetFloat32();
  const Type* point = RegisterValue<GLX::Point>(registry, nameSpace, "Point", {{"x", float32, 0}, {"y", float32, 4}});
  RegisterValueConstant(environment, point, nameSpace, "kOrigin", GLX::kOrigin);
  const Type* size = RegisterValue<GLX::Size>(registry, nameSpace, "Size", {{"w", float32, 0}, {"h", float32, 4}});
  RegisterValueConstant(environment, size, nameSpace, "kSmall", GLX::kSmall);
  RegisterValueConstant(environment, size, nameSpace, "kLarge", GLX::kLarge);
  RegisterValue<GLX::Rect>(registry, nameSpace, "Rect", {{"point", point, 0}, {"size", size, 8}});
  RegisterValue<GLX::Margin>(registry, nameSpace, "Margin", {{"near", size, 0}, {"far", size, 8}});
}

void StoreLibrary(VM::TBindings& environment, Key32&) {
  Library& library = Library::Aquire();
  library.ConnectDesktop();
  Reference<Vantor::Object> held(&library);
  static_cast<Bindings&>(environment).OnStoreObject(Address::Of<Library>(Key32()), held);
}

void RegisterNamespace(VM::TBindings& environment, Key32& nameSpace) {
  nameSpace = environment.RegisterNamespace(CString(CStringView("GLX")));
}

void RegisterConstants(VM::TBindings& environment, Key32& nameSpace) {
  const Bindings& registry = environment;
  for (const Constant& constant : kConstants) {
    const unsigned char value[] = {constant.value};
    environment.RegisterConstValue(registry.GetUInt8(), nameSpace, constant.name, VM::Detail::ViewOf(value));
  }
}

void RegisterBoxes(VM::TBindings& environment, Key32&) {
  VM::InstantiateObjectOf<GLX::Margin>(environment);
  VM::InstantiateObjectOf<GLX::Size>(environment);
  VM::InstantiateObjectOf<GLX::Point>(environment);
}

void RegisterFloats(VM::TBindings& environment, Key32&) {
  const Bindings& registry = environment;
  const Type* const floats[] = {registry.GetFloat32()};
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<float>>(environment, "Array", VM::Detail::ViewOf(floats));
}

void RegisterViewPort(VM::TBindings& environment, Key32& nameSpace) {
  Bindings& registry = environment;
  registry.RegisterObjectType(GLX::ViewPort::kObjectType, nameSpace, "ViewPort", false, false,
                              &VM::Detail::Ctr<GLX::ViewPort, true>::Create, {}, {});
}

/// A binder of nameSpace as a step.
template <auto F>
void Step(VM::TBindings& environment, Key32& nameSpace) {
  F(environment, nameSpace);
}

void BindGeometryAndData(VM::TBindings& environment, Key32& nameSpace) {
  BindGeometry(environment, nameSpace);
  BindData(environment, nameSpace);
}

void RegisterAnimation(VM::TBindings& environment, Key32& nameSpace) { BindAnimation(environment, nameSpace); }

void BindStyleSheetAndCreation(VM::TBindings& environment, Key32& nameSpace) {
  BindRetrieveStyleSheet(environment, nameSpace);
  BindCreation(environment, nameSpace);
}

constexpr Detail::BindStep kSteps[] = {
    {1, "library", &StoreLibrary},
    {2, "namespace", &RegisterNamespace},
    {3, "constants", &RegisterConstants},
    {4, "value types", &Step<&RegisterGeometry>},
    {5, "boxes", &RegisterBoxes},
    {6, "Array of Float32", &RegisterFloats},
    {7, "Style", &Step<&BindStyle>},
    {8, "Object", &Step<&BindObject>},
    {9, "placement and queries", &Step<&BindPlacement>},
    {10, "events", &Step<&BindEvents>},
    {11, "geometry and data", &BindGeometryAndData},
    {12, "ViewPort", &RegisterViewPort},
    {13, "animation", &RegisterAnimation},
    {14, "style sheets and creation", &BindStyleSheetAndCreation},
};

}  // namespace

ArrayViewOfType<const Detail::BindStep> Detail::GetBindSteps() noexcept {
  return {kSteps, static_cast<unsigned int>(std::size(kSteps))};
}

void Bind(VM::TBindings& environment) {
  Key32 nameSpace;
  for (const Detail::BindStep& step : Detail::GetBindSteps()) step.bind(environment, nameSpace);
}

}  // namespace Vantor::GLXVM

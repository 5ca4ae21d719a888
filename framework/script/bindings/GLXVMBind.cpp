/*
 * Fills a script environment with the "GLX" namespace by running a fixed table of steps in order.
 * Bind hands each step the environment and one shared namespace key, which the second step sets
 * and the later ones register under. Types come before whatever refers to them: value types
 * precede their boxes, and the GUI object precedes placement, events and animation. The small
 * functions here either register something themselves or adapt a binder from another header to the
 * signature of a step.
 */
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
  // This specialisation has to be declared before RegisterViewPort takes the address of Create, as
  // that use would otherwise instantiate the general template.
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

// One row of the table below; value is a single byte because RegisterConstants registers each row
// as a UInt8.
struct Constant {
  const char* name;
  unsigned char value;
  const char* description;
};

// What each family of constants is for.
constexpr const char* kCapture = "How a pressed object keeps the mouse.";
constexpr const char* kCursor = "A pointer's shape, for SetMouseCursor and StartDrag.";
// Across is 0 and so is what a script gets without kFlowY; kFlowY plus kFlowWrap is 1 + 8 = 9,
// down with wrapping.
constexpr const char* kFlowing = "How children flow, for SetFlow: across or down, the bits added.";
// The nine places are numbered row by row, three to a row: the right of the middle row is 1 * 3 +
// 2 = 5.
constexpr const char* kAlignmentText = "A place in a box, for AddFloat, Align and GetPoint.";
constexpr const char* kPositioningText = "How SetAlignment places an object: in the flow, over it, or at a position.";
constexpr const char* kOrientationText = "Where SetAlignment places an object across: start, middle, end, or filling.";
// Each effect has its own bit, so fade with zoom is 1 + 4 = 5.
constexpr const char* kEnterText = "An effect of Enter, the bits added.";

// The UInt8 constants of "GLX", in their registration order. The resize
// cursors are numbered as the platform numbers them: top-bottom 5 first,
// then left-right 4.
constexpr Constant kConstants[] = {
    {"kMouseCaptureNone", 0, kCapture},
    {"kMouseCaptureClick", 1, kCapture},
    {"kMouseCaptureDrag", 2, kCapture},
    {"kMouseCaptureIncremental", 3, kCapture},
    {"kMouseCursorNone", 0, kCursor},
    {"kMouseCursorArrow", 1, kCursor},
    {"kMouseCursorWait", 2, kCursor},
    {"kMouseCursorMove", 3, kCursor},
    {"kMouseCursorResizeTopBottom", 5, kCursor},
    {"kMouseCursorResizeLeftRight", 4, kCursor},
    {"kMouseCursorResizeTopLeftBottomRight", 6, kCursor},
    {"kMouseCursorResizeBottomLeftTopRight", 7, kCursor},
    {"kMouseCursorPointer", 8, kCursor},
    {"kMouseCursorDrag", 9, kCursor},
    {"kMouseCursorText", 10, kCursor},
    {"kMouseCursorDeny", 11, kCursor},
    {"kMouseCursorZoom", 12, kCursor},
    {"kFlowX", 0, kFlowing},
    {"kFlowY", 1, kFlowing},
    {"kFlowInvert", 2, kFlowing},
    {"kFlowCenter", 4, kFlowing},
    {"kFlowWrap", 8, kFlowing},
    {"kAlignmentTopLeft", 0, kAlignmentText},
    {"kAlignmentTop", 1, kAlignmentText},
    {"kAlignmentTopRight", 2, kAlignmentText},
    {"kAlignmentLeft", 3, kAlignmentText},
    {"kAlignmentCenter", 4, kAlignmentText},
    {"kAlignmentRight", 5, kAlignmentText},
    {"kAlignmentBottomLeft", 6, kAlignmentText},
    {"kAlignmentBottom", 7, kAlignmentText},
    {"kAlignmentBottomRight", 8, kAlignmentText},
    {"kPositioningInline", 0, kPositioningText},
    {"kPositioningFloat", 1, kPositioningText},
    {"kPositioningAbsolute", 2, kPositioningText},
    {"kOrientationNear", 0, kOrientationText},
    {"kOrientationCenter", 1, kOrientationText},
    {"kOrientationFar", 2, kOrientationText},
    {"kOrientationFit", 3, kOrientationText},
    {"kEnterFade", 1, kEnterText},
    {"kEnterSize", 2, kEnterText},
    {"kEnterZoom", 4, kEnterText},
};

// A member of a value type: its script name, its type, which must already be registered, and its
// byte offset in the native class.
struct Field {
  const char* name;
  const Type* type;
  short offset;
};

/// A value type of the native class T, all zero bytes by default.
template <class T>
const Type* RegisterValue(Bindings& registry, Key32 nameSpace, const char* name, std::initializer_list<Field> fields) {
  // Each member's word packs its kind with its offset. Nothing checks the offsets against T, so a
  // change to the native layout must be repeated in the field lists of RegisterGeometry.
  Array<Member> members;
  for (const Field& field : fields) {
    const CStringView interned = registry.AquireStaticString(CString(CStringView(field.name)));
    members.Append(
        Member{Key32(interned), Variable{field.type, Variable::MakeWord(Variable::kMember, field.offset, false)}});
  }
  // Sized by the native class, so the default covers all of T; a default Rect is the point 0, 0
  // with the size 0, 0.
  const unsigned char zeros[sizeof(T)] = {};
  return registry.RegisterValueType(RunTimeTypeIndex<T>::value, nameSpace, name, VM::Detail::ViewOf(zeros),
                                    std::move(members));
}

// Takes the constant as its raw bytes, so T must be trivially copyable and type must have been
// registered with the layout of T.
template <class T>
void RegisterValueConstant(VM::TBindings& environment, const Type* type, Key32 nameSpace, const char* name,
                           const T& value, const char* description) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  VM::Detail::Describe(environment.RegisterConstValue(type, nameSpace, name, VM::Detail::ViewOf(bytes)), description);
}

// Point and Size come first because Rect and Margin use their types as members. The offset 8 of
// the second member follows from the two 4-byte floats of the first; another float in GLX::Point
// would move it.
void RegisterGeometry(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* float32 = registry.GetFloat32();
  const Type* point = VM::Detail::Describe(
      RegisterValue<GLX::Point>(registry, nameSpace, "Point", {{"x", float32, 0}, {"y", float32, 4}}),
      "A point: x across, y down, in pixels.");
  RegisterValueConstant(environment, point, nameSpace, "kOrigin", GLX::kOrigin, "The point 0, 0.");
  const Type* size = VM::Detail::Describe(
      RegisterValue<GLX::Size>(registry, nameSpace, "Size", {{"w", float32, 0}, {"h", float32, 4}}),
      "A size: w across, h down, in pixels.");
  RegisterValueConstant(environment, size, nameSpace, "kSmall", GLX::kSmall, "The size 0, 0.");
  RegisterValueConstant(environment, size, nameSpace, "kLarge", GLX::kLarge, "A size larger than any window.");
  VM::Detail::Describe(RegisterValue<GLX::Rect>(registry, nameSpace, "Rect", {{"point", point, 0}, {"size", size, 8}}),
                       "A rectangle: its top left point and its size.");
  VM::Detail::Describe(RegisterValue<GLX::Margin>(registry, nameSpace, "Margin", {{"near", size, 0}, {"far", size, 8}}),
                       "Space around a box: near (left and top) and far (right and bottom).");
}

// Runs before the namespace exists, so the key is ignored. The desktop is connected before the
// library is stored, and the environment receives it under the address of its class with a default
// key.
void StoreLibrary(VM::TBindings& environment, Key32&) {
  Library& library = Library::Aquire();
  library.ConnectDesktop();
  Reference<Vantor::Object> held(&library);
  static_cast<Bindings&>(environment).OnStoreObject(Address::Of<Library>(Key32()), held);
}

// Writes through the reference, which is how the key reaches the steps that follow.
void RegisterNamespace(VM::TBindings& environment, Key32& nameSpace) {
  nameSpace = environment.RegisterNamespace(CString(CStringView("GLX")));
}

// Registers the rows in table order. Several names may share a value, since each family counts
// from its own start: kFlowY and kAlignmentTop are both 1.
void RegisterConstants(VM::TBindings& environment, Key32& nameSpace) {
  const Bindings& registry = environment;
  for (const Constant& constant : kConstants) {
    const unsigned char value[] = {constant.value};
    VM::Detail::Describe(
        environment.RegisterConstValue(registry.GetUInt8(), nameSpace, constant.name, VM::Detail::ViewOf(value)),
        constant.description);
  }
}

// Needs the three value types registered by the step before. ReadMove looks for the Point box when
// it reads the from and to of a "Move".
void RegisterBoxes(VM::TBindings& environment, Key32&) {
  VM::InstantiateObjectOf<GLX::Margin>(environment);
  VM::InstantiateObjectOf<GLX::Size>(environment);
  VM::InstantiateObjectOf<GLX::Point>(environment);
}

// Float32 is a built-in type of the registry, so this step needs none of the "GLX" types.
void RegisterFloats(VM::TBindings& environment, Key32&) {
  const Bindings& registry = environment;
  const Type* const floats[] = {registry.GetFloat32()};
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<float>>(environment, "Array", VM::Detail::ViewOf(floats));
}

// Passes a creator, so a script can make a view port itself, while BindAnimation passes null for
// "Animation" and adds opCreate separately.
void RegisterViewPort(VM::TBindings& environment, Key32& nameSpace) {
  Bindings& registry = environment;
  VM::Detail::Describe(registry.RegisterObjectType(GLX::ViewPort::kObjectType, nameSpace, "ViewPort", false, false,
                                                   &VM::Detail::Ctr<GLX::ViewPort, true>::Create, {}, {}),
                       "An object that scrolls its content.");
}

/// A binder of nameSpace as a step.
template <auto F>
void Step(VM::TBindings& environment, Key32& nameSpace) {
  // The binder is a template argument, so each instance is a plain function that fits the table.
  // The call also bridges differences in signature: BindObject takes the key by value and returns
  // a type, which is dropped here.
  F(environment, nameSpace);
}

// Two binders share one step, geometry first.
void BindGeometryAndData(VM::TBindings& environment, Key32& nameSpace) {
  BindGeometry(environment, nameSpace);
  BindData(environment, nameSpace);
}

// Step cannot wrap BindAnimation: its default third argument is lost when it is called through a
// function pointer, so a direct call is needed.
void RegisterAnimation(VM::TBindings& environment, Key32& nameSpace) { BindAnimation(environment, nameSpace); }

void BindStyleSheetAndCreation(VM::TBindings& environment, Key32& nameSpace) {
  BindRetrieveStyleSheet(environment, nameSpace);
  BindCreation(environment, nameSpace);
}

// Bind follows the order of the rows and does not look at the numbers, so a moved row needs both
// changed. A new step belongs after those whose types it uses: "Object" at 8 needs the value types
// of 4 and "Style" of 7, and the animations at 13 need "Object".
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

// The view points into a constant with static storage, so it stays valid after the call; its
// length follows the table when rows are added.
ArrayViewOfType<const Detail::BindStep> Detail::GetBindSteps() noexcept {
  return {kSteps, static_cast<unsigned int>(std::size(kSteps))};
}

// The key starts out default and is passed by reference, so what step 2 writes is seen by steps 3
// to 14.
void Bind(VM::TBindings& environment) {
  Key32 nameSpace;
  for (const Detail::BindStep& step : Detail::GetBindSteps()) step.bind(environment, nameSpace);
}

}  // namespace Vantor::GLXVM

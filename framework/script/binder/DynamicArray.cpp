/*
 * Turns the script template "Array" into concrete types, one per element type, and does the window
 * arithmetic that arrays of every element kind share. BindDynamicArray registers the templates; a
 * later instantiation reaches InstantiateArrayGeneric::Call, which first gets the matching
 * allocation type, then picks a registrar from kKinds by the element's kind. That registrar makes
 * the array type and feeds the rows of FunctionTable through RegisterFunctions, then adds the
 * transfers and the iterator. The order matters, because the functions read the default bytes and
 * class of a type that must already be registered. The creation and join templates register no
 * function themselves: they only bring the right array type into being, and its rows do the rest.
 */
#include "framework/script/binder/DynamicArray.h"

#include <array>
#include <cstring>

namespace Vantor::VM::Detail {

// With a span count of 0, SpanEnd equals the view, so HasNoSlot and IsFull are both true. The
// modulus becomes 1, so At gives the null slot for any index, and a first push sees a full span
// and asks for 2 * 0 + 2 = 2 slots.
void ArrayWindow::ShowNothing(unsigned char* nullSlot) noexcept {
  mSpan = mView = nullSlot;
  mSpanCount = 0;
  SetSize(0);
}

// The size equals the span count, so a push right after this finds no room and must grow, even if
// the owner of the memory has more behind it.
void ArrayWindow::ShowAll(unsigned char* first, unsigned int count) noexcept {
  mSpan = mView = first;
  mSpanCount = count;
  SetSize(count);
}

// The offset counts from the span start, not from the current view, so calls do not add up. The
// size can only shrink here: with a span of 10 and a size of 6, offset 7 leaves 3 slots and a size
// of 3, and a later offset 0 moves the view back but keeps the size 3.
void ArrayWindow::MoveView(unsigned int offset, unsigned int slot) noexcept {
  mView = mSpan + std::size_t{std::min(offset, mSpanCount)} * slot;
  // The pointer difference is in bytes, so it is divided by the slot size to get slots. In the
  // empty form the offset clamps to 0 and nothing is left, which keeps the size 0.
  const auto left = static_cast<unsigned int>((SpanEnd(slot) - mView) / slot);
  SetSize(std::min(mSize, left));
}

unsigned char* ArrayWindow::Clamp(unsigned int start, unsigned int count, unsigned int slot,
                                  unsigned int& out) const noexcept {
  // Clamping start first keeps mSize - first from wrapping below zero, and comparing count with
  // that rest avoids the sum start + count, which could overflow. For size 5, start 3 and count 10
  // give slot 3 and 2 elements; start 9 gives the view end and 0. A count of -1 read as unsigned
  // takes everything from start on.
  const unsigned int first = std::min(start, mSize);
  out = std::min(count, mSize - first);
  return mView + std::size_t{first} * slot;
}

// The index must be below the size, or at + slot would lie past the view end. Rotating instead of
// overwriting keeps each object pointer in exactly one slot, so no reference count has to change:
// A B C with index 0 becomes B C A. The size is left alone here, so the caller has to shrink it.
void ArrayWindow::RotateOut(unsigned int index, unsigned int slot) noexcept {
  unsigned char* at = mView + std::size_t{index} * slot;
  std::rotate(at, at + slot, ViewEnd(slot));
}

namespace {

constexpr char kArray[] = "Array";
constexpr char kArrayIterator[] = "ArrayIterator";

/// What a cell of the function table names.
enum class Cell : unsigned char { kNone, kArray, kElement, kAllocation, kInt32, kUInt8, kObject, kVoid };
/// The function data a row registers with.
enum class Payload : unsigned char { kNone, kDefaults, kJoin };
/// How a row's native is called: F FastBinder, B Binder, V BinderVaradic,
/// R a raw native popping its own arguments (V and R are variadic).
enum class Adapter : unsigned char { F, B, V, R };

/// One function of an array type A over T, storage L.
struct Row {
  const char* name;
  BinderEntry binder;
  // Must agree with the template that made binder, Fast for F and Slow for B: RegisterFunctions
  // derives the calling convention from this letter alone, and the cast to BinderEntry hides a
  // mismatch from the compiler.
  Adapter adapter;
  /// Registered in A's namespace, with the method flag.
  bool method;
  Cell result;
  // Cells a row leaves out are zero-initialised and so become kNone, which works because kNone is
  // the first enumerator. It has to stay first.
  Cell parameters[3];
  Cell templateArgument;
  Payload data;
  Description description;
  /// Set for the natives of value kinds that may be called directly.
  DirectEntry direct = nullptr;
};

// The cast erases the signature so that natives of different shapes fit in one table column. The
// entry may only be called again as the binder type it came from.
template <auto F>
BinderEntry Fast() noexcept {
  return reinterpret_cast<BinderEntry>(&FastBinder<F>::Call);
}
template <auto F>
BinderEntry Slow() noexcept {
  return reinterpret_cast<BinderEntry>(&Binder<F>::Call);
}

using C = Cell;
using D = Payload;
using A = Adapter;

/// The 24 functions of an array type, in registration order; only "SetSize"
/// and "Push" differ between object and value kinds.
template <class Kind>
std::array<Row, 24> FunctionTable() {
  using X = GenericDynamicArrayX<Kind>;
  // The object versions take the Context, which Push and Resize need to track new storage, so they
  // go through Binder. The value versions need no context and use FastBinder.
  constexpr bool kObjects = X::kObjects;
  BinderEntry setSize, push;
  if constexpr (kObjects) {
    setSize = Slow<&X::SetSizeObject>();
    push = Slow<&X::PushObject>();
  } else {
    setSize = Fast<&X::SetSizeValue>();
    push = Fast<&X::PushValue>();
  }
  // Both "opCreateArray" rows share this entry. They differ only in the template argument, so a
  // creation works with the element type spelled out or left to the arguments.
  const BinderEntry varadic = reinterpret_cast<BinderEntry>(&BinderVaradic<&X::CreateVaradic>::Call);
  // Follows the same condition as the choice of setSize and push above; the two must change
  // together.
  const A sized = kObjects ? A::B : A::F;
  // clang-format off
  std::array<Row, 24> rows = {{
      {"opCreate",      Slow<&X::CreateFromAllocation>(),     A::B, false, C::kArray,  {C::kAllocation},                   C::kArray,  D::kDefaults,
       {"allocation", "An array over the elements of allocation, shared, not copied."}},
      {"opCreate",      Slow<&X::CreateFromArrayWithRange>(), A::B, false, C::kArray,  {C::kArray, C::kInt32, C::kInt32},  C::kArray,  D::kDefaults,
       {"array, start, count", "An array over count elements of array from start, shared, not copied."}},
      {"opCreate",      Slow<&X::CreateClone>(),              A::B, false, C::kArray,  {C::kArray},                        C::kArray,  D::kNone,
       {"array", "An array sharing the elements of array."}},
      {"opCreateArray", varadic,                                 A::V, false, C::kArray,  {C::kElement},                      C::kElement, D::kDefaults,
       {"elements", "A new array of the elements."}},
      {"opCreateArray", varadic,                                 A::V, false, C::kArray,  {C::kElement},                      C::kNone,   D::kDefaults,
       {"elements", "A new array of the elements."}},
      {"Copy",          Slow<&X::Copy>(),                     A::B, false, C::kArray,  {C::kArray},                        C::kNone,   D::kNone,
       {"array", "A new array of the elements of array: changing one leaves the other as it is."}},
      {"SetData",       Fast<&X::SetData>(),                     A::F, true,  C::kVoid,   {C::kArray, C::kAllocation},        C::kNone,   D::kNone,
       {"allocation", "Makes the array show the elements of allocation."}},
      {"GetData",       Fast<&X::GetData>(),                     A::F, true,  C::kObject, {C::kArray},                        C::kNone,   D::kNone,
       {"", "The allocation that holds the array's elements."}},
      {"SetOffset",     Fast<&X::SetOffset>(),                   A::F, true,  C::kVoid,   {C::kArray, C::kInt32},             C::kNone,   D::kNone,
       {"offset", "Drops the first offset elements from what the array shows."}},
      {"SetSize",       setSize,                                 sized, true, C::kVoid,   {C::kArray, C::kInt32},             C::kNone,   D::kNone,
       {"size", "Makes the array size elements long; new elements are the element type's null."}},
      {"GetCapacity",   Fast<&X::GetCapacity>(),                 A::F, true,  C::kInt32,  {C::kArray},                        C::kNone,   D::kNone,
       {"", "How many elements the array has room for before it grows."}},
      {"GetSize",       Fast<&X::GetSize>(),                     A::F, true,  C::kInt32,  {C::kArray},                        C::kNone,   D::kNone,
       {"", "How many elements the array holds."}},
      {"opGet",         Fast<&X::Get>(),                         A::F, true,  C::kElement, {C::kArray, C::kInt32},            C::kNone,   D::kNone,
       {"index", "array[index]: the element at index, wrapping around the size."}},
      {"opSet",         Fast<&X::Set>(),                         A::F, true,  C::kVoid,   {C::kArray, C::kInt32, C::kElement}, C::kNone,  D::kNone,
       {"index, element", "array[index] = element, wrapping around the size."}},
      {"Join",          reinterpret_cast<BinderEntry>(&X::Join), A::R, false, C::kArray,  {C::kArray},                        C::kNone,   D::kJoin,
       {"arrays", "A new array of the elements of the arrays, one after the other."}},
      {"opCast",        Slow<&X::opCastAllocationToArray>(),  A::B, false, C::kArray,  {C::kAllocation},                   C::kArray,  D::kNone,
       {"allocation", "An array over the elements of allocation."}},
      {"opCast",        Fast<&X::opCastBool>(),                  A::F, false, C::kUInt8,  {C::kArray},                        C::kUInt8,  D::kNone,
       {"array", "1 when array holds elements."}},
      {"opEqual",       Fast<&X::opEqual>(),                     A::F, false, C::kUInt8,  {C::kArray, C::kArray},             C::kNone,   D::kNone,
       {"a, b", "1 when a and b hold the same elements in the same order."}},
      {"Clear",         Fast<&X::Clear>(),                       A::F, true,  C::kVoid,   {C::kArray},                        C::kNone,   D::kNone,
       {"", "Makes the array empty; its room stays."}},
      {"Wipe",          Fast<&X::Wipe>(),                        A::F, true,  C::kVoid,   {C::kArray},                        C::kNone,   D::kNone,
       {"", "Makes every element the element type's null (zero for values); the size stays."}},
      {"Fill",          Fast<&X::Fill>(),                        A::F, true,  C::kVoid,   {C::kArray, C::kElement},           C::kNone,   D::kNone,
       {"element", "Stores element in every slot of the array."}},
      {"Remove",        Fast<&X::Remove>(),                      A::F, true,  C::kVoid,   {C::kArray, C::kInt32},             C::kNone,   D::kNone,
       {"index", "Removes the element at index, the later ones moving down; nothing for an index outside."}},
      {"Push",          push,                                    sized, true, C::kElement, {C::kArray, C::kElement},          C::kNone,   D::kNone,
       {"element", "Appends element and answers it."}},
      {"Pop",           Fast<&X::Pop>(),                         A::F, true,  C::kVoid,   {C::kArray},                        C::kNone,   D::kNone,
       {"", "Removes the last element."}},
  }};
  // clang-format on
  // Reading, writing and sizing a value array release nothing but the
  // array, which frees only its storage.
  if constexpr (!kObjects) {
    // The rows are found by name, so renaming one of these three in the table without changing it
    // here would silently leave its direct entry null.
    for (Row& row : rows) {
      if (std::strcmp(row.name, "opGet") == 0) row.direct = &DirectBinder<&X::Get>::Call;
      if (std::strcmp(row.name, "opSet") == 0) row.direct = &DirectBinder<&X::Set>::Call;
      if (std::strcmp(row.name, "GetSize") == 0) row.direct = &DirectBinder<&X::GetSize>::Call;
    }
  }
  return rows;
}

/// The types a table's cells name for one instantiation.
struct Cells {
  const Type* array;
  const Type* element;
  const Type* allocation;
  const Bindings& registry;

  const Type* Of(Cell cell) const noexcept {
    switch (cell) {
      case Cell::kNone: return nullptr;
      case Cell::kArray: return array;
      case Cell::kElement: return element;
      case Cell::kAllocation: return allocation;
      case Cell::kInt32: return registry.GetInt32();
      case Cell::kUInt8: return registry.GetUInt8();
      case Cell::kObject: return registry.GetObject();
      case Cell::kVoid: return registry.GetVoid();
    }
    // Reached only by a value that is no enumerator, as the switch handles each one.
    return nullptr;
  }
};

void RegisterFunctions(Bindings& registry, const Cells& cells, ArrayViewOfType<const Row> rows) {
  // Read back from the registered type, so the creation functions get the same bytes as the type's
  // own creation function. The type must have been registered with its defaults before this call.
  const Array<unsigned char>& defaults = cells.array->defaultValue;
  // The function data of "Join" is two raw pointers, the array type and then the element type.
  // joinData views this local array, so it is valid only until this function returns.
  const Type* join[2] = {cells.array, cells.element};
  const ArrayViewOfType<const unsigned char> joinData(reinterpret_cast<const unsigned char*>(join), sizeof(join));
  for (const Row& row : rows) {
    Argument parameters[3];
    unsigned int count = 0;
    // Packs the used cells to the front and counts them: the "opSet" row gives 3 parameters,
    // "opEqual" 2 and "Pop" 1, the array itself being the first.
    for (Cell cell : row.parameters)
      if (cell != Cell::kNone) parameters[count++] = Argument(cells.Of(cell));
    const Argument templateArgument(cells.Of(row.templateArgument));
    // A row without a template argument still builds an Argument from null above, but the length 0
    // keeps it out of the registration.
    const unsigned int templates = row.templateArgument == Cell::kNone ? 0 : 1;
    ArrayViewOfType<const unsigned char> data;
    if (row.data == Payload::kDefaults) data = defaults.GetView();
    if (row.data == Payload::kJoin) data = joinData;
    const bool varadic = row.adapter == Adapter::V || row.adapter == Adapter::R;
    // Methods go into the array type's namespace. The rest, such as "opCreate" and "Join", go into
    // the global one, where the functions of every array type meet and are told apart by their
    // types.
    const ExternalFunction& function = registry.RegisterFunction(
        row.adapter == Adapter::F, row.binder, row.method ? cells.array->nameSpace : kGlobalNamespace, row.name,
        varadic ? ExternalFunction::Varadic : ExternalFunction::Standard, Argument(cells.Of(row.result)),
        {parameters, count}, {&templateArgument, templates}, data);
    // The registry hands back a const reference, so the method flag and the direct entry are set
    // on the registered function afterwards. The direct entry is assigned for every row, which
    // makes it null where the table has none.
    if (row.method) const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
    const_cast<ExternalFunction&>(function).direct = row.direct;
    Describe(function, row.description);
  }
}

/// A's default bytes: T's record (object kinds) or its size class and value
/// size, then L's class record.
Array<unsigned char> DefaultBytes(const Type& element, const Type& allocation, bool objects) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  // The layout has no tag, so the reader must know the kind to tell the two forms apart.
  // ArrayOfKind's constructor does, as its kind is fixed at compile time.
  if (objects) {
    const Type* pointer = &element;
    // Writes the address of the type, not its contents, so the bytes mean something only inside
    // this process and while the type lives.
    encoder.Write(&pointer, sizeof(pointer));
  } else {
    const unsigned char traits[2] = {element.size, element.dataSize};
    encoder.Write(traits, 2);
  }
  const ObjectClass* record = allocation.objectClass;
  encoder.Write(&record, sizeof(record));
  return bytes;
}

/// The iterator type "ArrayIterator@T" of A, its "opBegin" and "opNext".
template <class Kind>
void RegisterIterator(TBindings& environment, const Type& array, const Type& element) {
  using Iterator = std::conditional_t<Allocation<Kind>::kObjects, ObjectArrayIterator, IntegralArrayIterator>;
  Bindings& registry = environment;
  const Type* const arguments[] = {&element};
  // The composed name is handed to the registry first, and the string it returns is the one that
  // both the class record and the type are registered with.
  const CStringView name =
      registry.AquireStaticString(MakeTemplateName(environment, CStringView(kArrayIterator), ViewOf(arguments)));
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, array.nameSpace, name);
  const Type* iterator =
      registry.RegisterObjectType(record, array.nameSpace, name, (element.flags & Type::kNonCircular) != 0, false,
                                  &CreateFinalised<Iterator>::Create, {}, {});
  const Argument begin[] = {Argument(&array)};
  const Argument step[] = {Argument(iterator), Argument(&element, 1)};
  // The object walk gets the element type as function data and is made through Binder with a
  // context. The value walk needs neither and is made from the array alone.
  if constexpr (Allocation<Kind>::kObjects) {
    const Type* pointer = &element;
    const ArrayViewOfType<const unsigned char> data(reinterpret_cast<const unsigned char*>(&pointer), sizeof(pointer));
    registry.RegisterFunction(false, Slow<&CreateObjectArrayIterator<Kind>>(), kGlobalNamespace, "opBegin",
                              ExternalFunction::Standard, Argument(iterator), ViewOf(begin), {}, data);
    // The loop may count elements plainly unless other contexts share them.
    const std::uint64_t singleThread = element.CountsPlainly() ? 1 : 0;
    registry.RegisterIntrinsic(Opcode::intrinsicObjectArrayNext, singleThread, 0, "opNext",
                               Argument(registry.GetUInt8()), ViewOf(step), {});
  } else {
    registry.RegisterFunction(true, Fast<&CreateIntegralArrayIterator<Kind>>(), kGlobalNamespace, "opBegin",
                              ExternalFunction::Standard, Argument(iterator), ViewOf(begin), {}, {});
    // The step is the size of one slot, the same value as kSlot for value kinds, so the intrinsic
    // moves through the storage as Get and Set do.
    registry.RegisterIntrinsic(Opcode::intrinsicIntegralArrayNext, sizeof(Kind), 0, "opNext",
                               Argument(registry.GetUInt8()), ViewOf(step), {});
  }
}

/// Serialiser and copy for another context, chosen from T's record.
template <class Kind>
void InstallTransfers(Type& array, const Type& element) {
  if constexpr (Allocation<Kind>::kObjects) {
    // An element type without an encoder leaves the array without one too, since an array is
    // encoded element by element.
    if (element.encode) {
      array.encode = &ArraySerializer<Kind, true>::Encode;
      array.decode = &ArraySerializer<Kind, true>::Decode;
    }
    // The order of the tests matters. Thread-safe elements may be shared, so the array copy can
    // share its storage; otherwise an element type with a copy function of its own has each
    // element copied by it. If neither holds, the array type keeps the copy function it was
    // registered with.
    if (element.flags & Type::kThreadsafe)
      array.threadSafeCopy = &GenericDynamicArrayX<Kind>::ThreadSafeCopy;
    else if (element.threadSafeCopy != &NonThreadSafeCopy)
      array.threadSafeCopy = &ContextCopier<Kind, true>::NonThreadSafeCopy;
  } else {
    // Value slots are plain bytes with no type-specific encoder or copy, so these are installed
    // without asking the element type.
    array.encode = &ArraySerializer<Kind, false>::Encode;
    array.decode = &ArraySerializer<Kind, false>::Decode;
    array.threadSafeCopy = &GenericDynamicArrayX<Kind>::ThreadSafeCopy;
  }
}

/// Registers the array type of one kind over T with storage L.
template <class Kind>
void RegisterArray(TBindings& environment, Key32 nameSpace, CStringView name, const Type& element,
                   const Type& allocation) {
  Bindings& registry = environment;
  // Kept in a local until the end of the function, because the registration below takes only a
  // view of it.
  const Array<unsigned char> defaults = DefaultBytes(element, allocation, Allocation<Kind>::kObjects);
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, nameSpace, name);
  // The non-circular property is passed on from the element type. The const_cast is needed because
  // the nullable flag and the transfer functions are set on the type after it is registered.
  Type& array = const_cast<Type&>(*registry.RegisterObjectType(
      record, nameSpace, name, (element.flags & Type::kNonCircular) != 0, false, &ArrayOfKind<Kind>::Create,
      defaults.GetView(), {}));
  const std::array<Row, 24> rows = FunctionTable<Kind>();
  RegisterFunctions(registry, Cells{&array, &element, &allocation, registry}, {rows.data(), 24});
  // Clears just the nullable bit. The cast is needed because ~ promotes its operand to int.
  array.flags &= static_cast<unsigned char>(~Type::kNullable);
  InstallTransfers<Kind>(array, element);
  RegisterIterator<Kind>(environment, array, element);
}

using Registrar = void (*)(TBindings&, Key32, CStringView, const Type&, const Type&);

/// The nine kinds: the two object kinds, then the value kinds in the order
/// of kValueSlotSizes.
template <std::size_t... I>
constexpr std::array<Registrar, 2 + sizeof...(I)> MakeKindTable(std::index_sequence<I...>) noexcept {
  // The positions are a contract with KindOfElement: 0 for non-circular objects, 1 for other
  // objects, then 2 plus the index in kValueSlotSizes. Reordering one side alone would build
  // arrays with the wrong slot layout.
  return {&RegisterArray<NonCircularObject>, &RegisterArray<Object>,
          &RegisterArray<IntegralOfSize<kValueSlotSizes[I]>>...};
}
constexpr std::array<Registrar, 2 + kValueKindCount> kKinds =
    MakeKindTable(std::make_index_sequence<kValueKindCount>{});

/// The place of T's kind in kKinds, or -1 for none.
int KindOfElement(const Type& element) noexcept {
  // Objects are tested first, so that an object type is not matched by its size as a value kind.
  if (element.IsObjectType()) return (element.flags & Type::kNonCircular) ? 0 : 1;
  const int value = FindValueKind(element.size);
  // A value size found at index 2 of kValueSlotSizes gives entry 4; a size not in the list gives
  // -1, and then no array type is made.
  return value < 0 ? -1 : 2 + value;
}

// Goes through the registered template rather than calling a registrar, so the type gets its name
// and its place among the instantiated types from the environment. This leads back to
// InstantiateArrayGeneric::Call.
const Type* InstantiateArrayOf(TBindings& environment, const Type* element) {
  const Type* const arguments[] = {element};
  return environment.InstantiateTemplateType({kGlobalNamespace, Key32(kArray)}, ViewOf(arguments));
}

}  // namespace

void InstantiateArrayGeneric::Call(TBindings& environment, Key32 nameSpace, CStringView name,
                                   TBindings::TypeList arguments) {
  if (arguments.Empty() || !arguments[0]) return;
  const Type& element = *arguments[0];
  const Type* const one[] = {&element};
  // Needed before the array type: its class record goes into the array's default bytes, and it is
  // a parameter type of "SetData", "opCreate" and "opCast". Without it nothing is registered.
  const Type* allocation = environment.InstantiateTemplateType({kGlobalNamespace, Key32("Allocation")}, ViewOf(one));
  if (!allocation) return;
  const int kind = KindOfElement(element);
  if (kind < 0) return;
  kKinds[static_cast<unsigned int>(kind)](environment, nameSpace, name, element, *allocation);
}

void InstantiateCreateArray::Call(TBindings& environment, Key32, CStringView, TBindings::ArgumentList templateArguments,
                                  TBindings::ArgumentList argumentTypes) {
  if (templateArguments.Empty() && argumentTypes.Empty()) return;
  // An explicit template argument wins; otherwise the first argument decides for all, so [a, b, c]
  // makes an array of the type of a. An empty list with no template argument names no type and was
  // turned away above.
  const Type* element = templateArguments.Empty() ? argumentTypes[0].type : templateArguments[0].type;
  if (!element) return;
  // The returned type is not needed. The wanted effect is that registering the array type also
  // registers its concrete "opCreateArray" functions.
  InstantiateArrayOf(environment, element);
}

void InstantiateJoin::Call(TBindings& environment, Key32, CStringView, TBindings::ArgumentList templateArguments,
                           TBindings::ArgumentList argumentTypes) {
  if (templateArguments.Empty() && argumentTypes.Empty()) return;
  // Unlike in the creation above, this is the array type itself and not its element type, also
  // when it comes from the template argument.
  const Type* joined = templateArguments.Empty() ? argumentTypes[0].type : templateArguments[0].type;
  // Only instances of the global "Array" template pass, so a "Join" on another type registers
  // nothing here.
  if (!joined || joined->templateKey != MakeSymbolKey(kGlobalNamespace, Key32(kArray))) return;
  // The array type alone does not name its element type; the record of its instantiation does, as
  // its first argument.
  const TBindings::InstantiatedTemplateType* instance = environment.GetInstantiatedTemplateType(joined);
  if (!instance || instance->arguments.Empty()) return;
  InstantiateArrayOf(environment, instance->arguments[0]);
}

void BindDynamicArray(TBindings& environment) {
  Bindings& registry = environment;
  // Stores the text under the key that InstantiateArrayOf and InstantiateJoin build from the same
  // constant, so all of them refer to one template.
  const CStringView name = registry.SetStaticString(Key32(kArray), CStringView(kArray));
  Describe(environment.RegisterTemplateType(kGlobalNamespace, name, 1, &InstantiateArrayGeneric::Call),
           "A list of elements of TYPE that grows: array[i], Push, GetSize, foreach.");
  // A null type leaves the parameter open, so the templates match whatever type is passed and the
  // instantiators sort out what they can use.
  const Argument any[] = {Argument(nullptr)};
  const Description created{"elements", "A new array of the elements: [a, b, c]."};
  // Registered once with one template argument and once with none. Both share an instantiator,
  // which looks at the template arguments first and falls back on the argument types.
  Describe(environment.RegisterTemplateFunction(kGlobalNamespace, "opCreateArray", 1, ViewOf(any),
                                                &InstantiateCreateArray::Call, ExternalFunction::Varadic),
           created);
  Describe(environment.RegisterTemplateFunction(kGlobalNamespace, "opCreateArray", 0, ViewOf(any),
                                                &InstantiateCreateArray::Call, ExternalFunction::Varadic),
           created);
  Describe(environment.RegisterTemplateFunction(kGlobalNamespace, "Join", 1, ViewOf(any), &InstantiateJoin::Call,
                                                ExternalFunction::Varadic),
           {"arrays", "A new array of the elements of the arrays of TYPE, one after the other."});
}

}  // namespace Vantor::VM::Detail

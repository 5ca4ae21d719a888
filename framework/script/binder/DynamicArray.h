#pragma once

#include "framework/script/RequestLimit.h"
#include "framework/script/binder/Allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vantor::VM::Detail {

/// Where a script array looks into its storage, in slots of one byte size:
/// the span (the slots it may use) and the view inside it (the visible
/// elements), with the index modulus every Get and Set reduces by. The
/// arithmetic every element kind shares; the kinds only say how a slot is
/// copied.
///
///   span start ... view ... view + size ... span end      (slots)
///   index modulus = max(size, 1) after every change of the size
class ArrayWindow {
 public:
  unsigned int GetSize() const noexcept { return mSize; }
  /// The slots from the view to the span end.
  unsigned int GetCapacity(unsigned int slot) const noexcept {
    return mSpanCount - static_cast<unsigned int>((mView - mSpan) / slot);
  }
  /// Whether no slot of the span can be addressed: the empty form, or a
  /// view standing at the end of its span, which then acts as the empty form.
  bool HasNoSlot(unsigned int slot) const noexcept { return mView == SpanEnd(slot); }
  /// The slot of index, reduced modulo the index modulus.
  unsigned char* At(unsigned int index, unsigned int slot) const noexcept {
    // The division only for an index out of range, as most are not.
    return mView + std::size_t{index < mModulus ? index : index % mModulus} * slot;
  }
  unsigned char* GetView() const noexcept { return mView; }
  unsigned char* ViewEnd(unsigned int slot) const noexcept { return mView + std::size_t{mSize} * slot; }
  unsigned char* SpanEnd(unsigned int slot) const noexcept { return mSpan + std::size_t{mSpanCount} * slot; }
  /// A push has no room left after the view's end.
  bool IsFull(unsigned int slot) const noexcept { return ViewEnd(slot) == SpanEnd(slot); }

  /// What a push into a full span grows to; wide, so that no growth wraps.
  std::uint64_t PushCapacity() const noexcept { return 2 * std::uint64_t{mSize} + 2; }
  /// What a resize beyond the size grows to.
  std::uint64_t ResizeCapacity(unsigned int size) const noexcept {
    return std::max<std::uint64_t>(2 * std::uint64_t{mSize}, size);
  }

 protected:
  /// The empty form: span and view on the one null slot, nothing visible.
  void ShowNothing(unsigned char* nullSlot) noexcept;
  /// Span and view cover exactly count slots from first.
  void ShowAll(unsigned char* first, unsigned int count) noexcept;
  void SetSize(unsigned int size) noexcept {
    mSize = size;
    mModulus = size ? size : 1;
  }
  /// The view from the span start plus offset (clamped to the span), its
  /// size clamped to what is left of the span.
  void MoveView(unsigned int offset, unsigned int slot) noexcept;
  /// The view back at the span start, nothing visible.
  void Clear() noexcept {
    mView = mSpan;
    SetSize(0);
  }
  void Pop() noexcept {
    if (mSize) SetSize(mSize - 1);
  }
  /// The visible range [start, start + count) clamped to the view: its
  /// first slot, and the count through out.
  unsigned char* Clamp(unsigned int start, unsigned int count, unsigned int slot, unsigned int& out) const noexcept;
  /// Removes element index (below the size) by rotating it to the slot just
  /// past the new end: the bytes of the elements after it move down.
  void RotateOut(unsigned int index, unsigned int slot) noexcept;

  unsigned char* mSpan = nullptr;
  unsigned int mSpanCount = 0;
  unsigned char* mView = nullptr;
  unsigned int mSize = 0;
  unsigned int mModulus = 1;
};

template <class T>
struct GenericDynamicArrayX;

/// The class record of a native array class: a record a script array type
/// can be tied to (InstantiateTemplateContainer), and how to make an array
/// of that class, so every array of the type is an object of it.
struct NativeArrayClass : ObjectClass {
  /// A new empty array for the context and type, not yet counted.
  using Maker = Object* (*)(Context& context, const Type& arrayType);

  constexpr NativeArrayClass(const ObjectClass* parent, const unsigned int* typeIndex, const char* name, Key32 key,
                             Maker maker) noexcept
      : ObjectClass(parent, typeIndex, name, key), make(maker) {}

  Maker make;
};

/// The parent of every native array class record: what tells them from the
/// records of generic array types.
inline constexpr ObjectClass kNativeArrayClasses{&Object::kObjectType, &RunTimeTypeIndex<NativeArrayClass>::value,
                                                 "VM::DynamicArray", Key32("VM::DynamicArray")};

template <class C>
Object* MakeNativeArray(Context& context, const Type& arrayType) {
  return new (Heap{}) C(context, arrayType);
}

/// The script array of one element kind (NonCircularObject, Object or
/// IntegralOfSize<N>): a growable view on a shared Allocation of the kind.
/// Object kinds hold their element type and their null slot (the element
/// type's null object in the creating context, which the empty form views);
/// value kinds view the kind's static zero element when empty and never
/// write it. Only growth moves an array to new storage; every other change
/// leaves the storage and the elements past the size as they are. Counted
/// plainly: one context's thread only; storage and elements count
/// atomically, as they may be shared between contexts. Every array is an
/// object of a class derived from this one: GenericDynamicArray<T>, or the
/// native class its type is tied to.
template <class Kind>
class ArrayOfKind : public Object, public ArrayWindow {
 public:
  using Storage = Allocation<Kind>;
  using Traits = typename Storage::Traits;
  static constexpr bool kObjects = Storage::kObjects;
  static constexpr unsigned int kSlot = kObjects ? sizeof(Object*) : sizeof(Kind);
  /// What Get returns and Set, Fill and Push take.
  using Element = std::conditional_t<kObjects, Object&, Kind>;
  static constexpr bool kPlainCounting = true;

  const ObjectClass& GetClass() const noexcept override { return *mClass; }

  /// The empty form for the array type: element type (or the two trait
  /// bytes) and allocation class record from its default bytes, the null
  /// slot from the context.
  ArrayOfKind(Context& context, const Type& arrayType);
  /// Shares the source's storage, span, view, size, modulus and null
  /// element, with new counts; a copy of the empty form views its own null slot.
  ArrayOfKind(const ArrayOfKind& source);
  ArrayOfKind& operator=(const ArrayOfKind&) = delete;
  ~ArrayOfKind() override = default;

  /// The array type's creation function: a new empty array of the native
  /// class the type is tied to (else GenericDynamicArray of the kind),
  /// stamped with the type's class record and the context's id.
  static Reference<Object> Create(Context& context, const Type& arrayType) {
    return Reference<Object>(&Make(context, arrayType));
  }
  /// The same, not yet counted.
  static ArrayOfKind& Make(Context& context, const Type& arrayType);

  unsigned int GetSize() const noexcept { return mSize; }
  /// The element at index modulo the size; the null element (or zero bytes)
  /// when no slot can be addressed.
  Element Get(unsigned int index) const noexcept;
  /// Stores at index modulo the size. Without an addressable slot an object
  /// kind replaces its null slot; a value kind does nothing, as its empty
  /// form views the zero element every empty array of the kind shares.
  void Set(unsigned int index, Element element) noexcept;
  /// Appends, growing to 2 × size + 2 slots when the span is full. The
  /// context tracks storage of the Object kind; value kinds need none.
  void Push(Context* context, Element element);
  /// The size n; beyond the size always new storage of max(2 × size, n)
  /// slots, the new elements null.
  void Resize(Context* context, unsigned int size);

  /// Value kinds: count more visible slots after the view's end, the first
  /// of them returned for the caller to fill. A span without that room
  /// moves to new storage of max(2 × span count, size + count) slots.
  // Defined here: clang 14 finds no kObjects in an out-of-line requires-clause.
  unsigned char* Extend(unsigned int count)
    requires(!kObjects)
  {
    if (GetCapacity(kSlot) - mSize < count)
      GrowTo(nullptr, std::max<std::uint64_t>(2 * std::uint64_t{mSpanCount}, std::uint64_t{mSize} + count));
    unsigned char* first = ViewEnd(kSlot);
    SetSize(mSize + count);
    return first;
  }
  /// Value kinds: the first count visible slots (at most the size) leave
  /// the view; the storage stays.
  void DropFront(unsigned int count) noexcept
    requires(!kObjects)
  {
    mView += std::size_t{count} * kSlot;
    SetSize(mSize - count);
  }

  /// The storage; the framework null object while it never had one.
  Object& GetData() const noexcept { return *mStorage; }
  /// Adopts the allocation whole; the framework null object gives the empty form.
  void Adopt(Object& storage) noexcept;
  /// Shares the source's storage and window and takes its null element.
  void ShareWith(const ArrayOfKind& source) noexcept;
  const Traits& GetTraits() const noexcept { return mTraits; }

 protected:
  friend struct GenericDynamicArrayX<Kind>;

  /// Stores into an object slot: the new element counted before the old is released.
  static void Store(unsigned char* slot, Object& element) noexcept {
    Object* old;
    std::memcpy(&old, slot, sizeof(old));
    element.Retain();
    Object* pointer = &element;
    std::memcpy(slot, &pointer, sizeof(pointer));
    old->Release();
  }
  static Object& Load(const unsigned char* slot) noexcept {
    Object* element;
    std::memcpy(&element, slot, sizeof(element));
    return *element;
  }
  unsigned char* NullSlot() noexcept {
    if constexpr (kObjects)
      return reinterpret_cast<unsigned char*>(&mTraits.nullElement);
    else
      return const_cast<unsigned char*>(Traits::null.bytes);
  }
  Element NullElement() const noexcept {
    if constexpr (kObjects)
      return *mTraits.nullElement;
    else
      return Traits::null;
  }
  /// Private new storage of capacity slots (null or zero), the visible
  /// elements copied to its start, the view at its first slot. A capacity
  /// past the request limit raises a run-time error and changes nothing.
  void GrowTo(Context* context, std::uint64_t capacity);
  /// New storage of count slots of the null element, for this array.
  Storage& NewStorage(Context* context, unsigned int count) const;
  /// Shows count elements from first of storage (none: the empty form).
  void ShowShared(const Reference<Object>& storage, unsigned char* first, unsigned int count) noexcept;
  /// Stamps the type's class record and the context's id.
  void Stamp(const ObjectClass& objectClass, unsigned short owner) noexcept {
    mClass = &objectClass;
    SetOwner(owner);
  }

  const ObjectClass* mClass = &Object::kObjectType;
  Traits mTraits;
  /// Given to every storage the array creates; not counted.
  const ObjectClass* mAllocationClass;
  Reference<Object> mStorage;
};

/// The script array of elements of T: a kind (the class of generic array
/// types' arrays) or a native element class, which takes its kind's layout.
template <class T>
class GenericDynamicArray : public ArrayOfKind<typename KindOf<T>::Type> {
 public:
  using Kind = typename KindOf<T>::Type;
  using ObjectClassOwner = GenericDynamicArray;
  static constexpr NativeArrayClass kObjectType{&kNativeArrayClasses, &RunTimeTypeIndex<GenericDynamicArray>::value,
                                                "VM::Detail::GenericDynamicArray",
                                                Key32("VM::Detail::GenericDynamicArray"),
                                                &MakeNativeArray<GenericDynamicArray>};
  using ArrayOfKind<Kind>::ArrayOfKind;
  ~GenericDynamicArray() override = default;
};

}  // namespace Vantor::VM::Detail

namespace Vantor::VM {

/// The script array as native code names it: received and returned by
/// reference, its script type "Array@" of T's script type tied to this
/// class by InstantiateTemplateContainer, so every array of that type is one.
template <class T>
class DynamicArray : public Detail::GenericDynamicArray<T> {
 public:
  using ObjectClassOwner = DynamicArray;
  static constexpr Detail::NativeArrayClass kObjectType{&Detail::kNativeArrayClasses,
                                                        &RunTimeTypeIndex<DynamicArray>::value, "VM::DynamicArray",
                                                        Key32("VM::DynamicArray"),
                                                        &Detail::MakeNativeArray<DynamicArray>};
  using Detail::GenericDynamicArray<T>::GenericDynamicArray;
  ~DynamicArray() override = default;

  /// A new array of size null elements of the type tied to this class (a
  /// native's result type), not yet counted.
  static DynamicArray& CreateWithSize(Context& context, const Detail::Type& arrayType, unsigned int size) {
    VANTOR_ASSERT(arrayType.objectClass == &kObjectType);
    using Kind = typename Detail::GenericDynamicArray<T>::Kind;
    return static_cast<DynamicArray&>(Detail::GenericDynamicArrayX<Kind>::CreateWithSize(context, arrayType, size));
  }
  /// Value elements: shows count elements at first, memory that owner keeps
  /// alive, as the array's storage (none: the empty form). Writes inside
  /// them reach that memory; growing moves to new storage and leaves it.
  void AdoptView(Object& owner, T* first, unsigned int count) noexcept
    requires(!Detail::GenericDynamicArray<T>::kObjects)
  {
    this->ShowShared(Reference<Object>(&owner), reinterpret_cast<unsigned char*>(first), count);
  }
  /// The element at index modulo the size, as its native class.
  T& GetElement(unsigned int index) const noexcept
    requires std::is_base_of_v<Object, T>
  {
    return static_cast<T&>(this->Get(index));
  }
};

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

/// The natives of the script array types of one element kind T (Binder,
/// FastBinder, BinderVaradic or raw), their copies for another context and
/// the creation helpers native code uses. Indices, offsets, sizes and
/// counts arrive as Int32 and are read unsigned.
template <class T>
struct GenericDynamicArrayX {
  using Array = ArrayOfKind<T>;
  using Kind = T;
  using Storage = typename Array::Storage;
  using Element = typename Array::Element;
  static constexpr bool kObjects = Array::kObjects;
  static constexpr unsigned int kSlot = Array::kSlot;
  /// What a variadic creation receives per argument.
  using VariadicElement = std::conditional_t<kObjects, Object*, Kind>;

  /// Private storage of exactly size null (or zero) elements; none for 0.
  static Array& CreateWithSize(Context& context, const Type& arrayType, unsigned int size);

  static Array& CreateFromAllocation(const ExternalFunction& function, Context& context, Storage& storage);
  static Array& CreateFromArrayWithRange(const ExternalFunction& function, Context& context, Array& source, int start,
                                         int count);
  static Array& CreateClone(const ExternalFunction& function, Context& context, Array& source);
  static Array& CreateVaradic(const ExternalFunction& function, Context& context,
                              ArrayViewOfType<const VariadicElement> elements);
  static Array& Copy(const ExternalFunction& function, Context& context, Array& source);
  static void SetData(Array& array, Storage& storage) noexcept { array.Adopt(storage); }
  static Object& GetData(Array& array) noexcept { return array.GetData(); }
  static void SetOffset(Array& array, int offset) noexcept {
    array.MoveView(static_cast<unsigned int>(offset), kSlot);
  }
  /// A negative size is out of range, as is growth past the request limit.
  static void SetSizeObject(const ExternalFunction&, Context& context, Array& array, int size) {
    array.Resize(&context, CheckCount(size));
  }
  static void SetSizeValue(Array& array, int size) { array.Resize(nullptr, CheckCount(size)); }
  static int GetCapacity(Array& array) noexcept { return static_cast<int>(array.GetCapacity(kSlot)); }
  static int GetSize(Array& array) noexcept { return static_cast<int>(array.GetSize()); }
  static Element Get(Array& array, int index) noexcept { return array.Get(static_cast<unsigned int>(index)); }
  static void Set(Array& array, int index, Element element) noexcept {
    array.Set(static_cast<unsigned int>(index), element);
  }
  /// Pops the count k and k arrays (the first deepest); pushes one new
  /// array of their visible elements in order. More elements than the
  /// request limit allows raise a run-time error, the arrays released.
  static void Join(const ExternalFunction& function, Context& context);
  static Array& opCastAllocationToArray(const ExternalFunction& function, Context& context, Storage& storage) {
    return CreateFromAllocation(function, context, storage);
  }
  static unsigned char opCastBool(Array& array) noexcept { return array.GetSize() != 0; }
  /// Equal sizes and, element by element, the same objects (or bytes).
  static unsigned char opEqual(Array& a, Array& b) noexcept;
  static void Clear(Array& array) noexcept { array.Clear(); }
  /// Every visible slot gets the null element (or zero bytes).
  static void Wipe(Array& array) noexcept;
  static void Fill(Array& array, Element element) noexcept;
  /// Out-of-range indices (taken unsigned) do nothing.
  static void Remove(Array& array, int index) noexcept;
  static Object& PushObject(const ExternalFunction&, Context& context, Array& array, Object& element) {
    array.Push(&context, element);
    return element;
  }
  static Kind PushValue(Array& array, Kind element) {
    array.Push(nullptr, element);
    return element;
  }
  static void Pop(Array& array) noexcept { array.Pop(); }

  /// The copy for another context sharing the source's storage and elements;
  /// for a context of another thread (a ThreadCrossing lives) a copy with
  /// storage of its own, each object element copied by CopyForContext.
  static Object* ThreadSafeCopy(Context& target, Object& source, const Type& arrayType);
};

/// The copy for another context of an object array whose element type has
/// a copy of its own: each element copied by it; none when any element
/// cannot cross, so the caller reports the copy failed.
template <class Kind, bool kObjects>
struct ContextCopier;

template <class Kind>
struct ContextCopier<Kind, true> {
  static Object* NonThreadSafeCopy(Context& target, Object& source, const Type& arrayType);
};

/// The byte form of a script array, little-endian, without tag:
///
///   offset  size             field
///   0       2                count c (more than 65535 elements fail the encoder)
///   2       ...              object kinds: each element's own encoding
///                            value kinds: c × value size bytes, each slot's
///                            first value-size bytes
///
/// Decode always makes a new array: empty when fewer than 3 bytes remain
/// (nothing read) or when the count announces more than the bytes left can
/// hold (the count read; an object element takes at least one byte). An
/// object element that reads nothing while three or more bytes are left
/// fails the decoder and ends the array.
template <class Kind, bool kObjects>
struct ArraySerializer {
  static void Encode(const Type& arrayType, const Object& object, Data::Encoder& encoder);
  static Reference<Object> Decode(Context& context, const Type& arrayType, Object& current, Data::Decoder& decoder);
};

/// Makes the array type of one element type: its record, its 24 functions,
/// its serialiser and copy, its iterator with "opBegin" and "opNext".
/// Nothing for an element type of no kind.
struct InstantiateArrayGeneric {
  static void Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments);
};

/// Instantiates "Array" for the element type of an "opCreateArray" call.
struct InstantiateCreateArray {
  static void Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::ArgumentList templateArguments,
                   TBindings::ArgumentList argumentTypes);
};

/// Instantiates "Array" for the element type of the array a "Join" call names.
struct InstantiateJoin {
  static void Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::ArgumentList templateArguments,
                   TBindings::ArgumentList argumentTypes);
};

/// Registers the template "Array" and the template functions "opCreateArray"
/// (with and without the element type) and "Join".
void BindDynamicArray(TBindings& environment);

/// The iterator type's creation function: an empty walk, an object of the
/// type's class record.
template <class Iterator>
struct CreateFinalised {
  static Reference<Object> Create(Context& context, const Type& type);
};

/// "opBegin" of an object array: a walk over its view as it is now.
template <class T>
ObjectArrayIterator& CreateObjectArrayIterator(const ExternalFunction& function, Context& context,
                                               ArrayOfKind<T>& array);
/// "opBegin" of a value array.
template <class Kind>
IntegralArrayIterator& CreateIntegralArrayIterator(ArrayOfKind<Kind>& array);

}  // namespace Vantor::VM::Detail

#include "framework/script/binder/DynamicArrayImpl.h"

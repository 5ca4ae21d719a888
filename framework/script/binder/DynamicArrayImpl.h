/*
 * Implements script arrays as windows onto storage objects held by reference, with their natives,
 * serialization, cross-context copies and iterators. An array keeps a view pointer, a size and a
 * span of usable slots; several arrays can look at one storage, so a write through one shows in
 * the others. Sharing lasts until an array needs more room: GrowTo then copies its elements into
 * fresh storage. An array without slots points at its own null slot, so code that copies a window
 * must repoint it. Make creates and stamps the object first; sizing, adopting or sharing storage
 * follows.
 */
#pragma once

// The template bodies of DynamicArray.h; include that header instead.

#include "framework/script/ThreadCrossing.h"
#include "framework/script/binder/DynamicArray.h"

namespace Vantor::VM::Detail {

/// The element type and allocation class record an array type's default
/// bytes hold: the element type's address (object kinds) or its two trait
/// bytes first, the record's address in the last 8 bytes.
inline const ObjectClass* AllocationClassOf(const Type& arrayType) noexcept {
  const ObjectClass* record;
  const Array<unsigned char>& bytes = arrayType.defaultValue;
  // Copied by bytes because the address need not be aligned: after two trait bytes, a 10-byte
  // default holds it from offset 2. The default must have at least these 8 bytes, as its length is
  // not checked here.
  std::memcpy(&record, bytes.GetData() + bytes.GetSize() - sizeof(record), sizeof(record));
  return record;
}

// A static null member marks the plain kinds, whose traits are the first two default bytes. Object
// kinds read the element type's address and ask the context for that type's null object, which
// must exist because it is dereferenced.
template <class Traits>
Traits ArrayTraitsOf(Context& context, const Type& arrayType) {
  const unsigned char* bytes = arrayType.defaultValue.GetData();
  if constexpr (requires { Traits::null; }) {
    return Traits{bytes[0], bytes[1]};
  } else {
    const Type* element;
    std::memcpy(&element, bytes, sizeof(element));
    return Traits(*element, *context.GetNull(element));
  }
}

// Object traits are built anew from their two referents, through the same constructor
// ArrayTraitsOf uses.
template <class Traits>
Traits CopyTraits(const Traits& traits) {
  if constexpr (requires { Traits::null; })
    return traits;
  else
    return Traits(*traits.elementType, *traits.nullElement);
}

// Starts without slots, whatever the type; Make stamps the class record and the owner id
// afterwards.
template <class Kind>
ArrayOfKind<Kind>::ArrayOfKind(Context& context, const Type& arrayType)
    : mTraits(ArrayTraitsOf<Traits>(context, arrayType)), mAllocationClass(AllocationClassOf(arrayType)) {
  ShowNothing(NullSlot());
}

// Shares the source's storage instead of copying elements. The Object base is built fresh, so its
// state does not come from the source, while the class is carried over by hand.
template <class Kind>
ArrayOfKind<Kind>::ArrayOfKind(const ArrayOfKind& source)
    : Object(),
      ArrayWindow(source),
      mClass(source.mClass),
      mTraits(CopyTraits(source.mTraits)),
      mAllocationClass(source.mAllocationClass),
      mStorage(source.mStorage) {
  // The window copied from a slotless source points at the source's null slot, which this array
  // must not depend on once the source is gone.
  if (source.mSpanCount == 0) ShowNothing(NullSlot());
}

// The array comes back without a Reference around it, so a caller that may fail or throw before
// handing it on has to hold it in one, as Join and Decode do.
template <class Kind>
ArrayOfKind<Kind>& ArrayOfKind<Kind>::Make(Context& context, const Type& arrayType) {
  const ObjectClass& record = *arrayType.objectClass;
  ArrayOfKind* made;
  // The parent's address identifies native array classes, and that is what makes the downcast to
  // NativeArrayClass valid. Other records get the generic array.
  if (record.GetParent() == &kNativeArrayClasses)
    made = static_cast<ArrayOfKind*>(static_cast<const NativeArrayClass&>(record).make(context, arrayType));
  else
    made = new (Heap{}) GenericDynamicArray<Kind>(context, arrayType);
  made->Stamp(record, context.GetId());
  return *made;
}

// Takes over the source's whole window, spare slots included, so a later Push that still fits
// writes into the common storage. ShowShared, by contrast, leaves no spare room.
template <class Kind>
void ArrayOfKind<Kind>::ShareWith(const ArrayOfKind& source) noexcept {
  if constexpr (kObjects) Store(NullSlot(), *source.mTraits.nullElement);
  mStorage = source.mStorage;
  // Assigning through the base replaces the window alone; traits, class and allocation class stay
  // this array's own.
  static_cast<ArrayWindow&>(*this) = source;
  if (mSpanCount == 0) ShowNothing(NullSlot());
}

template <class Kind>
auto ArrayOfKind<Kind>::Get(unsigned int index) const noexcept -> Element {
  // Tests the window, not the index; resolving the index is left to At.
  if (HasNoSlot(kSlot)) return NullElement();
  if constexpr (kObjects) {
    return Load(At(index, kSlot));
  } else {
    Kind value;
    std::memcpy(&value, At(index, kSlot), sizeof(Kind));
    return value;
  }
}

// Without a slot the two kinds differ: an object element goes into the null slot, a plain value is
// dropped.
template <class Kind>
void ArrayOfKind<Kind>::Set(unsigned int index, Element element) noexcept {
  if constexpr (kObjects) {
    Store(HasNoSlot(kSlot) ? NullSlot() : At(index, kSlot), element);
  } else {
    if (!HasNoSlot(kSlot)) std::memcpy(At(index, kSlot), &element, sizeof(Kind));
  }
}

// The context may be null for untracked kinds, since NewStorage needs it for tracked storage
// alone.
template <class Kind>
void ArrayOfKind<Kind>::Push(Context* context, Element element) {
  if (IsFull(kSlot)) GrowTo(context, PushCapacity());
  // Taken after GrowTo, which moves the view; an address computed earlier would point into the old
  // storage.
  unsigned char* slot = ViewEnd(kSlot);
  if constexpr (kObjects)
    Store(slot, element);
  else
    std::memcpy(slot, &element, sizeof(Kind));
  SetSize(mSize + 1);
}

template <class Kind>
void ArrayOfKind<Kind>::Resize(Context* context, unsigned int size) {
  // Growing moves to fresh storage even if spare slots would do. After shrinking from 5 to 2, a
  // resize to 4 therefore does not bring old elements 2 and 3 back, and the array stops sharing.
  // Shrinking keeps the storage.
  if (size > mSize) GrowTo(context, ResizeCapacity(size));
  SetSize(size);
}

template <class Kind>
void ArrayOfKind<Kind>::Adopt(Object& storage) noexcept {
  // The null object stands for absent storage and is no Storage, so it must be caught before the
  // cast below.
  if (&storage == &Vantor::Detail::gNullObject) {
    mStorage = &storage;
    ShowNothing(NullSlot());
    return;
  }
  auto& allocation = static_cast<Storage&>(storage);
  mStorage = &storage;
  ShowAll(reinterpret_cast<unsigned char*>(allocation.GetSlots()), allocation.GetCount());
}

// The storage gets its own copy of the traits and this array's owner, so both belong to the same
// context. The caller has to take a reference to it.
template <class Kind>
auto ArrayOfKind<Kind>::NewStorage(Context* context, unsigned int count) const -> Storage& {
  AllocationImpl<Kind>* made;
  if constexpr (Storage::kTracked) {
    VANTOR_ASSERT(context);
    made = new (Heap{}) AllocationImpl<Kind>(*context, CopyTraits(mTraits), count);
  } else {
    made = new (Heap{}) AllocationImpl<Kind>(CopyTraits(mTraits), count);
  }
  made->Stamp(*mAllocationClass, GetOwner());
  return *made;
}

template <class Kind>
void ArrayOfKind<Kind>::GrowTo(Context* context, std::uint64_t capacity) {
  // Checked at 64 bits, before the narrowing below: a capacity of 4294967297 would otherwise
  // become 1. A refused request throws while the array is still unchanged.
  CheckRequest(capacity, kSlot);
  Storage& grown = NewStorage(context, static_cast<unsigned int>(capacity));
  // Owns the new storage while it is filled. After the swap it holds the old one, which is thus
  // released on return, when its elements have been copied.
  Reference<Object> held(&grown);
  auto* first = reinterpret_cast<unsigned char*>(grown.GetSlots());
  if constexpr (kObjects) {
    // Object slots are stored one by one, as a byte copy would duplicate references without
    // counting them. The capacity must be at least mSize.
    for (unsigned int i = 0; i < mSize; ++i) Store(first + std::size_t{i} * kSlot, Load(mView + std::size_t{i} * kSlot));
  } else if (mSize) {
    std::memcpy(first, mView, std::size_t{mSize} * kSlot);
  }
  mStorage.Swap(held);
  // ShowAll makes the whole capacity visible, so the size is saved and put back: 3 elements in 8
  // slots end as size 3 with 5 spare. The view now starts at slot 0, even for an array that showed
  // a later range.
  const unsigned int size = mSize;
  ShowAll(first, static_cast<unsigned int>(capacity));
  SetSize(size);
}

// The window covers exactly count slots starting at first, which may lie inside the storage. With
// no spare room, a Push moves this array to new storage instead of overwriting what follows the
// range.
template <class Kind>
void ArrayOfKind<Kind>::ShowShared(const Reference<Object>& storage, unsigned char* first,
                                        unsigned int count) noexcept {
  mStorage = storage;
  if (count)
    ShowAll(first, count);
  else
    ShowNothing(NullSlot());
}

// ---------------------------------------------------------------------------

template <class T>
auto GenericDynamicArrayX<T>::CreateWithSize(Context& context, const Type& arrayType, unsigned int size) -> Array& {
  Array& made = Array::Make(context, arrayType);
  // A size of 0 leaves the array slotless and allocates no storage.
  if (size) made.Resize(&context, size);
  return made;
}

// The array type comes from the function's declared result, so one native body serves different
// array types.
template <class T>
auto GenericDynamicArrayX<T>::CreateFromAllocation(const ExternalFunction& function, Context& context,
                                                   Storage& storage) -> Array& {
  Array& made = Array::Make(context, *function.result.type);
  made.Adopt(storage);
  return made;
}

template <class T>
auto GenericDynamicArrayX<T>::CreateFromArrayWithRange(const ExternalFunction& function, Context& context,
                                                       Array& source, int start, int count) -> Array& {
  Array& made = Array::Make(context, *function.result.type);
  unsigned int shown = 0;
  // Negative arguments become large unsigned ones, -1 arriving as 4294967295, and Clamp sets shown
  // to the number of slots to present.
  unsigned char* first = source.Clamp(static_cast<unsigned int>(start), static_cast<unsigned int>(count), kSlot, shown);
  made.ShowShared(source.mStorage, first, shown);
  return made;
}

// The clone shares the source's slots, so writing an element of one changes the other; Copy is the
// one that gives separate slots.
template <class T>
auto GenericDynamicArrayX<T>::CreateClone(const ExternalFunction& function, Context& context, Array& source)
    -> Array& {
  Array& made = Array::Make(context, *function.result.type);
  made.ShareWith(source);
  return made;
}

template <class T>
auto GenericDynamicArrayX<T>::CreateVaradic(const ExternalFunction& function, Context& context,
                                            ArrayViewOfType<const VariadicElement> elements) -> Array& {
  Array& made = CreateWithSize(context, *function.result.type, elements.GetSize());
  if constexpr (kObjects) {
    // Object arguments arrive as pointers and are stored singly, while plain ones already lie in
    // slot layout and are copied as a block.
    for (unsigned int i = 0; i < elements.GetSize(); ++i) Array::Store(made.At(i, kSlot), *elements[i]);
  } else if (!elements.Empty()) {
    std::memcpy(made.GetView(), elements.GetData(), std::size_t{elements.GetSize()} * kSlot);
  }
  return made;
}

// Gives the result its own slots, but for object kinds they refer to the same element objects as
// the source.
template <class T>
auto GenericDynamicArrayX<T>::Copy(const ExternalFunction& function, Context& context, Array& source) -> Array& {
  Array& made = CreateWithSize(context, *function.result.type, source.GetSize());
  if constexpr (kObjects) {
    for (unsigned int i = 0; i < source.GetSize(); ++i)
      Array::Store(made.At(i, kSlot), Array::Load(source.At(i, kSlot)));
  } else if (source.GetSize()) {
    std::memcpy(made.GetView(), source.GetView(), std::size_t{source.GetSize()} * kSlot);
  }
  return made;
}

// Works on the value stack directly: it takes the part count and the parts off, releasing the
// reference held by each part's slot, and pushes the result itself.
template <class T>
void GenericDynamicArrayX<T>::Join(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const auto count = VM::Detail::Pop<std::uint32_t>(stack);
  // The parts lie below the popped count in 8-byte entries: with 40 bytes left and 3 parts, base
  // is 16 and they sit at 16, 24 and 32.
  const unsigned int base = stack.GetSize() - count * 8;
  const auto partAt = [&](unsigned int i) -> Array& {
    return *static_cast<Array*>(LoadObject<Object>(stack.GetData() + base + i * 8));
  };
  // Summed at 64 bits so that many large parts cannot wrap to a small total before the check.
  std::uint64_t total = 0;
  for (unsigned int i = 0; i < count; ++i) total += partAt(i).GetSize();
  try {
    CheckRequest(total, kSlot);
  } catch (...) {
    // The parts are still owned by the stack here, so they are released and their entries dropped
    // before the error travels on.
    for (unsigned int i = 0; i < count; ++i) partAt(i).ReleaseSingleThread();
    stack.SetSizeForOverwrite(base);
    throw;
  }
  using Buffer = std::conditional_t<kObjects, Vantor::Array<Reference<Object>>, Vantor::Array<Kind>>;
  Buffer joined;
  joined.Reserve(static_cast<unsigned int>(total));
  for (unsigned int i = 0; i < count; ++i) {
    Array& part = partAt(i);
    if constexpr (kObjects) {
      // The buffer takes its own reference to each element, because releasing the part may drop
      // the last other one.
      for (unsigned int e = 0; e < part.GetSize(); ++e) joined.Append(Reference<Object>(Array::Load(part.At(e, kSlot))));
    } else if (part.GetSize()) {
      joined.Append(ArrayViewOfType<const Kind>(reinterpret_cast<const Kind*>(part.GetView()), part.GetSize()));
    }
    part.ReleaseSingleThread();
  }
  // The entries now name released parts, so they go before later steps can throw and leave them to
  // be read again.
  stack.SetSizeForOverwrite(base);
  Array& made = Array::Make(context, *function.result.type);
  // Keeps the new array alive, and frees it if creating the storage throws.
  Reference<Object> result(&made);
  if (!joined.Empty()) {
    AllocationImpl<Kind>* storage;
    if constexpr (kObjects)
      storage = new (Heap{}) AllocationImpl<Kind>(context, CopyTraits(made.mTraits), std::move(joined));
    else
      storage = new (Heap{}) AllocationImpl<Kind>(CopyTraits(made.mTraits), std::move(joined));
    storage->Stamp(*made.mAllocationClass, context.GetId());
    made.Adopt(*storage);
  }
  AssertResultRoom(stack, 8);
  // This reference belongs to the stack entry; the one in result ends with the function.
  made.RetainSingleThread();
  VM::Detail::Push(stack, static_cast<Object*>(&made));
}

// Object elements are equal only when they are the same object; plain elements are compared by
// their slot bytes.
template <class T>
unsigned char GenericDynamicArrayX<T>::opEqual(Array& a, Array& b) noexcept {
  if (a.GetSize() != b.GetSize()) return 0;
  if (a.GetSize() == 0) return 1;
  if constexpr (kObjects) {
    for (unsigned int i = 0; i < a.GetSize(); ++i)
      if (&Array::Load(a.At(i, kSlot)) != &Array::Load(b.At(i, kSlot))) return 0;
    return 1;
  } else {
    return std::memcmp(a.GetView(), b.GetView(), std::size_t{a.GetSize()} * kSlot) == 0;
  }
}

// Keeps the size and resets the visible slots, which also changes arrays sharing them.
template <class T>
void GenericDynamicArrayX<T>::Wipe(Array& array) noexcept {
  if constexpr (kObjects)
    Fill(array, *array.mTraits.nullElement);
  else if (array.GetSize())
    std::memset(array.GetView(), 0, std::size_t{array.GetSize()} * kSlot);
}

template <class T>
void GenericDynamicArrayX<T>::Fill(Array& array, Element element) noexcept {
  for (unsigned int i = 0; i < array.GetSize(); ++i) {
    if constexpr (kObjects)
      Array::Store(array.At(i, kSlot), element);
    else
      std::memcpy(array.At(i, kSlot), &element, sizeof(Kind));
  }
}

template <class T>
void GenericDynamicArrayX<T>::Remove(Array& array, int index) noexcept {
  const auto at = static_cast<unsigned int>(index);
  // A negative index has become a huge one, so this single test covers both ends; nothing is
  // removed then.
  if (at >= array.GetSize()) return;
  if constexpr (kObjects) {
    // Shifting object slots by bytes would lose the removed reference and leave the last one
    // twice.
    array.RotateOut(at, kSlot);
  } else {
    unsigned char* slot = array.GetView() + std::size_t{at} * kSlot;
    // The ranges overlap, hence memmove: removing index 1 of 5 moves the 3 slots behind it down by
    // one.
    std::memmove(slot, slot + kSlot, std::size_t{array.GetSize() - at - 1} * kSlot);
  }
  array.SetSize(array.GetSize() - 1);
}

// Without a thread crossing the copy shares the source's storage and has just its own window. With
// one, an object array may come back as null when an element cannot cross.
template <class T>
Object* GenericDynamicArrayX<T>::ThreadSafeCopy(Context& target, Object& source, const Type& arrayType) {
  auto& from = static_cast<Array&>(source);
  // Another thread gets storage and elements of its own: the two sides
  // would write the same slots and count the same elements.
  if (ThreadCrossing::IsActive()) {
    if constexpr (kObjects) {
      return ContextCopier<T, true>::NonThreadSafeCopy(target, source, arrayType);
    } else {
      Array& made = CreateWithSize(target, arrayType, from.GetSize());
      if (from.GetSize()) std::memcpy(made.GetView(), from.GetView(), std::size_t{from.GetSize()} * kSlot);
      return &made;
    }
  }
  Array& made = Array::Make(target, arrayType);
  made.ShowShared(from.mStorage, from.GetView(), from.GetSize());
  return &made;
}

template <class Kind>
Object* ContextCopier<Kind, true>::NonThreadSafeCopy(Context& target, Object& source, const Type& arrayType) {
  using Array = ArrayOfKind<Kind>;
  auto& from = static_cast<Array&>(source);
  Array& made = GenericDynamicArrayX<Kind>::CreateWithSize(target, arrayType, from.GetSize());
  const Type& element = *from.GetTraits().elementType;
  for (unsigned int i = 0; i < from.GetSize(); ++i) {
    // An element that cannot cross fails the whole copy: no half-copied array.
    const Reference<Object, false> crossed = CopyForContext(target, from.Get(i), element);
    // The local Reference exists to release the partly filled array on the way out.
    if (!crossed.Get()) {
      const Reference<Object> discarded(&made);
      return nullptr;
    }
    made.Set(i, *crossed);
  }
  return &made;
}

// ---------------------------------------------------------------------------

inline void WriteCount(Data::Encoder& encoder, unsigned int count) {
  // Low byte first: 300 is written as 44, 1. Only the low 16 bits survive, so the caller must
  // refuse larger counts.
  const unsigned char prefix[2] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8)};
  encoder.Write(prefix, 2);
}

inline unsigned int ReadCount(Data::Decoder& decoder) {
  unsigned char prefix[2] = {};
  decoder.Read(prefix, 2);
  return prefix[0] | (prefix[1] << 8);
}

template <class Kind, bool kObjects>
void ArraySerializer<Kind, kObjects>::Encode(const Type&, const Object& object, Data::Encoder& encoder) {
  using Array = ArrayOfKind<Kind>;
  const auto& array = static_cast<const Array&>(object);
  const unsigned int count = array.GetSize();
  if (count > 0xFFFF) return encoder.Fail();
  WriteCount(encoder, count);
  if constexpr (kObjects) {
    const Type& element = *array.GetTraits().elementType;
    for (unsigned int i = 0; i < count && !encoder.IsFailed(); ++i) element.encode(element, array.Get(i), encoder);
  } else {
    // Values narrower than their slot are written without the padding: three 2-byte values in
    // 4-byte slots take 6 bytes after the prefix, not 12.
    const unsigned int valueSize = std::min<unsigned int>(array.GetTraits().valueSize, Array::kSlot);
    if (valueSize == Array::kSlot) {
      if (count) encoder.Write(array.GetView(), std::size_t{count} * Array::kSlot);
      return;
    }
    for (unsigned int i = 0; i < count; ++i) encoder.Write(array.GetView() + std::size_t{i} * Array::kSlot, valueSize);
  }
}

// Input that is too short yields an empty array rather than null, and the decoder is not always
// marked as failed.
template <class Kind, bool kObjects>
Reference<Object> ArraySerializer<Kind, kObjects>::Decode(Context& context, const Type& arrayType, Object&,
                                                         Data::Decoder& decoder) {
  using Array = ArrayOfKind<Kind>;
  Array& made = Array::Make(context, arrayType);
  Reference<Object> result(&made);
  // A non-empty array needs the prefix and at least one more byte. An empty one at the very end
  // leaves its two bytes unread and still decodes as empty.
  if (decoder.GetRemaining() < 3) return result;
  const unsigned int count = ReadCount(decoder);
  if constexpr (kObjects) {
    // Each element takes at least one byte, so a short input cannot make
    // the decoder build thousands of elements out of nothing.
    if (count > decoder.GetRemaining()) return result;
    made.Resize(&context, count);
    const Type& element = *made.GetTraits().elementType;
    // Without a way to build or decode elements, the array keeps its count and the slots as Resize
    // made them.
    if (!element.factory || !element.decode) return result;
    for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
      // A fresh element each: the shared null element never reaches a decoder.
      Reference<Object> fresh = element.factory(context, element);
      const unsigned char* before = decoder.GetCursor();
      // The decoder may return another object than the one it was given, so the returned one is
      // stored.
      Reference<Object> decoded = element.decode(context, element, *fresh, decoder);
      made.Set(i, *decoded);
      // An element that reads nothing from bytes it could read stalls every
      // later one on them, and nested arrays would repeat that per element.
      // Empty arrays within the last two bytes read nothing and are fine.
      if (decoder.GetCursor() == before && decoder.GetRemaining() >= 3) decoder.Fail();
    }
  } else {
    const unsigned int valueSize = std::min<unsigned int>(made.GetTraits().valueSize, Array::kSlot);
    // Checked before allocating: 1000 values of 4 bytes need 4000 bytes left. No context is needed
    // afterwards, as plain storage is untracked.
    if (std::size_t{count} * valueSize > decoder.GetRemaining()) return result;
    made.Resize(nullptr, count);
    if (valueSize == Array::kSlot) {
      if (count) decoder.Read(made.GetView(), std::size_t{count} * Array::kSlot);
    } else {
      for (unsigned int i = 0; i < count; ++i) decoder.Read(made.GetView() + std::size_t{i} * Array::kSlot, valueSize);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------

template <class Iterator>
Reference<Object> CreateFinalised<Iterator>::Create(Context& context, const Type& type) {
  auto* made = new (Heap{}) Iterator();
  made->SetClass(*type.objectClass);
  // The iterator's null is a raw pointer that counts as a reference, so it is retained by hand.
  if constexpr (std::is_same_v<Iterator, ObjectArrayIterator>) {
    Vantor::Detail::gNullObject.Retain();
    made->null = &Vantor::Detail::gNullObject;
  }
  made->SetOwner(context.GetId());
  return Reference<Object>(made);
}

// The range is fixed at creation: later growth of the array moves it to other storage and does not
// change cursor or end. An empty array gives cursor equal to end.
template <class T>
ObjectArrayIterator& CreateObjectArrayIterator(const ExternalFunction&, Context&, ArrayOfKind<T>& array) {
  auto* made = new (Heap{}) ObjectArrayIterator();
  made->storage = &array.GetData();
  Object& null = *array.GetTraits().nullElement;
  null.Retain();
  made->null = &null;
  made->cursor = reinterpret_cast<Object* const*>(array.GetView());
  made->end = made->cursor + array.GetSize();
  return *made;
}

// Steps over raw slot bytes and, unlike the object version, needs no null element.
template <class Kind>
IntegralArrayIterator& CreateIntegralArrayIterator(ArrayOfKind<Kind>& array) {
  auto* made = new (Heap{}) IntegralArrayIterator();
  made->storage = &array.GetData();
  made->cursor = array.GetView();
  made->end = array.ViewEnd(ArrayOfKind<Kind>::kSlot);
  return *made;
}

}  // namespace Vantor::VM::Detail

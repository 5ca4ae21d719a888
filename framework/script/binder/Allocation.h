#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Sequence.h"
#include "framework/script/Circular.h"
#include "framework/script/Error.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/binder/Bind.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Vantor::VM {

/// The element kind of objects whose type is flagged non-circular: counted
/// references that cannot take part in a cycle.
struct NonCircularObject {};

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

// ---------------------------------------------------------------------------
// Element kinds: NonCircularObject, Object (cycle-tracked) and
// IntegralOfSize<N> for the value sizes below. A native element class takes
// the layout of its kind.

inline constexpr unsigned int kValueSlotSizes[] = {1, 4, 8, 16, 24, 32, 64};
/// The most elements "opCreate" makes: an encoded allocation counts in 16 bits.
inline constexpr unsigned int kMaxCreatedCount = 0xFFFF;
inline constexpr unsigned int kValueKindCount = sizeof(kValueSlotSizes) / sizeof(kValueSlotSizes[0]);

/// The value kind of a size class: its place in kValueSlotSizes, or -1 when
/// no kind holds values of that size.
constexpr int FindValueKind(unsigned int sizeClass) noexcept {
  for (unsigned int i = 0; i < kValueKindCount; ++i)
    if (kValueSlotSizes[i] == sizeClass) return static_cast<int>(i);
  return -1;
}

template <class T>
struct KindOf {
  using Type = T;
};
template <>
struct KindOf<String> {
  using Type = NonCircularObject;
};
template <>
struct KindOf<Data::Dynamic> {
  using Type = Object;
};
template <>
struct KindOf<unsigned char> {
  using Type = IntegralOfSize<1>;
};
template <>
struct KindOf<int> {
  using Type = IntegralOfSize<4>;
};
template <>
struct KindOf<float> {
  using Type = IntegralOfSize<4>;
};
template <>
struct KindOf<Key32> {
  using Type = IntegralOfSize<4>;
};

template <class Kind>
struct IsValueKind : std::false_type {};
template <unsigned int N>
struct IsValueKind<IntegralOfSize<N>> : std::true_type {};

/// What a container knows of its elements. Object kinds: the element type
/// and its null element in the creating context, each held with a count.
/// Value kinds: the slot size and the value size (the bytes serialised).
template <class Kind, bool kObjects, bool kTracked>
struct ItemTraits;

template <class Kind, bool kTracked>
struct ItemTraits<Kind, true, kTracked> {
  ItemTraits(const Type& type, Object& null) noexcept : elementType(&type), nullElement(&null) {
    type.Retain();
    null.Retain();
  }
  ItemTraits(ItemTraits&& source) noexcept : elementType(source.elementType), nullElement(source.nullElement) {
    source.elementType = nullptr;
    source.nullElement = nullptr;
  }
  ItemTraits& operator=(ItemTraits&&) = delete;
  /// The null element first, then the element type.
  ~ItemTraits() {
    if (nullElement) nullElement->Release();
    if (elementType) elementType->Release();
  }

  const Type* elementType;
  Object* nullElement;
};

template <class Kind>
struct ItemTraits<Kind, false, false> {
  /// The zero element every empty array of the kind views; never written.
  static constexpr Kind null{};

  unsigned char slotSize;
  unsigned char valueSize;
};

/// The fixed-size element buffer behind "Allocation" and the script arrays:
/// at least one element, the count fixed for its life. Object kinds hold a
/// counted reference in every slot (the null element when unset); the
/// Object kind is cycle-tracked by its creating context. Value kinds hold N
/// bytes a slot, zero when new.
template <class T>
class Allocation : public Object,
                   public std::conditional_t<std::is_same_v<typename KindOf<T>::Type, Object>, Circular, Untracked> {
 public:
  using Kind = typename KindOf<T>::Type;
  static constexpr bool kObjects = !IsValueKind<Kind>::value;
  static constexpr bool kTracked = std::is_same_v<Kind, Object>;
  using Traits = ItemTraits<Kind, kObjects, kTracked>;
  using Slot = std::conditional_t<kObjects, Reference<Object>, Kind>;

  using ObjectClassOwner = Allocation;
  static constexpr ObjectClass kObjectType{&Object::kObjectType, &RunTimeTypeIndex<Allocation>::value,
                                           "VM::Detail::Allocation", Key32("VM::Detail::Allocation")};
  const ObjectClass& GetClass() const noexcept override { return *mClass; }

  /// max(count, 1) slots of the null element, or of zero bytes.
  Allocation(Context& context, Traits&& traits, unsigned int count)
      : TrackingBase(context, *this), mTraits(std::move(traits)), mCount(count ? count : 1) {
    FillNull();
  }

  /// Takes the references of buffer over (it is left empty); an empty one
  /// gets one null element.
  Allocation(Context& context, Traits&& traits, Array<Reference<Object>>&& buffer)
    requires kObjects
      : TrackingBase(context, *this), mTraits(std::move(traits)) {
    mElements.Swap(buffer);
    if (mElements.Empty()) mElements.Append(Reference<Object>(*mTraits.nullElement));
    mCount = mElements.GetSize();
  }

  /// The untracked kinds need no context: max(count, 1) slots as above.
  Allocation(Traits&& traits, unsigned int count)
    requires(!kTracked)
      : mTraits(std::move(traits)), mCount(count ? count : 1) {
    FillNull();
  }

  /// Value kinds: takes the bytes of buffer over (it is left empty); an
  /// empty one gets one zero element.
  Allocation(Traits&& traits, Array<Kind>&& buffer)
    requires(!kObjects)
      : mTraits(std::move(traits)) {
    mElements.Swap(buffer);
    if (mElements.Empty()) mElements.Append(Kind{});
    mCount = mElements.GetSize();
  }

  /// Object kinds: the elements go from the last slot to the first, then the
  /// buffer, the null element and the element type; the tracked kind then
  /// leaves its context's list.
  ~Allocation() override {
    if constexpr (kObjects)
      while (!mElements.Empty()) mElements.Pop();
  }

  /// The tracked kind passes the visit on to the null element, then to each
  /// element, which it replaces by the null element; true. Others: false.
  bool OnReleaseData(void*) override {
    if constexpr (kTracked) {
      VisitForRelease(*mTraits.nullElement);
      for (Reference<Object>& element : mElements) {
        VisitForRelease(*element);
        element = mTraits.nullElement;
      }
      return true;
    } else {
      return false;
    }
  }

  /// Stamps the script type's class record and the creating context's id.
  void Stamp(const ObjectClass& objectClass, unsigned short owner) noexcept {
    mClass = &objectClass;
    SetOwner(owner);
  }

  unsigned int GetCount() const noexcept { return mCount; }
  Traits& GetTraits() noexcept { return mTraits; }
  const Traits& GetTraits() const noexcept { return mTraits; }
  Slot* GetSlots() noexcept { return mElements.GetData(); }
  const Slot* GetSlots() const noexcept { return mElements.GetData(); }
  /// The slot of index taken unsigned, modulo the count.
  Slot& At(int index) noexcept { return mElements.GetData()[static_cast<unsigned int>(index) % mCount]; }

  /// Where the count lies in the object: the storage of the "size" member.
  static std::ptrdiff_t CountOffset() noexcept {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return offsetof(Allocation, mCount);
#pragma GCC diagnostic pop
  }

 private:
  using TrackingBase = std::conditional_t<kTracked, Circular, Untracked>;

  void FillNull() {
    if constexpr (kObjects) {
      mElements.Reserve(mCount);
      for (unsigned int i = 0; i < mCount; ++i) mElements.Append(Reference<Object>(*mTraits.nullElement));
    } else {
      mElements.SetSizeForOverwrite(mCount);
      mElements.Wipe();
    }
  }

  const ObjectClass* mClass = &kObjectType;
  Traits mTraits;
  unsigned int mCount = 0;
  Array<Slot> mElements;
};

/// The class of the allocations the script natives make, and their natives.
template <class T>
class AllocationImpl final : public Allocation<T> {
  using Base = Allocation<T>;

 public:
  using Kind = typename Base::Kind;
  using Traits = typename Base::Traits;
  using Base::Base;
  ~AllocationImpl() override = default;

  /// The traits an Allocation type's default bytes (or its "opCreate" data)
  /// stand for: the element type pointer, or the two trait bytes.
  static Traits TraitsOf(Context& context, ArrayViewOfType<const unsigned char> bytes) {
    if constexpr (Base::kObjects) {
      const Type* element = nullptr;
      std::memcpy(&element, bytes.GetData(), sizeof(element));
      return Traits(*element, *context.GetNull(element));
    } else {
      return Traits{bytes[0], bytes[1]};
    }
  }

  /// A new allocation of count elements for the context, stamped as an
  /// object of the Allocation type.
  static AllocationImpl& Make(Context& context, const Type& type, ArrayViewOfType<const unsigned char> data,
                              unsigned int count) {
    auto* made = new (Heap{}) AllocationImpl(context, TraitsOf(context, data), count);
    made->Stamp(*type.objectClass, context.GetId());
    return *made;
  }

  /// "opCreate": size elements, at least one. A size below 0 or past what
  /// the 16-bit count of an encoded allocation holds is "size out of range":
  /// cut to 16 bits, -1 and 2^31 - 1 both made 65535 elements.
  static Base& CreateWithSize(const ExternalFunction& function, Context& context, int size) {
    if (CheckCount(size) > kMaxCreatedCount) Raise(Source{}, kErrorStageRuntime, CString(kErrorSizeOutOfRange));
    return Make(context, *function.result.type, function.payload.GetView(), static_cast<unsigned int>(size));
  }
  /// The type's null instance in a context: one null or zero element.
  static Reference<Object> CreateNull(Context& context, const Type& type) {
    return Reference<Object>(&Make(context, type, type.defaultValue.GetView(), 1));
  }

  static int GetSize(Base& allocation) noexcept { return static_cast<int>(allocation.GetCount()); }
  static void Wipe(Base& allocation) noexcept {
    if constexpr (Base::kObjects) {
      Object* null = allocation.GetTraits().nullElement;
      for (unsigned int i = 0; i < allocation.GetCount(); ++i) allocation.GetSlots()[i] = null;
    } else {
      std::memset(static_cast<void*>(allocation.GetSlots()), 0, sizeof(Kind) * allocation.GetCount());
    }
  }
  static auto Get(Base& allocation, int index) noexcept -> std::conditional_t<Base::kObjects, Object&, Kind> {
    if constexpr (Base::kObjects)
      return *allocation.At(index);
    else
      return allocation.At(index);
  }
  static void Set(Base& allocation, int index, std::conditional_t<Base::kObjects, Object&, Kind> element) noexcept {
    if constexpr (Base::kObjects)
      allocation.At(index) = &element;
    else
      allocation.At(index) = element;
  }
};

/// The byte form of the value kinds: a 16-bit little-endian count, then the
/// elements' value bytes (one block when slot and value size agree).
template <class Kind, bool kObjects>
struct AllocationSerializer;

template <unsigned int N>
struct AllocationSerializer<IntegralOfSize<N>, false> {
  using Stored = Allocation<IntegralOfSize<N>>;

  /// More elements than a 16-bit count holds fail the encoder, writing nothing.
  static void Encode(const Type& type, const Object& object, Data::Encoder& encoder);
  /// A new allocation of the count read, or the current one when fewer than
  /// 3 bytes remain; all zero when the elements are short.
  static Reference<Object> Decode(Context& context, const Type& type, Object& current, Data::Decoder& decoder);
};

template <unsigned int N>
void AllocationSerializer<IntegralOfSize<N>, false>::Encode(const Type&, const Object& object,
                                                           Data::Encoder& encoder) {
  const auto& allocation = static_cast<const Stored&>(object);
  const unsigned int count = allocation.GetCount();
  if (count > 0xFFFF) return encoder.Fail();
  const unsigned char prefix[2] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8)};
  encoder.Write(prefix, 2);
  const unsigned int valueSize = allocation.GetTraits().valueSize;
  const auto* bytes = reinterpret_cast<const unsigned char*>(allocation.GetSlots());
  if (valueSize == N) {
    encoder.Write(bytes, std::size_t{count} * N);
    return;
  }
  for (unsigned int i = 0; i < count; ++i) encoder.Write(bytes + std::size_t{i} * N, valueSize);
}

template <unsigned int N>
Reference<Object> AllocationSerializer<IntegralOfSize<N>, false>::Decode(Context& context, const Type& type,
                                                                        Object& current, Data::Decoder& decoder) {
  if (decoder.GetRemaining() < 3) return Reference<Object>(&current);
  unsigned char prefix[2];
  decoder.Read(prefix, 2);
  const unsigned int count = prefix[0] | (prefix[1] << 8);
  auto& made = AllocationImpl<IntegralOfSize<N>>::Make(context, type, type.defaultValue.GetView(), count);
  Reference<Object> result(&made);
  const unsigned int valueSize = made.GetTraits().valueSize > N ? N : made.GetTraits().valueSize;
  if (std::size_t{count} * valueSize > decoder.GetRemaining()) return result;
  auto* bytes = reinterpret_cast<unsigned char*>(made.GetSlots());
  if (valueSize == N) {
    decoder.Read(bytes, std::size_t{count} * N);
  } else {
    for (unsigned int i = 0; i < count; ++i) decoder.Read(bytes + std::size_t{i} * N, valueSize);
  }
  return result;
}

/// Registers the template "Allocation" (one type argument).
void BindAllocation(TBindings& environment);

/// The instantiation of "Allocation" over one element type: the instance
/// type and its natives, or nothing for an element type of no kind.
struct Instantiate {
  static void Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments);
};

}  // namespace Vantor::VM::Detail

#pragma once

#include "framework/core/Address.h"
#include "framework/core/Allocator.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"

#include <type_traits>

namespace Vantor::Data {

/// A keyed bag of objects. Each child is filed under an Address: the type
/// index of its class in the high half, the key of its name in the low half,
/// so one name holds one entry per value type. Plain values live in ObjectOf
/// boxes and objects are held by reference; Detail::Setter does the typed
/// stores and reads.
///
/// Every store, query and removal goes through the three On...Object hooks,
/// which derived classes override to observe or redirect them. Copies share
/// the children (a boxed value changed through one copy changes for all).
/// Not synchronised: one thread at a time, or under the owner's lock.
class Dynamic : public Object {
  VANTOR_OBJECT_CLASS(Dynamic, Object, "Data::Dynamic")
 public:
  /// Entries live in the table itself, not one heap node each: a tree read
  /// from text holds hundreds of thousands of them.
  using Entries = Sequence<Address, Reference<Object>, StandardCompare, true>;
  /// Makes the object Aquire files when its address is empty; must not return null.
  using Factory = Object* (*)(void* context);

  /// State bits derived classes can read.
  static constexpr unsigned char kRemovingObject = 1;  ///< while OnRemoveObject runs
  static constexpr unsigned char kRemovingAll = 2;     ///< while RemoveAll or Clear runs

  explicit Dynamic(Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Holds the same children as source (each retained once more), with entries on allocator.
  Dynamic(const Dynamic& source, Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Takes the entries; the source is left empty on the standard allocator.
  Dynamic(Dynamic&& source) noexcept;
  /// Clears, then stores every child of source through OnStoreObject, in address order.
  Dynamic& operator=(const Dynamic& source);
  ~Dynamic() override;

  /// Clears; always succeeds.
  bool OnReleaseData(void* data) override;

  /// Removes the entry at address; an absent address does nothing. The child
  /// dies after its entry is gone, so its destructor sees a consistent bag.
  virtual void OnRemoveObject(Address address);
  /// Stores object at address, swapping it with the previous occupant, which
  /// goes back to the caller's reference (the null object when there was none).
  virtual void OnStoreObject(Address address, Reference<Object>& object);
  /// Sets object to the child at address; leaves it as it is when there is none.
  virtual void OnQueryObject(Address address, Object*& object);

  /// The child at address; when there is none, factory(context) makes one,
  /// which is stored. The caller gets no retain of its own.
  Object* Aquire(Address address, Factory factory, void* context);
  /// Removes every child filed under the type index, through OnRemoveObject.
  void RemoveAll(unsigned int typeIndex);
  /// Removes every child, through OnRemoveObject.
  void Clear();

  const Entries& GetEntries() const noexcept { return mEntries; }
  unsigned int GetSize() const noexcept { return mEntries.GetSize(); }

 protected:
  unsigned char GetState() const noexcept { return mState; }

 private:
  class StateBit;

  // The bulk removals work on copied addresses, so a hook may store or
  // remove other entries meanwhile; an address already gone is skipped.
  void RemoveEach(const Array<Address>& addresses);

  /// How many of the last children the destructor fetches ahead.
  static constexpr unsigned int kPrefetchedChildren = 64;

  Entries mEntries;
  unsigned char mState = 0;
};

namespace Detail {

/// Typed stores and reads of one value type in a Dynamic. Plain types (any T
/// that is not an Object) are boxed in ObjectOf<T> under that box's type
/// index; objects are filed by reference under the type index of the type
/// the caller names, not of their own class.
template <class T, bool kIsObject = std::is_base_of_v<Object, T>>
struct Setter;

template <class T>
struct Setter<T, false> {
  using Box = ObjectOf<T>;

  static Address AddressOf(Key32 key) noexcept { return Address::Of<Box>(key); }

  /// Writes value into the box at key (made, holding zero, and stored when
  /// there is none), then stores the box again: the store hook sees every
  /// set. Setting an existing property allocates nothing.
  static void Set(Dynamic& dynamic, Key32 key, const T& value) {
    const Address address = AddressOf(key);
    Box* box = Find(dynamic, address);
    // Held here, so the box outlives a hook that declines to store it.
    Reference<Object> held(box);
    if (!box) {
      box = NewBox(dynamic.GetEntries().GetAllocator());
      held = box;
      Store(dynamic, address, held);
    }
    box->GetValue() = value;
    Store(dynamic, address, held);
  }

  /// The value at key, or fallback when there is none.
  static T Get(Dynamic& dynamic, Key32 key, const T& fallback) {
    const Box* box = Find(dynamic, AddressOf(key));
    return box ? box->GetValue() : fallback;
  }

  /// An empty box on allocator; a value that takes an allocator (a string)
  /// keeps its own memory there too.
  static Box* NewBox(Vantor::Detail::Allocator& allocator) {
    if constexpr (std::is_constructible_v<T, Vantor::Detail::Allocator&>)
      return new (Vantor::Heap(allocator)) Box(allocator);
    else
      return new (Vantor::Heap(allocator)) Box();
  }

  /// The box at address, or null; a child of another class there is no box.
  static Box* Find(Dynamic& dynamic, Address address) {
    Object* object = nullptr;
    dynamic.OnQueryObject(address, object);
    return object && object->IsA<Box>() ? static_cast<Box*>(object) : nullptr;
  }

 private:
  static void Store(Dynamic& dynamic, Address address, const Reference<Object>& box) {
    Reference<Object> stored(box);
    dynamic.OnStoreObject(address, stored);
  }
};

template <class T>
struct Setter<T, true> {
  static Address AddressOf(Key32 key) noexcept { return Address::Of<T>(key); }

  static void Set(Dynamic& dynamic, Key32 key, T& object) {
    Reference<Object> stored(static_cast<Object&>(object));
    dynamic.OnStoreObject(AddressOf(key), stored);
  }

  /// The child at key when it is a T, otherwise fallback.
  static T* Get(Dynamic& dynamic, Key32 key, T* fallback = nullptr) {
    Object* object = nullptr;
    dynamic.OnQueryObject(AddressOf(key), object);
    return object && object->IsA<T>() ? static_cast<T*>(object) : fallback;
  }
};

// The instances the core builds once; other units instantiate their own types.
extern template struct Setter<unsigned int>;
extern template struct Setter<float>;
extern template struct Setter<bool>;
extern template struct Setter<wchar_t>;
extern template struct Setter<Key32>;
extern template struct Setter<WString>;
extern template struct Setter<Object>;
extern template struct Setter<Dynamic>;
extern template struct Setter<ObjectOf<unsigned int>>;

}  // namespace Detail

}  // namespace Vantor::Data

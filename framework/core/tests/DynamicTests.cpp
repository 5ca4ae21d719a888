/*
 * Exercises Dynamic, a bag of reference-counted objects keyed by an address made of a type index
 * and a name key. Plain values go in and out through Setter, which boxes them in ObjectOf, while
 * objects are also stored directly through OnStoreObject. Observed overrides the store and remove
 * hooks to record their calls, and Child reports what the bag looks like while it is being
 * destroyed. The fixture compares the standard allocator's block count before and after each test,
 * so a leaked box or table fails the test that caused it.
 */
#include "framework/core/Dynamic.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Vantor::Data {
namespace {

using Testing::CountingAllocator;

template <class T>
using Set = Detail::Setter<T>;

/// Every test here ends with the standard allocator holding what it held before.
class DynamicTest : public ::testing::Test {
 protected:
  // The baseline is taken per test, because blocks held elsewhere in the process may already be
  // counted.
  void SetUp() override { mBlocks = Vantor::Detail::GetGlobalAllocator().GetAllocationCount(); }
  void TearDown() override { EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), mBlocks); }

 private:
  unsigned int mBlocks = 0;
};

/// Records what reaches the hooks and the state bits each one saw.
class Observed : public Dynamic {
 public:
  using Dynamic::Dynamic;
  using Dynamic::GetState;

  void OnRemoveObject(Address address) override {
    removed.push_back(address);
    // The replacement is stored while the removal is still under way, before the base class takes
    // the entry out. It goes through the virtual hook, so it shows up in the records as well.
    if (address == restoreOnRemoval) {
      Reference<Object> replacement(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<unsigned int>(7u));
      OnStoreObject(restoredAt, replacement);
    }
    Dynamic::OnRemoveObject(address);
  }
  void OnStoreObject(Address address, Reference<Object>& object) override {
    stored.push_back(address);
    // Read before the base call, so it is the state at the moment the hook was entered.
    states.push_back(GetState());
    Dynamic::OnStoreObject(address, object);
  }

  std::vector<Address> removed;
  std::vector<Address> stored;
  std::vector<unsigned char> states;
  Address restoreOnRemoval{0};
  Address restoredAt{0};
};

/// Notes the bag's state and whether its own entry was still there when it died.
class Child : public Object {
 public:
  Child(Observed& owner, Address address) : mOwner(owner), mAddress(address) {}
  ~Child() override {
    stateAtDeath = mOwner.GetState();
    // A query for an absent address leaves the pointer alone, so a null that stays null means the
    // entry has already gone.
    Object* self = nullptr;
    mOwner.OnQueryObject(mAddress, self);
    entryGoneAtDeath = self == nullptr;
  }

  // Static, because the object no longer exists when the test reads the results. The start value
  // 0xFF differs from the state expected there, so a destructor that did not run is noticed.
  static inline unsigned char stateAtDeath = 0xFF;
  static inline bool entryGoneAtDeath = false;

 private:
  Observed& mOwner;
  Address mAddress;
};

TEST_F(DynamicTest, OneNameHoldsOneEntryPerValueType) {
  Dynamic dynamic;
  Set<unsigned int>::Set(dynamic, "gain", 5u);
  Set<float>::Set(dynamic, "gain", 0.5f);
  EXPECT_EQ(dynamic.GetSize(), 2u);
  EXPECT_EQ(Set<unsigned int>::Get(dynamic, "gain", 0u), 5u);
  EXPECT_EQ(Set<float>::Get(dynamic, "gain", 0.0f), 0.5f);

  dynamic.RemoveAll(RunTimeTypeIndex<ObjectOf<float>>::value);
  EXPECT_EQ(dynamic.GetSize(), 1u);
  EXPECT_EQ(Set<unsigned int>::Get(dynamic, "gain", 0u), 5u);
  // A fallback other than the one used before shows that the value comes from the caller and not
  // from a leftover entry.
  EXPECT_EQ(Set<float>::Get(dynamic, "gain", -1.0f), -1.0f);
}

TEST_F(DynamicTest, EntryAddressIsTypeIndexAboveNameKey) {
  Dynamic dynamic;
  Set<bool>::Set(dynamic, "on", true);
  ASSERT_EQ(dynamic.GetSize(), 1u);
  const Address address = dynamic.GetEntries()[0].key;
  EXPECT_EQ(address.GetTypeIndex(), RunTimeTypeIndex<ObjectOf<bool>>::value);
  EXPECT_EQ(address.GetKey(), Key32("on"));
}

// The value and the fallback must differ, or a lost value would look like a stored one.
template <class T>
void ExpectBoxedValueReadsBack(const T& value, const T& fallback) {
  Dynamic dynamic;
  EXPECT_EQ(Set<T>::Get(dynamic, "p", fallback), fallback);
  Set<T>::Set(dynamic, "p", value);
  EXPECT_EQ(Set<T>::Get(dynamic, "p", fallback), value);
  EXPECT_EQ(Set<T>::Get(dynamic, "other", fallback), fallback);
}

TEST_F(DynamicTest, EveryBoxedTypeReadsBackWhatWasSet) {
  ExpectBoxedValueReadsBack(0xFFFFFFFEu, 1u);
  ExpectBoxedValueReadsBack(-2.5f, 1.0f);
  ExpectBoxedValueReadsBack(true, false);
  ExpectBoxedValueReadsBack(L'\x263A', L'x');
  ExpectBoxedValueReadsBack(Key32("value"), Key32("fallback"));
  ExpectBoxedValueReadsBack(WString(L"value"), WString(L"fallback"));
}

TEST_F(DynamicTest, EverySetReachesTheStoreHookAndReusesTheBox) {
  CountingAllocator allocator;
  {
    Observed dynamic(allocator);
    Set<unsigned int>::Set(dynamic, "n", 1u);
    // A new box is stored holding zero, then again once it holds the value.
    EXPECT_EQ(dynamic.stored.size(), 2u);
    // Taken after the first set, so it covers both the box and the entry table. An equal count and
    // the same box address after the second set show that the value was written in place.
    const unsigned int blocks = allocator.live;
    const Object* box = dynamic.GetEntries()[0].value.Get();

    Set<unsigned int>::Set(dynamic, "n", 2u);
    EXPECT_EQ(dynamic.stored.size(), 3u);
    EXPECT_EQ(allocator.live, blocks);
    EXPECT_EQ(dynamic.GetEntries()[0].value.Get(), box);
    EXPECT_EQ(Set<unsigned int>::Get(dynamic, "n", 0u), 2u);
  }
  // The bag has to be destroyed first, hence the inner scope around it.
  EXPECT_EQ(allocator.live, 0u);
}

TEST_F(DynamicTest, CopiesShareTheirBoxes) {
  Dynamic original;
  Set<unsigned int>::Set(original, "shared", 1u);
  Dynamic copy(original);
  const Object& box = *copy.GetEntries()[0].value;
  EXPECT_EQ(&box, original.GetEntries()[0].value.Get());
  // One reference belongs to each bag: copying duplicates the entries but not the boxes.
  EXPECT_EQ(box.GetRetainCount(), 2u);

  // A set writes into the existing box, and since that box is shared, the original reads 2 as
  // well.
  Set<unsigned int>::Set(copy, "shared", 2u);
  EXPECT_EQ(Set<unsigned int>::Get(original, "shared", 0u), 2u);
}

TEST_F(DynamicTest, CopyOnAnotherAllocatorKeepsTheChildren) {
  CountingAllocator allocator;
  {
    Dynamic original;
    Set<float>::Set(original, "x", 1.0f);
    Dynamic copy(original, allocator);
    EXPECT_GT(allocator.live, 0u);
    EXPECT_EQ(Set<float>::Get(copy, "x", 0.0f), 1.0f);
  }
  EXPECT_EQ(allocator.live, 0u);
}

TEST_F(DynamicTest, MoveLeavesTheSourceEmptyOnTheStandardAllocator) {
  CountingAllocator allocator;
  {
    Dynamic source(allocator);
    Set<unsigned int>::Set(source, "a", 3u);
    Dynamic moved(std::move(source));
    // Reading the moved-from bag is deliberate: it must stay usable, empty, and no longer tied to
    // the counting allocator.
    EXPECT_EQ(source.GetSize(), 0u);
    EXPECT_EQ(&source.GetEntries().GetAllocator(), &Vantor::Detail::GetGlobalAllocator());
    EXPECT_EQ(&moved.GetEntries().GetAllocator(), &allocator);
    EXPECT_EQ(Set<unsigned int>::Get(moved, "a", 0u), 3u);
  }
  EXPECT_EQ(allocator.live, 0u);
}

TEST_F(DynamicTest, AssignmentClearsThenStoresThroughTheHook) {
  Dynamic source;
  Set<unsigned int>::Set(source, "b", 2u);
  Set<unsigned int>::Set(source, "a", 1u);
  Observed target;
  Set<float>::Set(target, "gone", 1.0f);
  target.stored.clear();

  // The cast picks the assignment operator of Dynamic, as the source is not an Observed. The hooks
  // are virtual, so the calls still arrive in target.
  static_cast<Dynamic&>(target) = source;
  ASSERT_EQ(target.removed.size(), 1u);
  EXPECT_EQ(target.removed[0], Set<float>::AddressOf("gone"));
  ASSERT_EQ(target.stored.size(), 2u);
  // The entries arrive in ascending address order, whatever order the source was filled in.
  EXPECT_LT(target.stored[0], target.stored[1]);
  EXPECT_EQ(target.GetEntries()[0].value.Get(), source.GetEntries()[0].value.Get());
  EXPECT_EQ(Set<unsigned int>::Get(target, "a", 0u), 1u);
}

TEST_F(DynamicTest, StoreSwapsThePreviousOccupantBackToTheCaller) {
  Dynamic dynamic;
  const Address address(1u, Key32("slot"));
  Reference<Object> first(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<int>(1));
  // The raw pointer is kept because the store swaps the reference itself away. An empty slot gives
  // back the shared null object, an occupied one its former content.
  Object* const firstObject = first.Get();
  dynamic.OnStoreObject(address, first);
  EXPECT_EQ(first.Get(), &Vantor::Detail::gNullObject);

  Reference<Object> second(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<int>(2));
  Object* const secondObject = second.Get();
  dynamic.OnStoreObject(address, second);
  // The caller now owns the displaced object, which therefore lives on until this reference is
  // dropped.
  EXPECT_EQ(second.Get(), firstObject);
  EXPECT_EQ(dynamic.GetSize(), 1u);

  Object* found = nullptr;
  dynamic.OnQueryObject(address, found);
  EXPECT_EQ(found, secondObject);
}

TEST_F(DynamicTest, QueryOfAnAbsentAddressLeavesTheCallersDefault) {
  Dynamic dynamic;
  Object* found = &Vantor::Detail::gNullObject;
  dynamic.OnQueryObject(Address(5u, Key32("none")), found);
  EXPECT_EQ(found, &Vantor::Detail::gNullObject);
}

TEST_F(DynamicTest, AquireCallsTheFactoryOnlyWhenTheAddressIsEmpty) {
  struct Counter {
    unsigned int calls = 0;
  } counter;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through the context argument.
  const Dynamic::Factory factory = [](void* context) -> Object* {
    ++static_cast<Counter*>(context)->calls;
    return new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<int>(42);
  };
  Dynamic dynamic;
  const Address address(9u, Key32("cache"));
  Object* first = dynamic.Aquire(address, factory, &counter);
  Object* second = dynamic.Aquire(address, factory, &counter);
  EXPECT_EQ(counter.calls, 1u);
  EXPECT_EQ(first, second);
  // The bag holds the only reference: it takes over the object from the factory and returns a
  // plain pointer that adds none.
  EXPECT_EQ(first->GetRetainCount(), 1u);
  EXPECT_EQ(Cast<ObjectOf<int>>(first)->GetValue(), 42);
}

TEST_F(DynamicTest, ObjectsAreFiledUnderTheTypeTheCallerNames) {
  Dynamic dynamic;
  Reference<Dynamic> child(new (Vantor::Detail::GetGlobalAllocator()) Dynamic());
  Set<Object>::Set(dynamic, "child", *child);
  Set<Dynamic>::Set(dynamic, "child", *child);
  EXPECT_EQ(dynamic.GetSize(), 2u);
  // The local reference and the two entries make three, since the same object is filed once under
  // each type.
  EXPECT_EQ(child->GetRetainCount(), 3u);
  EXPECT_EQ(Set<Object>::Get(dynamic, "child"), child.Get());
  EXPECT_EQ(Set<Dynamic>::Get(dynamic, "child"), child.Get());

  dynamic.RemoveAll(RunTimeTypeIndex<Object>::value);
  EXPECT_EQ(Set<Object>::Get(dynamic, "child"), nullptr);
  EXPECT_EQ(Set<Dynamic>::Get(dynamic, "child"), child.Get());
}

TEST_F(DynamicTest, BoxStoredByReferenceIsThePlainValuesBox) {
  Dynamic dynamic;
  Reference<ObjectOf<unsigned int>> box(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<unsigned int>(11u));
  Set<ObjectOf<unsigned int>>::Set(dynamic, "count", *box);
  // Setting the box object and reading the plain value reach the same address, so both forms share
  // one entry.
  EXPECT_EQ(Set<unsigned int>::Get(dynamic, "count", 0u), 11u);
  Set<unsigned int>::Set(dynamic, "count", 12u);
  EXPECT_EQ(box->GetValue(), 12u);
}

TEST_F(DynamicTest, ReadOfAnEntryOfAnotherClassGivesTheFallback) {
  Dynamic dynamic;
  Reference<Object> stranger(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<int>(1));
  // An int box is put under the address meant for unsigned int. The address alone would match, so
  // the read must also check the object's class.
  dynamic.OnStoreObject(Set<unsigned int>::AddressOf("n"), stranger);
  EXPECT_EQ(Set<unsigned int>::Get(dynamic, "n", 77u), 77u);
  EXPECT_EQ(Set<Dynamic>::Get(dynamic, "n"), nullptr);
  // A set replaces the stranger with a box of its own.
  Set<unsigned int>::Set(dynamic, "n", 5u);
  EXPECT_EQ(Set<unsigned int>::Get(dynamic, "n", 0u), 5u);
}

TEST_F(DynamicTest, RemovedChildDiesAfterItsEntryIsGone) {
  Observed dynamic;
  const Address address(3u, Key32("child"));
  Reference<Object> child(new (Vantor::Detail::GetGlobalAllocator()) Child(dynamic, address));
  // The store leaves the null object in child, so the bag is the sole owner and the removal below
  // destroys the object.
  dynamic.OnStoreObject(address, child);
  Child::stateAtDeath = 0xFF;
  dynamic.OnRemoveObject(address);
  // The object dies while the removing bit is still set but after its entry was taken out, so its
  // destructor can query the bag without finding itself.
  EXPECT_EQ(Child::stateAtDeath, Dynamic::kRemovingObject);
  EXPECT_TRUE(Child::entryGoneAtDeath);
  EXPECT_EQ(dynamic.GetSize(), 0u);
  EXPECT_EQ(dynamic.GetState(), 0u);
}

TEST_F(DynamicTest, RemovingAnAbsentAddressDoesNothing) {
  Observed dynamic;
  Set<unsigned int>::Set(dynamic, "kept", 1u);
  dynamic.OnRemoveObject(Address(4u, Key32("absent")));
  EXPECT_EQ(dynamic.GetSize(), 1u);
  EXPECT_EQ(dynamic.GetState(), 0u);
}

TEST_F(DynamicTest, ClearRemovesWhatWasThereAndKeepsWhatAHookStored) {
  Observed dynamic;
  Set<unsigned int>::Set(dynamic, "a", 1u);
  Set<float>::Set(dynamic, "b", 2.0f);
  Set<bool>::Set(dynamic, "c", true);
  const Address restoredAt = Set<unsigned int>::AddressOf("restored");
  dynamic.restoreOnRemoval = Set<float>::AddressOf("b");
  dynamic.restoredAt = restoredAt;
  // Drops the states noted while filling the bag, leaving just those from the clear.
  dynamic.states.clear();

  dynamic.Clear();
  // Three removals for the three original entries. The one stored from inside the hook is not
  // counted among them, so clearing cannot simply repeat until the bag is empty.
  EXPECT_EQ(dynamic.removed.size(), 3u);
  ASSERT_EQ(dynamic.GetSize(), 1u);
  EXPECT_EQ(dynamic.GetEntries()[0].key, restoredAt);
  ASSERT_EQ(dynamic.states.size(), 1u);
  // The hook sees the state of the whole clear, not that of a single removal.
  EXPECT_EQ(dynamic.states[0], Dynamic::kRemovingAll);
  EXPECT_EQ(dynamic.GetState(), 0u);
}

TEST_F(DynamicTest, RemoveAllTouchesOnlyItsType) {
  Observed dynamic;
  for (const char* name : {"x", "y", "z"}) Set<float>::Set(dynamic, name, 1.0f);
  // The name x now exists under three types, so a removal that went by name would take too much.
  Set<unsigned int>::Set(dynamic, "x", 1u);
  Set<bool>::Set(dynamic, "x", true);
  dynamic.RemoveAll(RunTimeTypeIndex<ObjectOf<float>>::value);
  EXPECT_EQ(dynamic.removed.size(), 3u);
  EXPECT_EQ(dynamic.GetSize(), 2u);
  // No entry has this type index, so nothing may change.
  dynamic.RemoveAll(0xFFFFFFFFu);
  EXPECT_EQ(dynamic.GetSize(), 2u);
}

TEST_F(DynamicTest, ReleaseDataClearsAndSucceeds) {
  Observed dynamic;
  Set<unsigned int>::Set(dynamic, "a", 1u);
  EXPECT_TRUE(dynamic.OnReleaseData(nullptr));
  EXPECT_EQ(dynamic.GetSize(), 0u);
  EXPECT_EQ(dynamic.removed.size(), 1u);
}

TEST_F(DynamicTest, HeapDynamicReleasesItsChildrenWhenItDies) {
  // Declared outside the inner scope, because the destructor of Watched writes to it through a
  // reference.
  bool alive = true;
  struct Watched : Object {
    explicit Watched(bool& alive) : mAlive(alive) {}
    ~Watched() override { mAlive = false; }
    bool& mAlive;
  };
  {
    Reference<Dynamic> dynamic(new (Vantor::Detail::GetGlobalAllocator()) Dynamic());
    Reference<Object> child(new (Vantor::Detail::GetGlobalAllocator()) Watched(alive));
    // After this the bag alone keeps the child alive, so the flag can only turn false if the dying
    // bag releases it.
    dynamic->OnStoreObject(Address(2u, Key32("w")), child);
  }
  EXPECT_FALSE(alive);
}

TEST_F(DynamicTest, ClassRecordIsNamed) {
  Dynamic dynamic;
  EXPECT_STREQ(dynamic.GetClass().GetName(), "Data::Dynamic");
  EXPECT_TRUE(dynamic.IsA<Dynamic>());
}

}  // namespace
}  // namespace Vantor::Data

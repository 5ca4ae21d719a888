/*
 * Calls the natives of map types straight on a context's value stack, with no script between. The
 * fixture's helpers push the map, the key and, for stores, the value in parameter order, call the
 * function that Find returns and pop the result. Tests then cast the object to its C++ class to
 * look at its entries, or compare its encoded bytes with a packed form. Reference counts and stack
 * sizes are checked around the calls, because a native has to give back the arguments it takes.
 * Further tests cover type registration, decoding of damaged data, allocation and release order.
 */
#include "framework/script/binder/Map.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/tests/CoreFixture.h"
#include "framework/script/tests/PythonStruct.h"
#include "framework/testing/AudioThreadCounter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Testing::Packed;

// The number given to Find counts the map itself as the first parameter: "opGet" has 2, "opSet" 3,
// and "Clear" 1 or 2.
class MapTest : public CoreFixture {
 protected:
  // Gives null when the template refuses the key type.
  const Type* Map(const Type* key, const Type* value) { return Instance("Map", {key, value}); }
  const Type* Int32() const { return Registry().GetInt32(); }
  const Type* Box() const { return TypeNamed("ObjectOf@Int32"); }

  /// "opGet" of a 32-bit key: the object result, or the value's 4 bytes as an int.
  Reference<Object> GetObject(const Type* type, Object& map, unsigned int key) {
    PushObject(map);
    Push(mContext->GetStack(), key);
    Call(*Find(type, "opGet", 2));
    return PopObject();
  }
  // Pops 4 bytes, so the map's values must be of that size; other sizes need their own pops.
  int GetValue(const Type* type, Object& map, unsigned int key) {
    PushObject(map);
    Push(mContext->GetStack(), key);
    Call(*Find(type, "opGet", 2));
    return Pop<int>(mContext->GetStack());
  }
  void SetObject(const Type* type, Object& map, unsigned int key, Object& value) {
    PushObject(map);
    Push(mContext->GetStack(), key);
    PushObject(value);
    Call(*Find(type, "opSet", 3));
  }
  void SetValue(const Type* type, Object& map, unsigned int key, int value) {
    PushObject(map);
    Push(mContext->GetStack(), key);
    Push(mContext->GetStack(), value);
    Call(*Find(type, "opSet", 3));
  }
  void Clear(const Type* type, Object& map) {
    PushObject(map);
    Call(*Find(type, "Clear", 1));
  }
  void Clear(const Type* type, Object& map, unsigned int key) {
    PushObject(map);
    Push(mContext->GetStack(), key);
    Call(*Find(type, "Clear", 2));
  }

  /// One entry under key 1, whichever family the map is of.
  void SetValueOrObject(const Type* type, Object& map) {
    // The object family registers "opGet" as fast and the value family does not, which tells the
    // two apart without a cast.
    if (Find(type, "opGet", 2)->fast)
      SetObject(type, map, 1, *NewBox(1));
    else
      SetValue(type, map, 1, 1);
  }

  // Both casts are unchecked. They fit maps with 4-byte keys, and this one also needs values that
  // cannot form cycles; tracked or 8-byte-key maps are cast where they are used.
  static ObjectMap<unsigned int, false>& Objects(Object& map) { return static_cast<ObjectMap<unsigned int, false>&>(map); }
  static ValueMap<unsigned int>& Values(Object& map) { return static_cast<ValueMap<unsigned int>&>(map); }
  // The returned reference is the box's one count, so a box stored in a map afterwards shows 2.
  static Reference<Object> NewBox(int value) { return Reference<Object>(new (Heap{}) ObjectOf<int>(value)); }
};

// One expected row: the type names of key and value, the C++ class the factory must build, and
// whether the type is non-circular and has encode and decode.
struct Kind {
  const char* key;
  const char* value;
  std::function<bool(Object&)> isClass;
  bool nonCircular;
  bool codec;
};

template <class C>
bool Is(Object& object) {
  return dynamic_cast<C*>(&object) != nullptr;
}

// A 4-byte key gives unsigned int and an 8-byte key unsigned long long, whatever the key's type:
// Int32, Key32 and Float32 share a class. The value then decides between a tracked object map
// (Object), an untracked one (String) and a value map (plain types).
TEST_F(MapTest, SixKindsByKeyWidthAndValues) {
  ValueType(7301, "Wide", 8);
  const Kind kinds[] = {
      {"Int32", "Object", &Is<ObjectMap<unsigned int, true>>, false, false},
      {"Key32", "String", &Is<ObjectMap<unsigned int, false>>, true, true},
      {"Float32", "Float32", &Is<ValueMap<unsigned int>>, true, true},
      {"Wide", "Object", &Is<ObjectMap<unsigned long long, true>>, false, false},
      {"Wide", "String", &Is<ObjectMap<unsigned long long, false>>, true, true},
      {"Wide", "UInt8", &Is<ValueMap<unsigned long long>>, true, true},
  };
  std::vector<const Type*> types;
  for (const Kind& kind : kinds) types.push_back(Map(TypeNamed(kind.key), TypeNamed(kind.value)));
  Context& context = NewContext();
  for (unsigned int i = 0; i < 6; ++i) {
    const Kind& kind = kinds[i];
    const std::string label = std::string(kind.key) + " to " + kind.value;
    const Type* type = types[i];
    const Type* value = TypeNamed(kind.value);
    ASSERT_NE(type, nullptr) << label;
    EXPECT_EQ(std::string(type->GetName().GetData(), type->GetName().GetSize()),
              "Map@(" + std::string(kind.key) + "," + kind.value + ")");
    EXPECT_EQ(type->nameSpace, kGlobalNamespace);
    // The C++ class is shared between instances, but the object class is not: it carries the
    // instance's full name.
    EXPECT_EQ(std::string(type->objectClass->GetName()), std::string(type->GetName().GetData(), type->GetName().GetSize()));
    EXPECT_EQ(type->objectClass->GetParent(), &Object::kObjectType);
    EXPECT_EQ((type->flags & Type::kNonCircular) != 0, kind.nonCircular) << label;
    EXPECT_FALSE(type->flags & Type::kThreadsafe) << label;
    EXPECT_EQ(type->threadSafeCopy, &NonThreadSafeCopy) << label;
    EXPECT_EQ(type->encode != nullptr, kind.codec) << label;
    EXPECT_EQ(type->decode != nullptr, kind.codec) << label;
    EXPECT_TRUE(type->members.Empty());
    const bool plain = !value->IsObjectType();
    if (plain) {
      EXPECT_TRUE(type->defaultValue == value->defaultValue.GetView()) << label;
    } else {
      const Type* held = nullptr;
      ASSERT_EQ(type->defaultValue.GetSize(), 8u);
      // For object values the default is the 8-byte address of the value's type rather than an
      // object. A missing key then reads the context's null instance of that type.
      std::memcpy(&held, type->defaultValue.GetData(), 8);
      EXPECT_EQ(held, value) << label;
    }
    Reference<Object> made = type->factory(context, *type);
    EXPECT_TRUE(kind.isClass(*made)) << label;
    EXPECT_EQ(&made->GetClass(), type->objectClass);
    EXPECT_EQ(made->GetOwner(), context.GetId());
    for (unsigned int count : {1u, 2u}) {
      const ExternalFunction* clear = Find(type, "Clear", count);
      ASSERT_NE(clear, nullptr) << label;
      EXPECT_TRUE(clear->fast && clear->IsMethod()) << label;
      EXPECT_EQ(clear->result.type, Registry().GetVoid());
    }
    const ExternalFunction* get = Find(type, "opGet", 2);
    const ExternalFunction* set = Find(type, "opSet", 3);
    ASSERT_TRUE(get && set) << label;
    EXPECT_EQ(get->result.type, value);
    EXPECT_EQ(get->parameters[1].type, TypeNamed(kind.key));
    EXPECT_EQ(set->parameters[2].type, value);
    EXPECT_EQ(set->result.type, Registry().GetVoid());
    // Only object maps have fast "opGet" and "opSet" methods, while "Clear" is a fast method in
    // both families.
    for (const ExternalFunction* function : {get, set}) {
      EXPECT_EQ(function->fast, !plain) << label;
      EXPECT_EQ(function->IsMethod(), !plain) << label;
      if (plain) {
        // Value natives carry the stored size of a value as a 4-byte number, low byte first: {4,
        // 0, 0, 0} for Float32 and {1, 0, 0, 0} for UInt8.
        const Byte size[4] = {value->dataSize, 0, 0, 0};
        EXPECT_TRUE(function->payload == ViewOf(size)) << label;
      } else {
        EXPECT_TRUE(function->payload.Empty()) << label;
      }
    }
  }
}

TEST_F(MapTest, NamingAnInstanceAgainRegistersNothing) {
  const Type* first = Map(Int32(), Registry().GetFloat32());
  // Both tables are measured after the first request, so growth from the second one would show.
  const unsigned int functions = Registry().GetExternalFunctionTable().GetSize();
  const unsigned int types = Registry().GetTypeTable().GetSize();
  EXPECT_EQ(Map(Int32(), Registry().GetFloat32()), first);
  EXPECT_EQ(Registry().GetExternalFunctionTable().GetSize(), functions);
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), types);
}

TEST_F(MapTest, KeysOfObjectTypesOrOtherSizeClassesGiveNoType) {
  const Type* sixteen = ValueType(7302, "Sixteen", 16);
  // Counted after the 16-byte type exists, so that its own registration is not taken for one made
  // by a refused map.
  const unsigned int types = Registry().GetTypeTable().GetSize();
  EXPECT_EQ(Map(Registry().GetUInt8(), Int32()), nullptr);
  EXPECT_EQ(Map(Registry().GetString(), Int32()), nullptr);
  EXPECT_EQ(Map(Registry().GetObject(), Registry().GetObject()), nullptr);
  EXPECT_EQ(Map(sixteen, Int32()), nullptr);
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), types);
}

TEST_F(MapTest, ObjectLookupsNeverInsertAndStoresCountTheirValues) {
  const Type* type = Map(Int32(), Box());
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  // A missing key yields this very object, so the checks below compare addresses, not contents.
  Object& null = *context.GetNull(Box());
  EXPECT_EQ(GetObject(type, *map, 5).Get(), &null);
  EXPECT_TRUE(Objects(*map).GetEntries().Empty());

  Reference<Object> first = NewBox(1);
  Reference<Object> second = NewBox(2);
  SetObject(type, *map, 5, *first);
  EXPECT_EQ(first->GetRetainCount(), 2u);
  EXPECT_EQ(GetObject(type, *map, 5).Get(), first.Get());
  SetObject(type, *map, 5, *second);
  EXPECT_EQ(first->GetRetainCount(), 1u) << "the old value's count given back";
  EXPECT_EQ(second->GetRetainCount(), 2u);
  EXPECT_EQ(Objects(*map).GetEntries().GetSize(), 1u);
  SetObject(type, *map, 5, *second);
  EXPECT_EQ(second->GetRetainCount(), 2u) << "storing what is there keeps its count";

  SetObject(type, *map, 9, null);
  EXPECT_EQ(Objects(*map).GetEntries().GetSize(), 2u) << "the null instance is stored, not removed";
  // Key 4 was not stored; clearing it must leave keys 5 and 9 alone.
  Clear(type, *map, 4);
  EXPECT_EQ(Objects(*map).GetEntries().GetSize(), 2u);
  Clear(type, *map, 5);
  EXPECT_EQ(second->GetRetainCount(), 1u);
  EXPECT_EQ(GetObject(type, *map, 5).Get(), &null);
  SetObject(type, *map, 1, *first);
  // Clear without a key empties the map but keeps its capacity, so refilling it can reuse the
  // room.
  const unsigned int capacity = Objects(*map).GetEntries().GetCapacity();
  Clear(type, *map);
  EXPECT_TRUE(Objects(*map).GetEntries().Empty());
  EXPECT_EQ(Objects(*map).GetEntries().GetCapacity(), capacity);
  EXPECT_EQ(first->GetRetainCount(), 1u);
  EXPECT_EQ(map->GetRetainCount(), 1u) << "every native gave the map's count back";
}

TEST_F(MapTest, ValueLookupsReadTheDefaultAndStoresReuseTheirBuffer) {
  const Type* type = Map(Int32(), Int32());
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  // The stack must return to this size after a store and after a read whose result was popped; a
  // difference would pile up over many calls.
  const unsigned int base = context.GetStack().GetSize();
  EXPECT_EQ(GetValue(type, *map, 3), 0);
  EXPECT_TRUE(Values(*map).GetEntries().Empty());
  SetValue(type, *map, 3, 30);
  EXPECT_EQ(context.GetStack().GetSize(), base) << "map, key and value off the stack";
  EXPECT_EQ(GetValue(type, *map, 3), 30);
  // Taken once key 3 has its entry, so the next store is a pure overwrite.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  SetValue(type, *map, 3, 31);
  EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << "an overwrite allocates nothing";
  EXPECT_EQ(GetValue(type, *map, 3), 31);
  EXPECT_EQ(Values(*map).GetEntries().GetSize(), 1u);
  Clear(type, *map, 8);
  EXPECT_EQ(Values(*map).GetEntries().GetSize(), 1u);
  Clear(type, *map, 3);
  EXPECT_EQ(GetValue(type, *map, 3), 0);
  EXPECT_EQ(context.GetStack().GetSize(), base);
  EXPECT_EQ(map->GetRetainCount(), 1u);
}

// Covers what a script may do on the audio thread: reads that hit, reads that miss and stores over
// existing keys. Adding an entry may allocate and is kept out of the measured part.
TEST_F(MapTest, LookupsAndOverwritesNeitherAllocateNorLock) {
  const Type* objects = Map(Int32(), Box());
  const Type* values = Map(Int32(), Int32());
  Context& context = NewContext();
  Reference<Object> objectMap = objects->factory(context, *objects);
  Reference<Object> valueMap = values->factory(context, *values);
  Reference<Object> box = NewBox(5);
  // Fills the even keys 0 to 62, which makes 32 entries in each map before counting begins.
  for (unsigned int key = 0; key < 64; key += 2) {
    SetObject(objects, *objectMap, key, *box);
    SetValue(values, *valueMap, key, 1);
  }
  long long sum = 0;
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 1000; ++i) {
    // Even keys hit and odd keys miss, so half of the 1000 rounds take each path.
    const unsigned int key = i % 64;
    sum += GetObject(objects, *objectMap, key).Get() == box.Get();
    sum += GetValue(values, *valueMap, key);
    // Clearing the lowest bit turns 7 into 6, so a store lands on an existing even key.
    SetValue(values, *valueMap, key & ~1u, static_cast<int>(i));
    SetObject(objects, *objectMap, key & ~1u, *box);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u) << "hits, misses and stores over existing entries";
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_GT(sum, 0);
  // Still the 32 entries from the setup: the 500 rounds with odd keys added none.
  EXPECT_EQ(Objects(*objectMap).GetEntries().GetSize(), 32u);
}

/// An object that records its number when it ends.
class Recorder final : public Object {
 public:
  // The log is held by reference and written from the destructor, so it has to outlive every
  // recorder and the map that holds them.
  Recorder(std::vector<int>& log, int number) noexcept : mLog(log), mNumber(number) {}
  ~Recorder() override { mLog.push_back(mNumber); }

 private:
  std::vector<int>& mLog;
  int mNumber;
};

// A script reads a map's values in ascending key order; "Clear" and the
// map's end gave them back in the order they came, so a value's release
// (a script object's last count) came in another order than the reads.
TEST_F(MapTest, ClearAndTheMapsEndReleaseObjectValuesInAscendingKeyOrder) {
  const Type* type = Map(Int32(), Box());
  Context& context = NewContext();
  // -1 is the largest key; 7919 scrambles 0..299.
  std::vector<int> keys = {5, -1, 2};
  // 7919 and 300 share no factor, so i * 7919 % 300 takes each value below 300 once. The keys
  // start 10, 129 and so on, and cover 10 to 309 without a duplicate.
  for (int i = 0; i < 300; ++i) keys.push_back(10 + i * 7919 % 300);
  std::vector<int> ascending = keys;
  // Compared as unsigned, -1 becomes 4294967295 and goes last; a signed sort would put it first.
  std::sort(ascending.begin(), ascending.end(),
            [](int a, int b) { return static_cast<unsigned int>(a) < static_cast<unsigned int>(b); });
  // The first pass checks Clear and then the end of a refilled map, the second the end of a map
  // that was not cleared.
  for (const bool clear : {true, false}) {
    std::vector<int> log;
    {
      Reference<Object> map = type->factory(context, *type);
      // No reference is kept here, so the recorder ends, and logs its number, when the map gives
      // up its count.
      for (const int key : keys) SetObject(type, *map, static_cast<unsigned int>(key), *new (Heap{}) Recorder(log, key));
      ASSERT_TRUE(log.empty()) << "the map holds the only counts";
      if (clear) {
        Clear(type, *map);
        EXPECT_EQ(log, ascending) << "Clear";
        EXPECT_EQ(map->GetRetainCount(), 1u);
        log.clear();
        // Stored as 9, then 4, but released as 4, then 9: the order comes from the keys, also
        // after a Clear.
        for (const int key : {9, 4}) SetObject(type, *map, static_cast<unsigned int>(key), *new (Heap{}) Recorder(log, key));
      }
    }
    const std::vector<int> released = clear ? std::vector<int>{4, 9} : ascending;
    EXPECT_EQ(log, released) << "the map's end";
  }
}

// The bytes of a value of any size lie inside the entries: a map of
// 16-byte structures takes its chunks and lists, no block per entry.
TEST_F(MapTest, StructureValuesTakeNoBlockOfTheirOwn) {
  const Type* type = Map(Int32(), ValueType(7306, "Sixteen", 16));
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  // Taken after the map exists, so only what the 1000 stores allocate is counted.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  ValueStack& stack = context.GetStack();
  const ExternalFunction& set = *Find(type, "opSet", 3);
  for (unsigned int key = 0; key < 1000; ++key) {
    PushObject(*map);
    Push(stack, key * 3);
    // A 16-byte value goes on the stack as four words, key to key + 3, which the read below can
    // recognise.
    for (unsigned int word = 0; word < 4; ++word) Push(stack, key + word);
    Call(set);
  }
  // 1000 / 64 allows 15 new allocations, far below one for each entry.
  EXPECT_LE(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live + 1000 / 64)
      << "1,000 entries of 16 bytes in a few chunks";
  PushObject(*map);
  Push(stack, 999u * 3);
  Call(*Find(type, "opGet", 2));
  // The top of the stack is the value's last word, so the words come off as 1002, 1001, 1000 and
  // 999.
  for (unsigned int word = 4; word-- > 0;) EXPECT_EQ(Pop<unsigned int>(stack), 999 + word);
  EXPECT_EQ(Values(*map).GetEntries().GetSize(), 1000u);
}

TEST_F(MapTest, AValueReadStaysInTheRoomKeptForTheResult) {
  // 16 bytes pushed for the 12 of map and key taken: 4 more than the arguments held.
  const Type* type = Map(Int32(), ValueType(7304, "Sixteen", 16));
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  ValueStack& stack = context.GetStack();
  const unsigned int capacity = stack.GetCapacity();
  const Byte* data = stack.GetData();
  // Pushing the 8-byte map and the 4-byte key brings the size to capacity - kNativeRoom. The call
  // takes those 12 bytes and leaves 16, which ends 4 bytes inside the kept room.
  stack.SetSizeForOverwrite(capacity - Context::kNativeRoom - 12);
  PushObject(*map);
  Push(stack, 1u);
  Call(*Find(type, "opGet", 2));
  EXPECT_EQ(stack.GetSize(), capacity - Context::kNativeRoom + 4);
  // An unchanged address matters because a stack that grew during a native would leave pointers
  // into it dangling.
  EXPECT_EQ(stack.GetData(), data) << "the stack did not move";
  EXPECT_EQ(stack.GetCapacity(), capacity);
}

#if defined(VANTOR_ASSERTIONS)
TEST_F(MapTest, AValueReadBeyondTheRoomEndsTheProgramInsteadOfMovingTheStack) {
  const Type* type = Map(Int32(), ValueType(7305, "Sixteen", 16));
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  // The statement runs in a child process, so this test's own stack stays as it was. Map and key
  // fill the child's stack exactly to its capacity; even with their 12 bytes given back, a 16-byte
  // result would pass the end by 4. The pattern is a regular expression, hence the escaped
  // brackets and plus sign.
  EXPECT_DEATH(
      {
        ValueStack& stack = context.GetStack();
        stack.SetSizeForOverwrite(stack.GetCapacity() - 12);
        PushObject(*map);
        Push(stack, 1u);
        Call(*Find(type, "opGet", 2));
      },
      "assertion failed: stack.GetSize\\(\\) \\+ resultSize <= stack.GetCapacity\\(\\)");
}
#endif

TEST_F(MapTest, Int32KeysSortByTheirUnsignedBits) {
  const Type* type = Map(Int32(), Int32());
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  SetValue(type, *map, 5, 50);
  SetValue(type, *map, static_cast<unsigned int>(-1), -10);
  SetValue(type, *map, 0, 7);
  // The form is a 2-byte count followed by key and value pairs, little-endian and without padding.
  // Key -1 was stored second but is written last, as 4294967295.
  EXPECT_EQ(Encoded(type, *map), Packed("<HIiIiIi", "3, 0, 7, 5, 50, 4294967295, -10"));
  EXPECT_EQ(Encoded(type, *map).size(), 2u + 8 * 3);
}

// Entries are packed to the stored sizes: 4 + 1 bytes for the narrow map and 8 + 1 for the broad
// one.
TEST_F(MapTest, ValueEntriesTakeKeyWidthAndValueSizeBytes) {
  const Type* wide = ValueType(7303, "Wide", 8);
  const Type* narrow = Map(Int32(), Registry().GetUInt8());
  const Type* broad = Map(wide, Registry().GetUInt8());
  Context& context = NewContext();
  Reference<Object> bytes = narrow->factory(context, *narrow);
  *Values(*bytes).GetEntries().Retrieve(2u) = 9;
  *Values(*bytes).GetEntries().Retrieve(1u) = 8;
  // Key 2 was added before key 1, yet the bytes start with key 1.
  EXPECT_EQ(Encoded(narrow, *bytes), Packed("<HIBIB", "2, 1, 8, 2, 9"));
  Reference<Object> longs = broad->factory(context, *broad);
  *static_cast<ValueMap<unsigned long long>&>(*longs).GetEntries().Retrieve(1ull << 40) = 3;
  // 1 << 40 does not fit 32 bits, so a key cut to its low half would be written as 0.
  EXPECT_EQ(Encoded(broad, *longs), Packed("<HQB", "1, 1 << 40, 3"));
  EXPECT_EQ(Encoded(broad, *longs).size(), 2u + 9);
}

TEST_F(MapTest, ObjectEntriesHoldTheirValuesForm) {
  const Type* type = Map(Int32(), Box());
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  // The temporary box lives until the end of this statement; from then on the map's count keeps it
  // alive.
  SetObject(type, *map, 7, *NewBox(258));
  SetObject(type, *map, 2, *NewBox(-1));
  const Bytes bytes = Encoded(type, *map);
  EXPECT_EQ(bytes, Packed("<HIiIi", "2, 2, -1, 7, 258"));
  Reference<Object> copy = type->factory(context, *type);
  std::size_t consumed = 0;
  // Decoding fills the map it is given and returns that same object.
  EXPECT_EQ(Decoded(type, *copy, bytes, consumed).Get(), copy.Get());
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(Encoded(type, *copy), bytes);
  // A decoder that failed to make boxes could leave null instances in the entries, so this checks
  // for a real one.
  EXPECT_NE(GetObject(type, *copy, 7).Get(), context.GetNull(Box())) << "each value a box of its own";
}

TEST_F(MapTest, ShortDataKeepsObjectEntriesAndEmptiesValueMaps) {
  const Type* objects = Map(Int32(), Box());
  const Type* values = Map(Int32(), Int32());
  Context& context = NewContext();
  Reference<Object> objectMap = objects->factory(context, *objects);
  Reference<Object> valueMap = values->factory(context, *values);
  std::size_t consumed = 0;
  // The count promises three entries, but the data ends after key 2, before its value. Object
  // entries are added as they are read, so key 1 stays.
  Decoded(objects, *objectMap, Packed("<HIiI", "3, 1, 10, 2"), consumed);
  EXPECT_EQ(Objects(*objectMap).GetEntries().GetSize(), 1u) << "the entry read stays";
  EXPECT_EQ(static_cast<ObjectOf<int>&>(*GetObject(objects, *objectMap, 1)).GetValue(), 10);
  // Two whole entries follow, 16 bytes where three need 24. Not even these are kept, and the
  // cursor stops right behind the count.
  Decoded(values, *valueMap, Packed("<HIiIi", "3, 1, 10, 2, 20"), consumed);
  EXPECT_TRUE(Values(*valueMap).GetEntries().Empty()) << "all or nothing";
  EXPECT_EQ(consumed, 2u) << "the count is consumed";
}

TEST_F(MapTest, TheEmptyFormIsReadOnlyWhenMoreDataFollows) {
  const Type* objects = Map(Int32(), Box());
  const Type* values = Map(Int32(), Int32());
  Context& context = NewContext();
  for (const Type* type : {objects, values}) {
    Reference<Object> map = type->factory(context, *type);
    // Gives the map an entry before each decode, so that being empty afterwards is the decoder's
    // doing.
    SetValueOrObject(type, *map);
    // Starts at a value that is not expected, so the 0 below must have been written by the decode.
    std::size_t consumed = 9;
    Decoded(type, *map, {0, 0}, consumed);
    EXPECT_EQ(consumed, 0u) << "at the end nothing is consumed";
    EXPECT_EQ(Encoded(type, *map), (Bytes{0, 0})) << "emptied first";
    SetValueOrObject(type, *map);
    // One further byte is enough: its value is not read, but it makes the decoder consume the
    // 2-byte count.
    Decoded(type, *map, {0, 0, 0x5A}, consumed);
    EXPECT_EQ(consumed, 2u) << "mid-stream the count is consumed";
    EXPECT_EQ(Encoded(type, *map), (Bytes{0, 0}));
  }
}

TEST_F(MapTest, KeysOutOfOrderStopDecodingThere) {
  const Type* objects = Map(Int32(), Box());
  const Type* values = Map(Int32(), Int32());
  Context& context = NewContext();
  Reference<Object> objectMap = objects->factory(context, *objects);
  Reference<Object> valueMap = values->factory(context, *values);
  // The first list steps back from 5 to 3, the second repeats 5: keys must strictly ascend, so a
  // duplicate stops the decoder as well.
  for (const char* keys : {"3, 1, 10, 5, 50, 3, 30", "3, 1, 10, 5, 50, 5, 51"}) {
    std::size_t consumed = 0;
    Decoded(objects, *objectMap, Packed("<HIiIiIi", keys), consumed);
    // The count takes 2 bytes and the two good entries 8 each, which leaves the third key unread.
    EXPECT_EQ(consumed, 2u + 16) << "the cursor rests on the key out of order: " << keys;
    EXPECT_EQ(Encoded(objects, *objectMap), Packed("<HIiIi", "2, 1, 10, 5, 50")) << keys;
    // The value map stops at the same place but drops the two good entries as well.
    Decoded(values, *valueMap, Packed("<HIiIiIi", keys), consumed);
    EXPECT_TRUE(Values(*valueMap).GetEntries().Empty()) << keys;
    EXPECT_EQ(consumed, 2u + 16) << keys;
  }
}

TEST_F(MapTest, MoreEntriesThanTheCountHoldsFailTheEncoder) {
  const Type* type = Map(Int32(), Registry().GetUInt8());
  Context& context = NewContext();
  Reference<Object> map = type->factory(context, *type);
  auto& entries = Values(*map).GetEntries();
  // Makes 65536 entries, one more than a 2-byte count can express.
  for (unsigned int key = 0; key < 0x10000; ++key) *entries.Push(key) = 0;
  Array<Byte> bytes;
  Data::Encoder encoder(bytes);
  type->encode(*type, *map, encoder);
  EXPECT_TRUE(encoder.IsFailed());
  // The failure comes before any output, so no count or partial entry is left in the buffer.
  EXPECT_TRUE(bytes.Empty());
  // With 65535 entries the count fits again: 2 + 5 * 65535 = 327677 bytes.
  entries.Remove(0);
  EXPECT_EQ(Encoded(type, *map).size(), 2u + 5 * 0xFFFF);
}

/// The byte form of a model: count, then each key and its value.
std::vector<unsigned char> FormOf(const std::map<unsigned int, int>& model) {
  // Writes the low two bytes of the size, so the model may hold at most 65535 entries; the 6000
  // steps of the test below cannot exceed that.
  std::vector<unsigned char> bytes = {static_cast<unsigned char>(model.size()), static_cast<unsigned char>(model.size() >> 8)};
  // The model iterates by ascending unsigned key, the order the encoder uses, so no sort is
  // needed.
  for (const auto& [key, value] : model)
    for (const unsigned int word : {key, static_cast<unsigned int>(value)})
      for (unsigned int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(word >> shift));
  return bytes;
}

// Stores, reads, clears of one key and of all, in random order over keys
// from a narrow range (overwrites) and a wide one (splits of the entries):
// every read and the byte form, in ascending key order, as a std::map has them.
TEST_F(MapTest, RandomStoresReadsAndClearsMatchAStandardMap) {
  const Type* type = Map(Int32(), Int32());
  Context& context = NewContext();
  for (const unsigned int range : {200u, 1u << 31}) {
    Reference<Object> map = type->factory(context, *type);
    std::map<unsigned int, int> model;
    // Seeded with the range, so a failure repeats with the same steps.
    std::mt19937 random(range);
    for (unsigned int step = 0; step < 6000; ++step) {
      const unsigned int key = static_cast<unsigned int>(random()) % range;
      // Of the 20 choices, 0 clears one key, 1 to 7 read and 8 to 19 store, so the map grows more
      // than it shrinks.
      const unsigned int choice = random() % 20;
      if (choice == 0) {
        Clear(type, *map, key);
        model.erase(key);
      } else if (choice == 1 && step % 50 == 0) {
        // Clearing everything also needs a step divisible by 50. On other steps a choice of 1
        // falls through to the read, which gives the map time to fill up.
        Clear(type, *map);
        model.clear();
      } else if (choice < 8) {
        const auto found = model.find(key);
        ASSERT_EQ(GetValue(type, *map, key), found == model.end() ? 0 : found->second) << range;
      } else {
        const int value = static_cast<int>(random());
        SetValue(type, *map, key, value);
        model[key] = value;
      }
    }
    EXPECT_EQ(Values(*map).GetEntries().GetSize(), model.size()) << range;
    EXPECT_EQ(Encoded(type, *map), FormOf(model)) << range;
    EXPECT_EQ(map->GetRetainCount(), 1u) << "every native gave the map's count back";
  }
}

// The interpreter calls the value natives' direct entries on the stack's
// top (word-sized values have their own): over random stores and reads,
// each must leave the bytes and entries the native itself leaves.
TEST_F(MapTest, DirectEntriesOfValueMapsLeaveWhatTheirNativesLeave) {
  // Plain values of 4, 4, 8, 3 and 1 bytes, so both word-sized and other entries are compared.
  const Type* values[] = {Int32(), Registry().GetFloat32(), ValueType(7302, "Eight", 8), ValueType(7303, "Three", 3),
                          Registry().GetUInt8()};
  std::vector<const Type*> types;
  for (const Type* value : values) types.push_back(Map(Int32(), value));
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  // A direct entry gets the address of the stack's top and returns the new top. It does not change
  // the stack's size itself, so the caller must set it from the returned address.
  const auto direct = [&](const ExternalFunction& native) {
    stack.SetSizeForOverwrite(static_cast<unsigned int>(native.direct(native, stack.GetData() + stack.GetSize()) -
                                                        stack.GetData()));
  };
  std::mt19937 random(7);
  for (const Type* type : types) {
    const ExternalFunction& get = *Find(type, "opGet", 2);
    const ExternalFunction& set = *Find(type, "opSet", 3);
    ASSERT_NE(get.direct, nullptr);
    ASSERT_NE(set.direct, nullptr);
    // The size on the stack, which can be larger than the stored size. It must not exceed the 8
    // random bytes made for each step.
    const unsigned int slot = set.parameters[2].type->size;
    // Both maps receive the same operations, the first through Call and the second through the
    // direct entry.
    Reference<Object> maps[2] = {type->factory(context, *type), type->factory(context, *type)};
    for (unsigned int step = 0; step < 3000; ++step) {
      const unsigned int key = static_cast<unsigned int>(random()) % 300;
      const bool store = random() % 2 == 0;
      unsigned char bytes[8];
      for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
      std::vector<unsigned char> left[2];
      for (unsigned int way = 0; way < 2; ++way) {
        const unsigned int base = stack.GetSize();
        PushObject(*maps[way]);
        Push(stack, key);
        if (store)
          for (unsigned int i = 0; i < slot; ++i) Push(stack, bytes[i]);
        const ExternalFunction& native = store ? set : get;
        if (way == 0)
          Call(native);
        else
          direct(native);
        // Keeps what lies above the old top: the value after a read, and nothing after a store.
        left[way].assign(stack.GetData() + base, stack.GetData() + stack.GetSize());
        // Drops the result, so the second way starts from the same stack as the first.
        stack.SetSizeForOverwrite(base);
      }
      ASSERT_EQ(left[0], left[1]) << type->GetName().GetData() << " at step " << step;
    }
    // Equal stack bytes do not prove equal stores, so the final entries are compared too.
    EXPECT_EQ(Encoded(type, *maps[0]), Encoded(type, *maps[1])) << type->GetName().GetData();
    EXPECT_EQ(maps[1]->GetRetainCount(), 1u) << "the direct entries gave the map's count back";
  }
}

TEST_F(MapTest, ATrackedMapDropsItsEntriesWhenItsContextEnds) {
  const Type* tracked = Map(Int32(), Registry().GetObject());
  const Type* untracked = Map(Int32(), Box());
  Context& context = NewContext();
  Reference<Object> map = tracked->factory(context, *tracked);
  auto& cyclic = static_cast<ObjectMap<unsigned int, true>&>(*map);
  // The factory enters a tracked map in its context's list, which is how the context can reach it
  // when it ends.
  EXPECT_EQ(context.GetTrackingList().GetFirst(), &cyclic.GetToken());
  // The map now holds itself: one count is the local reference, the other its own entry, which
  // would keep it alive forever.
  SetObject(tracked, *map, 1, *map);
  EXPECT_EQ(map->GetRetainCount(), 2u);
  // Returns true for a tracked map and drops its entries. The local reference keeps the map alive
  // while its own entry gives up the other count.
  EXPECT_TRUE(map->OnReleaseData(nullptr));
  EXPECT_TRUE(cyclic.GetEntries().Empty());
  EXPECT_EQ(map->GetRetainCount(), 1u) << "the cycle is broken";

  Reference<Object> boxes = untracked->factory(context, *untracked);
  Reference<Object> box = NewBox(4);
  SetObject(untracked, *boxes, 1, *box);
  // An untracked map answers false and keeps its entries; ordinary counting frees them when the
  // map ends.
  EXPECT_FALSE(boxes->OnReleaseData(nullptr));
  EXPECT_EQ(Objects(*boxes).GetEntries().GetSize(), 1u) << "no cycle can run through boxes";
}

}  // namespace
}  // namespace Vantor::VM::Detail

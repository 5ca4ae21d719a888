/*
 * Tests allocations from C++ by calling the registered natives on a context's value stack, without
 * script source. A test first instantiates the types it needs, then links an empty executable and
 * makes a context over them, and only then creates objects. The caller pushes a retained receiver
 * and the arguments, and the native consumes them and leaves its result. Casts to the matching C++
 * instance let the tests look at slots and counts directly, while other tests use the constructors
 * or the type's encode and decode functions.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/Allocation.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/tests/EmptyExecutable.h"
#include "framework/script/binder/tests/StackRoom.h"
#include "framework/script/tests/PythonStruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;
using Testing::Packed;

/// An environment with the core library, where Allocation instances are made.
class AllocationTest : public ::testing::Test {
 protected:
  AllocationTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { BindCore(*mEnvironment); }

  Bindings& Registry() const { return *mEnvironment; }

  // Gives null when the element's size class has no value kind, as for a two-byte structure.
  const Type* Instance(const Type* element) {
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Allocation")}, ViewOf(arguments));
  }

  /// A context over everything registered so far.
  Context& NewContext() {
    // Types have to be instantiated before this call to be part of the link. The returned
    // reference is valid only as long as mContext holds the context.
    mExecutable = LinkEmptyExecutable(Registry());
    mContext = mExecutable->CreateContext();
    return *mContext;
  }

  const ExternalFunction& Native(const Type* type, const char* name, Key32 nameSpace) const {
    // "opCreate" makes the type (the array of its element type is made from one);
    // every other native takes it first.
    const bool creates = Key32(name) == Key32("opCreate");
    // Instances share their method names, and each type's "opCreate" sits in the same global
    // namespace, so the name alone does not decide. The type in the result or first parameter
    // picks the right overload.
    for (const auto& item : Registry().GetExternalFunctions({nameSpace, Key32(name)}, 1))
      if (!item.value.parameters.Empty() && (creates ? item.value.result.type : item.value.parameters[0].type) == type)
        return item.value;
    // ADD_FAILURE records the failure without leaving the function, and a reference has to be
    // returned, so the first table entry fills in.
    ADD_FAILURE() << "no " << name;
    return Registry().GetExternalFunctionTable()[0].value;
  }

  /// "opCreate" of the type with a size: the new allocation, with the stack's count.
  Reference<Object> Create(const Type* type, int size) {
    // Needs a context from NewContext. This native is not a fast one: its binder takes the
    // function entry and the context, not just the stack.
    const ExternalFunction& create = Native(type, "opCreate", kGlobalNamespace);
    Push(mContext->GetStack(), size);
    reinterpret_cast<ContextBinderEntry>(create.binder)(create, *mContext);
    // The native leaves an owned reference on the stack. The local adds its own before the stack's
    // is released, so the object never drops to zero and the caller receives it with a count of 1.
    Object* made = Pop<Object*>(mContext->GetStack());
    Reference<Object> held(made);
    made->Release();
    return held;
  }

  // The caller pushes the receiver and arguments beforehand and pops the result afterwards.
  // Methods are looked up in the type's own namespace, unlike "opCreate".
  void CallFast(const Type* type, const char* name) {
    reinterpret_cast<FastBinderEntry>(Native(type, name, type->nameSpace).binder)(mContext->GetStack());
  }

  // Only for instances with value elements; an instance over String has no encode function to
  // call.
  static std::vector<Byte> Encoded(const Type* type, const Object& allocation) {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    type->encode(*type, allocation, encoder);
    return std::vector<Byte>(bytes.begin(), bytes.end());
  }

  // Members are destroyed in reverse order: the context goes first, then the executable, the
  // environment and finally the library they were built on.
  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
};

TEST_F(AllocationTest, SizeClassesFindTheirValueKind) {
  std::vector<unsigned int> found;
  for (unsigned int size = 0; size < 256; ++size) {
    const int kind = FindValueKind(size);
    if (kind < 0) continue;
    // A kind is an index into kValueSlotSizes, so lookup and table must agree on each size. Sizes
    // between the listed ones have no kind: 2 and 12 are refused, while a 12-byte structure padded
    // to 16 is accepted.
    EXPECT_EQ(kValueSlotSizes[kind], size);
    found.push_back(size);
  }
  EXPECT_EQ(found, (std::vector<unsigned int>{1, 4, 8, 16, 24, 32, 64}));
}

TEST_F(AllocationTest, NativeInstancesHaveTheLayoutOfTheirKind) {
  // These checks run at compile time. Element types of one kind share a layout, which is what lets
  // the tests below view an Int32 allocation through IntegralOfSize<4>.
  static_assert(sizeof(Allocation<String>) == sizeof(Allocation<NonCircularObject>));
  static_assert(sizeof(Allocation<Data::Dynamic>) == sizeof(Allocation<Object>));
  static_assert(Allocation<Data::Dynamic>::kTracked && !Allocation<String>::kTracked);
  static_assert(sizeof(Allocation<int>) == sizeof(Allocation<IntegralOfSize<4>>));
  static_assert(std::is_same_v<Allocation<float>::Kind, IntegralOfSize<4>>);
  static_assert(std::is_same_v<Allocation<Key32>::Kind, IntegralOfSize<4>>);
  static_assert(std::is_same_v<Allocation<unsigned char>::Kind, IntegralOfSize<1>>);
  // Only an allocation whose elements may refer back to it needs the Circular base; the cycle test
  // below relies on it.
  static_assert(std::is_base_of_v<Circular, Allocation<Object>>);
  static_assert(!std::is_base_of_v<Circular, Allocation<NonCircularObject>>);
  SUCCEED();
}

TEST_F(AllocationTest, AnInstanceRegistersItsTypeAndMethods) {
  const Type* type = Instance(Registry().GetInt32());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(std::string(type->GetName().GetData(), type->GetName().GetSize()), "Allocation@Int32");
  EXPECT_TRUE(type->flags & Type::kNonCircular);
  EXPECT_TRUE(type->flags & Type::kThreadsafe);
  // The two bytes are the slot size and the value size. They are equal for Int32; a structure of
  // 12 value bytes in a 16-byte slot gives 16 and 12.
  EXPECT_TRUE(type->defaultValue == ViewOf({Byte{4}, Byte{4}}));
  ASSERT_EQ(type->members.GetSize(), 1u);
  EXPECT_EQ(type->members[0].name, Key32("size"));
  EXPECT_EQ(type->members[0].variable.type, Registry().GetInt32());
  EXPECT_TRUE(type->members[0].variable.IsReadOnly());
  // The "size" member is a read-only view of the count field inside the object, so reading it
  // needs no native call.
  EXPECT_EQ(type->members[0].variable.GetOffset(), Allocation<IntegralOfSize<4>>::CountOffset());
  EXPECT_NE(type->encode, nullptr);
  EXPECT_NE(type->decode, nullptr);
  const ExternalFunction& create = Native(type, "opCreate", kGlobalNamespace);
  EXPECT_FALSE(create.fast);
  EXPECT_EQ(create.templateArguments.GetSize(), 1u);
  // Creation carries the same slot and value sizes in its payload as the type has in its default
  // value.
  EXPECT_TRUE(create.payload == type->defaultValue);
  for (const char* name : {"GetSize", "Wipe", "opGet", "opSet"}) {
    const ExternalFunction& method = Native(type, name, type->nameSpace);
    EXPECT_TRUE(method.fast) << name;
    EXPECT_TRUE(method.IsMethod()) << name;
  }
  const Type* strings = Instance(Registry().GetString());
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->encode, nullptr);
  EXPECT_TRUE(strings->flags & Type::kNonCircular);
  const Type* objects = Instance(Registry().GetObject());
  ASSERT_NE(objects, nullptr);
  // An Object element can lead back to the allocation, so this instance must not be flagged as
  // free of cycles, unlike the Int32 and String ones.
  EXPECT_FALSE(objects->flags & Type::kNonCircular);
}

TEST_F(AllocationTest, StructuresOfNoKindGetNoType) {
  constexpr Byte two[2] = {};
  const Type* pair = Registry().RegisterValueType(7001, kGlobalNamespace, "Pair", ViewOf(two), {});
  EXPECT_EQ(Instance(pair), nullptr);
  constexpr Byte sixteen[16] = {};
  Type& triple = const_cast<Type&>(*Registry().RegisterValueType(7002, kGlobalNamespace, "Triple", ViewOf(sixteen), {}));
  // Set before the type is instantiated, because the instance takes its value size from here: 12
  // of the 16 bytes are value, the rest padding.
  triple.dataSize = 12;
  const Type* type = Instance(&triple);
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->defaultValue == ViewOf({Byte{16}, Byte{12}}));
}

TEST_F(AllocationTest, CreatedSizesAreAsAskedAtLeastOne) {
  const Type* type = Instance(Registry().GetInt32());
  Context& context = NewContext();
  struct Case {
    int size;
    unsigned int count;
  };
  for (const Case& test : {Case{0, 1}, Case{3, 3}, Case{65535, 65535}}) {
    Reference<Object> made = Create(type, test.size);
    ASSERT_EQ(&made->GetClass(), type->objectClass);
    EXPECT_EQ(made->GetOwner(), context.GetId());
    unsigned int size = 0;
    // Reads the count through the registered member offset, so a wrong offset would show up here
    // even if GetSize were right.
    std::memcpy(&size, reinterpret_cast<const Byte*>(made.Get()) + type->members[0].variable.GetOffset(), 4);
    EXPECT_EQ(size, test.count) << test.size;
    Push(context.GetStack(), made.Get());
    // Pushing a pointer does not add a reference, and the native releases its receiver. This
    // Retain supplies that reference and leaves the one in the local untouched.
    made->Retain();
    CallFast(type, "GetSize");
    EXPECT_EQ(Pop<int>(context.GetStack()), static_cast<int>(test.count));
  }
  // The null instance of the type: one zero element.
  auto* null = static_cast<Allocation<IntegralOfSize<4>>*>(context.GetNull(type));
  // The context's null object for the type has one element, the same count as a creation with size
  // 0.
  EXPECT_EQ(null->GetCount(), 1u);
  EXPECT_EQ(&null->GetClass(), type->objectClass);
}

TEST_F(AllocationTest, IndicesWrapUnsignedModuloTheCount) {
  const Type* type = Instance(Registry().GetInt32());
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  Reference<Object> made = Create(type, 3);
  auto& allocation = static_cast<Allocation<IntegralOfSize<4>>&>(*made);
  // Each slot holds its own index, so the value read back names the slot that was reached.
  for (int i = 0; i < 3; ++i) std::memcpy(allocation.GetSlots()[i].bytes, &i, 4);
  const auto get = [&](int index) {
    made->Retain();
    Push(stack, made.Get());
    Push(stack, index);
    CallFast(type, "opGet");
    return Pop<int>(stack);
  };
  EXPECT_EQ(get(5), 2);
  // As unsigned, -1 is 4294967295, which 3 divides evenly, so slot 0 is read. A signed remainder
  // would not give this slot.
  EXPECT_EQ(get(-1), 0);
  made->Retain();
  Push(stack, made.Get());
  // Index 7 wraps to slot 1, which get(1) confirms below.
  Push(stack, 7);
  Push(stack, 9);
  CallFast(type, "opSet");
  EXPECT_EQ(get(1), 9);
  made->Retain();
  Push(stack, made.Get());
  CallFast(type, "Wipe");
  EXPECT_EQ(get(1), 0);
  // Only the local is left: each call has given back the receiver reference pushed for it.
  EXPECT_EQ(made->GetRetainCount(), 1u);
}

TEST_F(AllocationTest, ObjectSlotsCountTheirElements) {
  const Type* type = Instance(Registry().GetString());
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  Reference<Object> made = Create(type, 2);
  // The context's null String, expected in slots that hold no other element.
  Object* null = context.GetNull(Registry().GetString());
  Reference<String> text(new (Heap{}) String(WStringView(L"text")));
  const auto set = [&](int index, Object& element) {
    made->Retain();
    Push(stack, made.Get());
    Push(stack, index);
    // The element needs a reference of its own for the stack, just as the receiver does.
    element.Retain();
    Push(stack, &element);
    CallFast(type, "opSet");
  };
  set(0, *text);
  set(1, *text);
  // One reference for the local and one for each of the two slots; those pushed for the calls are
  // gone.
  EXPECT_EQ(text->GetRetainCount(), 3u);
  set(1, *text);
  EXPECT_EQ(text->GetRetainCount(), 3u) << "storing the element already there keeps its count";
  made->Retain();
  Push(stack, made.Get());
  CallFast(type, "Wipe");
  EXPECT_EQ(text->GetRetainCount(), 1u);
  made->Retain();
  Push(stack, made.Get());
  Push(stack, 0);
  CallFast(type, "opGet");
  Object* got = Pop<Object*>(stack);
  // A wiped slot holds the null object of the element type, not a null pointer, so a read still
  // yields an object.
  EXPECT_EQ(got, null);
  // "opGet" hands out an owned reference, which the caller has to release.
  got->Release();
}

/// A heap object that records its deletion.
std::vector<const Object*> gDeleted;
class Probe : public Object {
  VANTOR_OBJECT_CLASS(Probe, Object, "AllocationProbe")
 public:
  void OnDelete() const override {
    // The recorded addresses are only compared later, never followed, since the objects are gone
    // by then.
    gDeleted.push_back(this);
    Object::OnDelete();
  }
};

TEST_F(AllocationTest, TheBufferFormTakesItsReferencesOverAndEndsWithTheLast) {
  Context& context = NewContext();
  const Type& element = *Registry().GetObject();
  Object* null = context.GetNull(&element);
  {
    // Even an empty buffer makes one slot, filled with the null object passed in.
    Array<Reference<Object>> empty;
    Allocation<NonCircularObject> one(context, {element, *null}, std::move(empty));
    EXPECT_EQ(one.GetCount(), 1u);
    EXPECT_EQ(one.GetSlots()[0].Get(), null);
  }
  // The list is global, so it is emptied before the part that counts on it.
  gDeleted.clear();
  auto* first = new (Heap{}) Probe();
  auto* second = new (Heap{}) Probe();
  {
    Array<Reference<Object>> buffer;
    // The buffer holds the only reference to each probe; the raw pointers above own nothing.
    buffer.Append(Reference<Object>(first));
    buffer.Append(Reference<Object>(second));
    Allocation<NonCircularObject> two(context, {element, *null}, std::move(buffer));
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(two.GetCount(), 2u);
    // Still 1, so the reference was moved out of the buffer and not copied.
    EXPECT_EQ(first->GetRetainCount(), 1u);
    EXPECT_EQ(two.GetSlots()[1].Get(), second);
  }
  EXPECT_EQ(gDeleted, (std::vector<const Object*>{second, first})) << "the last slot goes first";
}

TEST_F(AllocationTest, ACycleThroughAnAllocationEndsWithItsContext) {
  const Type* type = Instance(Registry().GetObject());
  // Taken after the type is instantiated and before the context exists, so the comparison at the
  // end covers just the executable, the context and what was created in them.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  {
    Context& context = NewContext();
    Reference<Object> made = Create(type, 2);
    auto& allocation = static_cast<Allocation<Object>&>(*made);
    allocation.At(1) = made.Get();
    // One reference from the local and one from the allocation's own slot. When the local goes,
    // the slot still holds the object, so counting alone would never free it.
    EXPECT_EQ(made->GetRetainCount(), 2u);
    // The allocation is registered with its context, which is how the context can find it after
    // the last outside reference is gone.
    EXPECT_EQ(context.GetTrackingList().GetFirst(), &allocation.GetToken());
  }
  // The context goes first, and with it the cycle; the executable it was made from follows.
  mContext = nullptr;
  mExecutable = nullptr;
  EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live);
}

TEST_F(AllocationTest, ValueKindsEncodeTheirCountAndValueBytes) {
  const Type* ints = Instance(Registry().GetInt32());
  const Type* bytes = Instance(Registry().GetUInt8());
  constexpr Byte sixteen[16] = {};
  Type& triple = const_cast<Type&>(*Registry().RegisterValueType(7003, kGlobalNamespace, "Triple", ViewOf(sixteen), {}));
  triple.dataSize = 12;
  const Type* triples = Instance(&triple);
  Context& context = NewContext();

  Reference<Object> three = Create(ints, 3);
  auto& numbers = static_cast<Allocation<IntegralOfSize<4>>&>(*three);
  const int values[] = {1, 2, 258};
  std::memcpy(numbers.GetSlots(), values, sizeof values);
  EXPECT_EQ(Encoded(ints, *three), Packed("<Hiii", "3, 1, 2, 258"));
  // The same bytes written out: a two-byte count, low byte first, then four bytes an element. 258
  // is 0x0102 and so ends as 2, 1, 0, 0.
  EXPECT_EQ(Encoded(ints, *three), (std::vector<Byte>{3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 0}));

  Reference<Object> one = Create(bytes, 1);
  static_cast<Allocation<IntegralOfSize<1>>&>(*one).GetSlots()[0].bytes[0] = 7;
  EXPECT_EQ(Encoded(bytes, *one), (std::vector<Byte>{1, 0, 7}));

  Reference<Object> pair = Create(triples, 2);
  auto& wide = static_cast<Allocation<IntegralOfSize<16>>&>(*pair);
  // The -1 lies in the padding past the 12 value bytes and must not be encoded. The output is 2 +
  // 2 * 12 = 26 bytes long.
  const int first[] = {1, 2, 3, -1}, second[] = {4, 5, 6, -1};
  std::memcpy(wide.GetSlots()[0].bytes, first, 16);
  std::memcpy(wide.GetSlots()[1].bytes, second, 16);
  const std::vector<Byte> encoded = Encoded(triples, *pair);
  EXPECT_EQ(encoded, Packed("<Hiiiiii", "2, 1, 2, 3, 4, 5, 6"));
  Data::Decoder decoder(ArrayViewOfType<const Byte>(encoded.data(), static_cast<unsigned int>(encoded.size())));
  Reference<Object> decoded = triples->decode(context, *triples, *pair, decoder);
  EXPECT_TRUE(decoder.AtEnd());
  auto& back = static_cast<Allocation<IntegralOfSize<16>>&>(*decoded);
  int slot[4];
  std::memcpy(slot, back.GetSlots()[1].bytes, 16);
  EXPECT_EQ(slot[2], 6);
  EXPECT_EQ(slot[3], 0) << "the bytes past the value size stay zero";
  EXPECT_EQ(&decoded->GetClass(), triples->objectClass);
  // A decoded allocation belongs to the context passed to decode, like one made by "opCreate".
  EXPECT_EQ(decoded->GetOwner(), context.GetId());
}

TEST_F(AllocationTest, DecodingShortInputKeepsOrZeroes) {
  const Type* ints = Instance(Registry().GetInt32());
  Context& context = NewContext();
  // Five elements, a count none of the inputs announces, so a kept object is easy to tell from a
  // new one.
  Reference<Object> current = Create(ints, 5);
  struct Case {
    std::vector<Byte> input;
    bool keepsCurrent;
    unsigned int count;
    unsigned int consumed;
    int firstValue;
  };
  // In the first row two elements need 8 bytes but 4 follow, so the count is consumed and both
  // elements stay zero. In the second nothing follows the count, so the current object is kept and
  // nothing is consumed. A count of 0 gives one zero element. The fourth row takes 2 + 4 bytes and
  // leaves the trailing 8 unread.
  const Case cases[] = {
      {{2, 0, 1, 2, 3, 4}, false, 2, 2, 0},
      {{2, 0}, true, 5, 0, 0},
      {{0, 0, 9}, false, 1, 2, 0},
      {{1, 0, 5, 0, 0, 0, 8}, false, 1, 6, 5},
      {{}, true, 5, 0, 0},
  };
  for (const Case& test : cases) {
    Data::Decoder decoder(ArrayViewOfType<const Byte>(test.input.data(), static_cast<unsigned int>(test.input.size())));
    Reference<Object> decoded = ints->decode(context, *ints, *current, decoder);
    EXPECT_EQ(decoded.Get() == current.Get(), test.keepsCurrent) << test.input.size();
    auto& allocation = static_cast<Allocation<IntegralOfSize<4>>&>(*decoded);
    EXPECT_EQ(allocation.GetCount(), test.count);
    EXPECT_EQ(test.input.size() - decoder.GetRemaining(), test.consumed);
    int first = -1;
    std::memcpy(&first, allocation.GetSlots()[0].bytes, 4);
    EXPECT_EQ(first, test.firstValue);
  }
}

TEST_F(AllocationTest, MoreElementsThanTheCountHoldsFailTheEncoder) {
  const Type* ints = Instance(Registry().GetInt32());
  Context& context = NewContext();
  // Built with the constructor, since a script's creation refuses this size. The in-memory count
  // can hold 70000, but the encoded one has only 16 bits.
  Allocation<IntegralOfSize<4>> large(context, {4, 4}, 70000);
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  ints->encode(*ints, large, encoder);
  EXPECT_TRUE(encoder.IsFailed());
  // The failure comes before any output, so not even a truncated count is written.
  EXPECT_TRUE(bytes.Empty());
}

}  // namespace
}  // namespace Vantor::VM::Detail

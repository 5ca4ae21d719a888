/*
 * Calls the array natives directly, without a script, and checks elements, sizes, capacities and
 * storage for object and value elements alike. ArrayEnvironment supplies types and a context, Kit
 * turns small ids into elements of one kind and back, and ArrayKindTest runs a table of steps on
 * numbered arrays, so that one table serves all kinds. The typed tests after it cover arrays
 * without storage and views at the end of their storage, and the last group checks retain counts,
 * exact sizes and the release of a cycle. Array types must be instantiated before the context is
 * created.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/tests/EmptyExecutable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <sstream>
#include <string>
#include <vector>

// The array natives of every element kind, driven by one table of
// operation sequences: the two object kinds over distinct Strings, the value
// kinds over patterned N-byte values.

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

/// An environment with the core library and a context over it.
class ArrayEnvironment {
 public:
  // The library is acquired before the environment that is bound to it, and by member order it is
  // also released last.
  ArrayEnvironment() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { BindCore(*mEnvironment); }

  Bindings& Registry() const { return *mEnvironment; }
  TBindings& Environment() const { return *mEnvironment; }

  const Type* ArrayOf(const Type* element) const {
    // Lives for the duration of the call, which receives a view of it.
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Array")}, ViewOf(arguments));
  }
  /// A value type of exactly n bytes (n of them used unless told).
  const Type* ValueType(unsigned int n, unsigned int used = 0) const {
    // Sizes 1 and 4 use the built-in integer types; other sizes get a registered type whose
    // default value is n zero bytes. Id and name are both derived from n and used, so different
    // pairs do not collide.
    if (n == 1) return Registry().GetUInt8();
    if (n == 4 && !used) return Registry().GetInt32();
    std::vector<Byte> zeros(n);
    const std::string name = "Value" + std::to_string(n) + "_" + std::to_string(used);
    mNames.push_back(name);
    Type& type = const_cast<Type&>(*Registry().RegisterValueType(
        0x7A000 + n * 100 + used, kGlobalNamespace, CStringView(mNames.back().c_str()), {zeros.data(), n}, {}));
    // Without this the value fills its slot; a smaller number makes the remaining bytes padding.
    if (used) type.dataSize = static_cast<unsigned char>(used);
    return &type;
  }
  /// A context over everything registered so far.
  Context& NewContext() {
    // Linking comes after the registrations, so a type added later calls for a new context.
    mExecutable = LinkEmptyExecutable(Registry());
    mContext = mExecutable->CreateContext();
    return *mContext;
  }
  Context& GetContext() const { return *mContext; }
  // The context is dropped before the executable it was created from. Tests call this to see what
  // the end of a context frees.
  void EndContext() {
    mContext = Reference<Context>();
    mExecutable = Reference<ExecutableImpl>();
  }

 private:
  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
  // A list keeps its strings in place as it grows, so views of earlier names stay valid; the
  // characters of short strings in a vector would move. It is mutable because ValueType is const.
  mutable std::list<std::string> mNames;
};

/// The elements of one kind by id: distinct Strings, or N bytes patterned
/// from the id; id -1 is the null element (or zero bytes).
template <class Kind>
class Kit {
 public:
  using X = GenericDynamicArrayX<Kind>;
  using Array = ArrayOfKind<Kind>;
  using Element = typename Array::Element;
  // True for the two kinds whose slots hold objects. Code below branches on it at compile time,
  // because the natives for objects and for values differ in name and parameters.
  static constexpr bool kObjects = Array::kObjects;

  // Chooses an element type to match Kind and instantiates the array type over it. This needs no
  // context yet, whereas Make for a negative id of an object kind does.
  explicit Kit(ArrayEnvironment& environment) : mEnvironment(environment) {
    if constexpr (std::is_same_v<Kind, NonCircularObject>)
      mElement = environment.Registry().GetString();
    else if constexpr (std::is_same_v<Kind, Object>)
      mElement = environment.Registry().GetObject();
    else
      mElement = environment.ValueType(sizeof(Kind));
    mArray = environment.ArrayOf(mElement);
    // The creating natives take their array type from the function's result, so this small
    // function is enough to call them.
    mFunction.result = Argument(mArray);
  }

  const Type* GetArrayType() const { return mArray; }
  const Type* GetElementType() const { return mElement; }
  const ExternalFunction& Function() const { return mFunction; }

  // Gives the same object, or equal bytes, each time it is called with the same id. The pool holds
  // a count on its Strings, so their addresses stay fixed for the life of the kit, even when the
  // vector grows.
  Element Make(int id) {
    if constexpr (kObjects) {
      if (id < 0) return *mEnvironment.GetContext().GetNull(mElement);
      // All pooled Strings have the same text, so tests tell them apart by address. It also means
      // that array comparison, which finds elements 1 and 3 unequal, goes by identity for objects.
      while (mPool.size() <= static_cast<std::size_t>(id))
        mPool.emplace_back(new (Heap{}) String(WStringView(L"element")));
      return *mPool[static_cast<std::size_t>(id)];
    } else {
      Kind value{};
      if (id >= 0)
        for (unsigned int i = 0; i < sizeof(Kind); ++i) value.bytes[i] = static_cast<Byte>(id * 31 + i + 1);
      return value;
    }
  }
  /// The id of an element, -1 for null, -2 for anything else.
  int IdOf(Element element) {
    // Tries the null element first and then ids 0 to 15, more than the table uses. For objects
    // this fills the pool as it goes, which is harmless because pooled objects keep their
    // addresses.
    for (int id = -1; id < 16; ++id) {
      if constexpr (kObjects) {
        if (&Make(id) == &element) return id;
      } else {
        const Kind made = Make(id);
        if (std::memcmp(&made, &element, sizeof(Kind)) == 0) return id;
      }
    }
    return -2;
  }

 private:
  ArrayEnvironment& mEnvironment;
  const Type* mElement = nullptr;
  const Type* mArray = nullptr;
  ExternalFunction mFunction;
  std::vector<Reference<Object>> mPool;
};

enum class Op {
  kNew,        // target = a new array
  kPush,       // push element a
  kSetSize,    // SetSize(a)
  kSet,        // Set(a, element b)
  kGet,        // Get(a) is element b
  kRemove,     // Remove(a)
  kSetOffset,  // SetOffset(a)
  kRange,      // target = CreateFromArrayWithRange(array a, start b, count c)
  kCopy,       // target = Copy(array a)
  kClone,      // target = CreateClone(array a)
  kAdopt,      // target = CreateFromAllocation(GetData of array a)
  kVaradic,    // target = opCreateArray of elements 0 .. a - 1
  kClear,
  kPop,
  kWipe,
  kFill,       // Fill(element a)
  kJoin,       // target = Join(array a, array b)
  kJoinNone,   // target = Join()
  kEqual,      // opEqual(target, array a) is b
  kSameData,   // GetData of target and of array a are one object: b
  kKeepData,   // remembers target's storage
  kDataKept,   // target's storage is the remembered one: a
};

// One operation and what should hold after it. {Op::kPush, 0, 2, 0, 0, "0 1 2", 6} pushes element
// 2 onto array 0 and then expects three elements and 6 slots; the two zeros are unused fields. An
// empty content string is a check for an empty array, unlike null, which skips the check.
struct Step {
  Op op;
  int target;
  int a = 0;
  int b = 0;
  int c = 0;
  /// The visible elements afterwards as ids ("n" null), or null for no
  /// check; "objects|values" where the kinds differ.
  const char* content = nullptr;
  /// The capacity afterwards, or -1 for no check.
  int capacity = -1;
};

// Steps build on one another within a sequence, and each sequence starts with no arrays. Targets 0
// to 3 are free to use; slot 4 belongs to Joined.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// clang-format off
const Sequence kSequences[] = {
    {"a new array, then seven pushes grow to 2, 6 and 14 slots",
     {{Op::kNew, 0, 0, 0, 0, "", 0}, {Op::kGet, 0, 7, -1},
      {Op::kPush, 0, 0, 0, 0, "0", 2}, {Op::kPush, 0, 1, 0, 0, "0 1", 2}, {Op::kPush, 0, 2, 0, 0, "0 1 2", 6},
      {Op::kPush, 0, 3, 0, 0, nullptr, 6}, {Op::kPush, 0, 4, 0, 0, nullptr, 6}, {Op::kPush, 0, 5, 0, 0, nullptr, 6},
      {Op::kPush, 0, 6, 0, 0, "0 1 2 3 4 5 6", 14}}},
    {"SetSize beyond the size moves to max(2 x size, n) fresh slots, a shrink keeps them",
     {{Op::kNew, 0}, {Op::kPush, 0, 1}, {Op::kPush, 0, 2}, {Op::kPush, 0, 3, 0, 0, "1 2 3", 6}, {Op::kKeepData, 0},
      {Op::kSetSize, 0, 5, 0, 0, "1 2 3 n n", 6}, {Op::kDataKept, 0, 0}, {Op::kKeepData, 0},
      {Op::kSetSize, 0, 2, 0, 0, "1 2", 6}, {Op::kDataKept, 0, 1}, {Op::kSetSize, 0, 3, 0, 0, "1 2 n", 4}}},
    {"indices wrap unsigned modulo the size",
     {{Op::kVaradic, 0, 3, 0, 0, "0 1 2", 3}, {Op::kGet, 0, 5, 2}, {Op::kGet, 0, -1, 0}, {Op::kGet, 0, 3, 0},
      {Op::kSet, 0, 7, 9, 0, "0 9 2"}}},
    {"Remove moves the later elements down and parks the removed one past the end",
     {{Op::kVaradic, 0, 3}, {Op::kRemove, 0, 3, 0, 0, "0 1 2"}, {Op::kRemove, 0, -1, 0, 0, "0 1 2"},
      {Op::kRemove, 0, 0, 0, 0, "1 2", 3}, {Op::kGet, 0, 2, 1}, {Op::kAdopt, 1, 0, 0, 0, "1 2 0|1 2 2", 3}}},
    {"SetOffset counts from the span start and clamps the size",
     {{Op::kVaradic, 0, 5, 0, 0, nullptr, 5}, {Op::kSetOffset, 0, 2, 0, 0, "2 3 4", 3}, {Op::kGet, 0, 0, 2},
      {Op::kSetOffset, 0, 1, 0, 0, "1 2 3", 4}, {Op::kSetOffset, 0, 9, 0, 0, "", 0}, {Op::kGet, 0, 0, -1}}},
    {"a range shares its source's storage until a push moves it",
     {{Op::kVaradic, 0, 5}, {Op::kRange, 1, 0, 2, 10, "2 3 4", 3}, {Op::kSameData, 1, 0, 1},
      {Op::kSet, 1, 0, 9, 0, "9 3 4"}, {Op::kGet, 0, 2, 9}, {Op::kPush, 1, 8, 0, 0, "9 3 4 8", 8},
      {Op::kSameData, 1, 0, 0}, {Op::kSet, 1, 0, 7}, {Op::kRange, 2, 0, 0, 5, "0 1 9 3 4"},
      {Op::kRange, 3, 0, 7, 1, "", 0}, {Op::kSameData, 3, 0, 1}, {Op::kRange, 3, 0, 4, 0, "", 0}}},
    {"Copy is independent, a clone shares",
     {{Op::kVaradic, 0, 3}, {Op::kCopy, 1, 0, 0, 0, "0 1 2", 3}, {Op::kSameData, 1, 0, 0}, {Op::kSet, 1, 0, 9},
      {Op::kRange, 3, 0, 0, 9, "0 1 2"}, {Op::kClone, 2, 0, 0, 0, "0 1 2", 3}, {Op::kSameData, 2, 0, 1},
      {Op::kSet, 2, 1, 8}, {Op::kRange, 3, 0, 0, 9, "0 8 2"}, {Op::kNew, 0}, {Op::kCopy, 1, 0, 0, 0, "", 0}}},
    {"Clear keeps the capacity and the elements behind the view",
     {{Op::kNew, 0}, {Op::kPush, 0, 0}, {Op::kPush, 0, 1}, {Op::kClear, 0, 0, 0, 0, "", 2}, {Op::kGet, 0, 0, 0},
      {Op::kGet, 0, 5, 0}, {Op::kPush, 0, 4, 0, 0, "4", 2}}},
    {"Pop stops at 0 and keeps the popped slot",
     {{Op::kNew, 0}, {Op::kPop, 0, 0, 0, 0, "", 0}, {Op::kVaradic, 0, 3}, {Op::kPop, 0, 0, 0, 0, "0 1", 3},
      {Op::kGet, 0, 2, 0}, {Op::kAdopt, 1, 0, 0, 0, "0 1 2"}}},
    {"opEqual compares sizes and elements",
     {{Op::kVaradic, 0, 2}, {Op::kVaradic, 1, 2}, {Op::kEqual, 0, 1, 1}, {Op::kSet, 1, 1, 3}, {Op::kEqual, 0, 1, 0},
      {Op::kVaradic, 1, 3}, {Op::kSet, 1, 2, -1}, {Op::kEqual, 0, 1, 0}, {Op::kNew, 2}, {Op::kNew, 3},
      {Op::kEqual, 2, 3, 1}, {Op::kClear, 0}, {Op::kEqual, 0, 2, 1}}},
    {"Join copies the visible elements of each argument in order",
     {{Op::kNew, 0}, {Op::kPush, 0, 0, 0, 0, "0", 2}, {Op::kNew, 1}, {Op::kJoin, 2, 0, 1, 0, "0", 1},
      {Op::kSameData, 2, 0, 0}, {Op::kVaradic, 3, 3}, {Op::kJoin, 2, 0, 3, 0, "0 0 1 2", 4},
      {Op::kJoin, 2, 1, 1, 0, "", 0}, {Op::kJoinNone, 2, 0, 0, 0, "", 0}}},
    {"Fill and Wipe write every visible slot",
     {{Op::kVaradic, 0, 3}, {Op::kFill, 0, 7, 0, 0, "7 7 7", 3}, {Op::kWipe, 0, 0, 0, 0, "n n n", 3}}},
};
// clang-format on

template <class Kind>
class ArrayKindTest : public ::testing::Test {
 protected:
  using X = GenericDynamicArrayX<Kind>;
  using Array = ArrayOfKind<Kind>;

  // The kit has registered its array type by the time this body runs, so the context is created
  // with that type known.
  ArrayKindTest() : kit(environment) { environment.NewContext(); }

  Context& Ctx() { return environment.GetContext(); }
  // The slot must have been filled by an earlier step, since the reference in it is followed
  // without a test.
  Array& At(int index) { return static_cast<Array&>(*arrays[static_cast<std::size_t>(index)]); }
  // The new array is complete before it replaces the slot's old one, so it may be made from other
  // arrays in the table.
  void Put(int index, Array& made) { arrays[static_cast<std::size_t>(index)] = Reference<Object>(&made); }

  // Writes the visible elements as ids, "n" for null. An element that matches no id becomes -2 and
  // so fails the comparison.
  std::string Content(Array& array) {
    std::ostringstream text;
    for (unsigned int i = 0; i < array.GetSize(); ++i) {
      if (i) text << ' ';
      const int id = kit.IdOf(array.Get(i));
      if (id == -1)
        text << 'n';
      else
        text << id;
    }
    return text.str();
  }

  static std::string Expected(const char* content) {
    const std::string text = content;
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) return text;
    // After a Remove the freed slot differs by kind: for "1 2 0|1 2 2" objects use the left part,
    // because the removed element is parked there, and values the right one, because the last
    // value is left in place.
    return Array::kObjects ? text.substr(0, bar) : text.substr(bar + 1);
  }

  // Calls Join the way a script call does: the arguments go on the context's value stack, their
  // number on top, and the result comes back on the same stack.
  Array& Joined(std::vector<int> parts) {
    ValueStack& stack = Ctx().GetStack();
    for (int part : parts) {
      // Every pushed argument carries a count of its own, so an array given twice is retained
      // twice.
      At(part).RetainSingleThread();
      Push(stack, static_cast<Object*>(&At(part)));
    }
    Push(stack, static_cast<std::uint32_t>(parts.size()));
    X::Join(kit.Function(), Ctx());
    Object* made = Pop<Object*>(stack);
    // The result comes off the stack with a count. Taking a Reference first and releasing the
    // stack's count second keeps the array alive throughout; the other order could free it.
    Reference<Object> held(made);
    made->ReleaseSingleThread();
    // Keeps the array alive after the local Reference ends, so the returned reference is still
    // good when the caller puts it into its own slot.
    arrays[4] = held;
    return static_cast<Array&>(*made);
  }

  void Run(const Step& step, const std::string& where) {
    const ExternalFunction& f = kit.Function();
    switch (step.op) {
      case Op::kNew: Put(step.target, Array::Make(Ctx(), *kit.GetArrayType())); break;
      // Storage that is full grows from n to 2n + 2 slots: 0, 2, 6, 14. A range of 3 elements
      // without spare slots moves to 8 and stops sharing its source's storage.
      case Op::kPush:
        if constexpr (Array::kObjects)
          X::PushObject(f, Ctx(), At(step.target), kit.Make(step.a));
        else
          X::PushValue(At(step.target), kit.Make(step.a));
        break;
      // Going beyond the size moves to new storage even if slots are free. After a shrink to 2 in
      // 6 slots, a size of 3 gives max(2 * 2, 3) = 4 slots, and the third element is null instead
      // of the stale one.
      case Op::kSetSize:
        if constexpr (Array::kObjects)
          X::SetSizeObject(f, Ctx(), At(step.target), step.a);
        else
          X::SetSizeValue(At(step.target), step.a);
        break;
      case Op::kSet: X::Set(At(step.target), step.a, kit.Make(step.b)); break;
      case Op::kGet: EXPECT_EQ(kit.IdOf(X::Get(At(step.target), step.a)), step.b) << where; break;
      // Removing index 0 from 0 1 2 leaves 1 2 with the capacity still 3. An index outside the
      // size, which includes -1, changes nothing.
      case Op::kRemove: X::Remove(At(step.target), step.a); break;
      // The offset is absolute and not added to the last one: with five slots, 2 shows 2 3 4, and
      // then 1 shows 1 2 3, since the size stays 3 while 4 slots are available. An offset of 9
      // leaves an empty view.
      case Op::kSetOffset: X::SetOffset(At(step.target), step.a); break;
      case Op::kRange: Put(step.target, X::CreateFromArrayWithRange(f, Ctx(), At(step.a), step.b, step.c)); break;
      case Op::kCopy: Put(step.target, X::Copy(f, Ctx(), At(step.a))); break;
      case Op::kClone: Put(step.target, X::CreateClone(f, Ctx(), At(step.a))); break;
      // The source must have storage, because the cast treats the result of GetData as that kind's
      // storage. The new array shows the whole of it, including slots that the source's view no
      // longer reaches.
      case Op::kAdopt:
        Put(step.target,
            X::CreateFromAllocation(f, Ctx(), static_cast<typename Array::Storage&>(X::GetData(At(step.a)))));
        break;
      case Op::kVaradic: {
        // Objects are passed as pointers and values as themselves. The vector lives until the call
        // is done, which is needed because the native gets a view of it.
        std::vector<typename X::VariadicElement> elements;
        for (int id = 0; id < step.a; ++id) {
          if constexpr (Array::kObjects)
            elements.push_back(&kit.Make(id));
          else
            elements.push_back(kit.Make(id));
        }
        Put(step.target, X::CreateVaradic(f, Ctx(), {elements.data(), static_cast<unsigned int>(elements.size())}));
        break;
      }
      // Only the size drops to 0. Get on the cleared array still finds the old first element,
      // whatever the index, until the next push overwrites that slot.
      case Op::kClear: X::Clear(At(step.target)); break;
      case Op::kPop: X::Pop(At(step.target)); break;
      case Op::kWipe: X::Wipe(At(step.target)); break;
      case Op::kFill: X::Fill(At(step.target), kit.Make(step.a)); break;
      case Op::kJoin: Put(step.target, Joined({step.a, step.b})); break;
      case Op::kJoinNone: Put(step.target, Joined({})); break;
      // Arrays of different size are unequal even if the extra element is null, and a cleared
      // array equals a new one although it still has slots.
      case Op::kEqual: EXPECT_EQ(X::opEqual(At(step.target), At(step.a)), step.b) << where; break;
      case Op::kSameData:
        EXPECT_EQ(&X::GetData(At(step.target)) == &X::GetData(At(step.a)), step.b != 0) << where;
        break;
      // The address is remembered without a count, for comparison and not for access.
      case Op::kKeepData: kept = &X::GetData(At(step.target)); break;
      case Op::kDataKept: EXPECT_EQ(&X::GetData(At(step.target)) == kept, step.a != 0) << where; break;
    }
    if (step.content) {
      EXPECT_EQ(Content(At(step.target)), Expected(step.content)) << where;
      // The bool form of an array must agree with its content: 0 for the empty string and 1
      // otherwise.
      EXPECT_EQ(X::opCastBool(At(step.target)), step.content[0] ? 1 : 0) << where;
    }
    if (step.capacity >= 0) {
      EXPECT_EQ(X::GetCapacity(At(step.target)), step.capacity) << where;
    }
  }

  // The arrays are declared last and so are released first, while the kit's elements and the
  // context still exist.
  ArrayEnvironment environment;
  Kit<Kind> kit;
  std::vector<Reference<Object>> arrays = std::vector<Reference<Object>>(5);
  const Object* kept = nullptr;
};

using Kinds = ::testing::Types<NonCircularObject, Object, IntegralOfSize<1>, IntegralOfSize<4>, IntegralOfSize<8>,
                               IntegralOfSize<16>, IntegralOfSize<24>, IntegralOfSize<32>, IntegralOfSize<64>>;
TYPED_TEST_SUITE(ArrayKindTest, Kinds);

TYPED_TEST(ArrayKindTest, OperationSequencesLeaveTheTablesElementsAndCapacities) {
  for (const Sequence& sequence : kSequences) {
    // Drops the arrays of the previous sequence, so that a step cannot pass by finding leftovers.
    this->arrays.assign(5, Reference<Object>());
    for (std::size_t i = 0; i < sequence.steps.size(); ++i)
      this->Run(sequence.steps[i], std::string(sequence.name) + ", step " + std::to_string(i));
  }
}

TYPED_TEST(ArrayKindTest, ANewArrayHasNoStorage) {
  using X = typename TestFixture::X;
  auto& made = TestFixture::Array::Make(this->Ctx(), *this->kit.GetArrayType());
  const Reference<Object> held(&made);
  // An array without storage refers to the shared null object, so GetData gives an object even
  // here.
  EXPECT_EQ(&X::GetData(made), &Vantor::Detail::gNullObject);
  EXPECT_EQ(X::GetSize(made), 0);
  EXPECT_EQ(made.GetOwner(), this->Ctx().GetId());
  EXPECT_EQ(&made.GetClass(), this->kit.GetArrayType()->objectClass);
}

TYPED_TEST(ArrayKindTest, SetOnTheEmptyFormNeverWritesTheSharedZeroElement) {
  using X = typename TestFixture::X;
  using Array = typename TestFixture::Array;
  Array& first = Array::Make(this->Ctx(), *this->kit.GetArrayType());
  Array& second = Array::Make(this->Ctx(), *this->kit.GetArrayType());
  const Reference<Object> held[] = {Reference<Object>(&first), Reference<Object>(&second)};
  // With size 0 there is no slot for index 3 to wrap to. Objects put the element in the array's
  // own null slot, and values drop the write.
  X::Set(first, 3, this->kit.Make(5));
  if constexpr (Array::kObjects) {
    // The empty form's null slot is the array's own: Get on it yields what Set stored.
    EXPECT_EQ(this->kit.IdOf(X::Get(first, 0)), 5);
    EXPECT_EQ(this->kit.IdOf(X::Get(first, 9)), 5);
    // The second array must still yield the real null element, which shows that the slot is not
    // shared between arrays.
    EXPECT_EQ(this->kit.IdOf(X::Get(second, 0)), -1);
    // Storage made afterwards is filled with it, and Wipe stores it.
    X::SetSizeObject(this->kit.Function(), this->Ctx(), first, 2);
    EXPECT_EQ(this->Content(first), "5 5");
  } else {
    // It used to write the zero element every empty array of the kind views.
    EXPECT_EQ(this->kit.IdOf(X::Get(first, 0)), -1);
    EXPECT_EQ(this->kit.IdOf(X::Get(second, 0)), -1);
    // The zero element is read directly, as a check that does not pass through Get.
    const auto& zero = ItemTraits<TypeParam, false, false>::null;
    EXPECT_TRUE(std::all_of(std::begin(zero.bytes), std::end(zero.bytes), [](Byte b) { return b == 0; }));
  }
}

TYPED_TEST(ArrayKindTest, AViewAtTheEndOfItsSpanActsAsTheEmptyForm) {
  using X = typename TestFixture::X;
  using Array = typename TestFixture::Array;
  this->Run({Op::kVaradic, 0, 2}, "two");
  Array& array = this->At(0);
  // The view now starts just behind the two slots. Taking index 0 as a slot from here would reach
  // outside the storage, so Get and Set have to treat the view like an array without any.
  X::SetOffset(array, 2);
  EXPECT_EQ(X::GetCapacity(array), 0);
  EXPECT_EQ(this->kit.IdOf(X::Get(array, 0)), -1);
  X::Set(array, 0, this->kit.Make(6));
  // Nothing past the span was written: the storage still holds 0 and 1.
  this->Run({Op::kAdopt, 1, 0, 0, 0, "0 1"}, "storage");
  EXPECT_EQ(this->kit.IdOf(X::Get(array, 0)), Array::kObjects ? 6 : -1);
  // A push leaves the span end and moves to its own storage.
  if constexpr (Array::kObjects)
    X::PushObject(this->kit.Function(), this->Ctx(), array, this->kit.Make(3));
  else
    X::PushValue(array, this->kit.Make(3));
  EXPECT_EQ(this->Content(array), "3");
}

TYPED_TEST(ArrayKindTest, TheNullObjectAdoptedAsStorageGivesTheEmptyForm) {
  using X = typename TestFixture::X;
  using Array = typename TestFixture::Array;
  this->Run({Op::kVaradic, 0, 2}, "two");
  Array& array = this->At(0);
  // The shared null object is not storage, so Adopt has to recognize it and reset view, size and
  // capacity.
  array.Adopt(Vantor::Detail::gNullObject);
  EXPECT_EQ(&X::GetData(array), &Vantor::Detail::gNullObject);
  EXPECT_EQ(X::GetSize(array), 0);
  EXPECT_EQ(X::GetCapacity(array), 0);
  EXPECT_EQ(this->kit.IdOf(X::Get(array, 1)), -1);
  X::Set(array, 0, this->kit.Make(1));
  EXPECT_EQ(this->kit.IdOf(X::Get(array, 1)), Array::kObjects ? 1 : -1);
}

TYPED_TEST(ArrayKindTest, ACloneOfAnEmptyArrayOutlivesItsSource) {
  using X = typename TestFixture::X;
  using Array = typename TestFixture::Array;
  Reference<Object> source(&Array::Make(this->Ctx(), *this->kit.GetArrayType()));
  Reference<Object> clone(&X::CreateClone(this->kit.Function(), this->Ctx(), static_cast<Array&>(*source)));
  // If the clone had taken over the address of the source's own null slot, the Get below would
  // read freed memory.
  source = Reference<Object>();
  EXPECT_EQ(this->kit.IdOf(X::Get(static_cast<Array&>(*clone), 4)), -1);
}

// ---------------------------------------------------------------------------

class ArrayTest : public ::testing::Test, protected ArrayEnvironment {};

TEST_F(ArrayTest, ObjectSlotsCountTheirElementsAndStaleOnesStayCounted) {
  const Type* strings = ArrayOf(Registry().GetString());
  ASSERT_NE(strings, nullptr);
  Context& context = NewContext();
  using X = GenericDynamicArrayX<NonCircularObject>;
  ExternalFunction function;
  function.result = Argument(strings);
  Reference<String> x(new (Heap{}) String(WStringView(L"x"))), y(new (Heap{}) String(WStringView(L"y")));
  Reference<Object> array(&ArrayOfKind<NonCircularObject>::Make(context, *strings));
  auto& a = static_cast<ArrayOfKind<NonCircularObject>&>(*array);
  X::PushObject(function, context, a, *x);
  // Two pushes fill the first two slots exactly, so after Clear the next push reuses slot 0 and no
  // new storage is involved.
  X::PushObject(function, context, a, *y);
  EXPECT_EQ(x->GetRetainCount(), 2u);
  X::Clear(a);
  EXPECT_EQ(x->GetRetainCount(), 2u) << "a cleared slot keeps its element";
  X::PushObject(function, context, a, *y);
  EXPECT_EQ(x->GetRetainCount(), 1u) << "overwriting the slot releases it";
  // One count from the Reference y and one from each of the two slots; the end of the array gives
  // the latter two back.
  EXPECT_EQ(y->GetRetainCount(), 3u);
  array = Reference<Object>();
  EXPECT_EQ(y->GetRetainCount(), 1u);
}

TEST_F(ArrayTest, CreateWithSizeMakesExactlyTheSlots) {
  const Type* ints = ArrayOf(Registry().GetInt32());
  const Type* strings = ArrayOf(Registry().GetString());
  Context& context = NewContext();
  for (unsigned int size : {0u, 1u, 5u}) {
    Reference<Object> values(&GenericDynamicArrayX<IntegralOfSize<4>>::CreateWithSize(context, *ints, size));
    Reference<Object> objects(&GenericDynamicArrayX<NonCircularObject>::CreateWithSize(context, *strings, size));
    EXPECT_EQ(static_cast<ArrayOfKind<IntegralOfSize<4>>&>(*values).GetCapacity(4), size);
    // GetCapacity wants the slot size in bytes: 4 for an Int32 and 8 for an object slot.
    EXPECT_EQ(static_cast<ArrayOfKind<NonCircularObject>&>(*objects).GetCapacity(8), size);
    EXPECT_EQ(&static_cast<ArrayOfKind<IntegralOfSize<4>>&>(*values).GetData() == &Vantor::Detail::gNullObject,
              size == 0);
  }
}

TEST_F(ArrayTest, ACycleThroughTheTrackedKindsStorageEndsWithItsContext) {
  const Type* objects = ArrayOf(Registry().GetObject());
  // Counted after the array type exists, because that type outlives the context and would
  // otherwise look like a leak.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  {
    Context& context = NewContext();
    Reference<Object> array(&GenericDynamicArrayX<Object>::CreateWithSize(context, *objects, 3));
    auto& a = static_cast<ArrayOfKind<Object>&>(*array);
    // Storage of the Object kind is entered in the context's tracking list, which is how the
    // context can find it when counts alone cannot free it.
    EXPECT_EQ(context.GetTrackingList().GetFirst(), &static_cast<Allocation<Object>&>(a.GetData()).GetToken());
    // The array's storage holds the array itself.
    a.Set(1, a);
    // One count is the Reference's and one the slot's. When the Reference goes at the end of the
    // block, the slot's count is left and the array keeps itself alive.
    EXPECT_EQ(a.GetRetainCount(), 2u);
  }
  // Ending the context has to break the cycle; the allocation count then returns to its value from
  // before the context was made.
  EndContext();
  EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live);
}

}  // namespace
}  // namespace Vantor::VM::Detail

/*
 * Checks the bytes that script arrays encode to and decode from, and the copies made of them for
 * another context or another thread. The fixture registers element types, instantiates array types
 * over them and opens two contexts: arrays are made in mContext and copied for mOther. Encoded and
 * Decoded go through the function pointers stored in the array's Type, and the expected bytes come
 * from Packed, which takes a Python struct format and its values. Copy tests compare storage
 * addresses as well as contents, because a plain copy may share value storage while one made under
 * a ThreadCrossing must not.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/String.h"
#include "framework/script/ThreadCrossing.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/tests/EmptyExecutable.h"
#include "framework/script/tests/PythonStruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The byte forms of script arrays against python3's struct, and their
// copies into another context and for another thread.

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;
using Bytes = std::vector<Byte>;
using Testing::Packed;
using Ints = ArrayOfKind<IntegralOfSize<4>>;
using IntsX = GenericDynamicArrayX<IntegralOfSize<4>>;
using Strings = ArrayOfKind<NonCircularObject>;
using StringsX = GenericDynamicArrayX<NonCircularObject>;

/// An object that decodes a 4-byte value into the object it is given.
class Cell : public Object {
  VANTOR_OBJECT_CLASS(Cell, Object, "ArrayTestCell")
 public:
  int value = 0;
  /// Its copy for another context fails for a value of -1.
  bool fragile = false;

  // A new object starts without a count, so the Reference returned here takes the first one.
  static Reference<Object> Create(Context&, const Type&) { return Reference<Object>(new (Heap{}) Cell()); }
  static void Encode(const Type&, const Object& object, Data::Encoder& encoder) {
    // The value goes out as 4 bytes, so a Cell array has the same form as an Int32 array: cells 5
    // and 6 become a count of 2, then 5 and 6, 10 bytes together.
    encoder.Write(&static_cast<const Cell&>(object).value, 4);
  }
  // Writes into the object it is given and returns that same object. An array decode that passed
  // the shared null Cell here would overwrite it, which is how the tests notice such sharing.
  static Reference<Object> Decode(Context&, const Type&, Object& current, Data::Decoder& decoder) {
    decoder.Read(&static_cast<Cell&>(current).value, 4);
    return Reference<Object>(&current);
  }
  // Returns a new Cell without a count, for the caller to hold, or null when the value is -1. That
  // lets a test choose which element of an array fails to copy.
  static Object* Copy(Context&, Object& object, const Type&) {
    auto& cell = static_cast<Cell&>(object);
    if (cell.value == -1) return nullptr;
    auto* made = new (Heap{}) Cell();
    made->value = cell.value;
    return made;
  }
};

/// Bytes to decode as an array: the bytes it should take and the values it
/// should hold.
struct DecodeCase {
  const char* name;
  Bytes input;
  // Counted from the start of input and including the array's own 2-byte count; 0 means the cursor
  // did not move.
  std::size_t consumed;
  std::vector<int> values;
};

/// A count of 0, then a byte more.
const Bytes kZeroCountThenMore{0, 0, 0xFF};

class ArrayBytesTest : public ::testing::Test {
 protected:
  // The order matters: types are registered and completed first, array types are built on them,
  // and the executable is linked last, so that both contexts are created over the full set of
  // types.
  ArrayBytesTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) {
    BindCore(*mEnvironment);
    Bindings& registry = *mEnvironment;
    mCell = registry.RegisterObjectType(Cell::kObjectType, kGlobalNamespace, "Cell", true, false, &Cell::Create, {}, {});
    // Registration hands out a const Type, so the cast is needed to fill in the encode, decode and
    // copy functions. They are set before ArrayOf(mCell) builds the array type on this element.
    Type& cell = const_cast<Type&>(*mCell);
    cell.encode = &Cell::Encode;
    cell.decode = &Cell::Decode;
    cell.threadSafeCopy = &Cell::Copy;
    mNullCell = new (Heap{}) Cell();
    // 77 is a marker that no decoded input contains, so a later change of it shows that a decode
    // wrote into the shared null Cell.
    mNullCell->value = 77;
    registry.StoreNullObject(mCell->id, *mNullCell);
    // Sixteen default bytes give the type a 16-byte slot, while dataSize limits its value to the
    // first 12. The last 4 bytes of a slot are padding, which the encoded form leaves out.
    constexpr Byte sixteen[16] = {};
    Type& triple = const_cast<Type&>(*registry.RegisterValueType(0x7C001, kGlobalNamespace, "Triple", ViewOf(sixteen), {}));
    triple.dataSize = 12;
    mInts = ArrayOf(registry.GetInt32());
    mBytes = ArrayOf(registry.GetUInt8());
    mTriples = ArrayOf(&triple);
    mStrings = ArrayOf(registry.GetString());
    mCells = ArrayOf(mCell);
    // An array type serves as the element type here, so mInts has to exist before this line.
    mNested = ArrayOf(mInts);
    mExecutable = LinkEmptyExecutable(registry);
    mContext = mExecutable->CreateContext();
    // A second context of the same executable has another id, which the copy tests compare with
    // the owner of the copied arrays.
    mOther = mExecutable->CreateContext();
  }

  const Type* ArrayOf(const Type* element) const {
    // The view passed below points into this local array, which lives until the call has returned.
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Array")}, ViewOf(arguments));
  }

  // Builds an array in mContext whose size and capacity equal the number of values; an empty list
  // gives an array without storage. The ints are copied bytewise because the array handles its
  // elements as plain 4-byte blocks.
  Reference<Object> IntArray(std::vector<int> values) {
    Reference<Object> made(&IntsX::CreateWithSize(*mContext, *mInts, static_cast<unsigned int>(values.size())));
    for (unsigned int i = 0; i < values.size(); ++i) {
      IntegralOfSize<4> value;
      std::memcpy(value.bytes, &values[i], 4);
      static_cast<Ints&>(*made).Set(i, value);
    }
    return made;
  }
  // Reads through GetSize and Get, so the result holds what the array's view shows and not the
  // whole storage behind it.
  static std::vector<int> IntsOf(Object& array) {
    auto& a = static_cast<Ints&>(array);
    std::vector<int> values;
    for (unsigned int i = 0; i < a.GetSize(); ++i) {
      int value;
      std::memcpy(&value, a.Get(i).bytes, 4);
      values.push_back(value);
    }
    return values;
  }
  // Runs the type's encode function into a local buffer and returns a copy of the bytes. The
  // failure flag is overwritten on each call that passes one, so a test can reuse the same
  // variable.
  static Bytes Encoded(const Type* type, const Object& array, bool* failed = nullptr) {
    Array<Byte> bytes;
    Data::Encoder encoder(bytes);
    type->encode(*type, array, encoder);
    if (failed) *failed = encoder.IsFailed();
    return Bytes(bytes.begin(), bytes.end());
  }
  /// The decoded array and the bytes it took.
  Reference<Object> Decoded(const Type* type, const Bytes& bytes, std::size_t& consumed) {
    Data::Decoder decoder(ArrayViewOfType<const Byte>(bytes.data(), static_cast<unsigned int>(bytes.size())));
    // The array type's null object goes in as the current object. Unlike Cell::Decode, the array's
    // decode does not fill it but returns a new array, which ValueDecodeCases checks.
    Reference<Object> made = type->decode(*mContext, *type, *mContext->GetNull(type), decoder);
    // The cursor is compared with the start of the caller's bytes, so it gives the number of bytes
    // taken even when the decode stopped early.
    consumed = static_cast<std::size_t>(decoder.GetCursor() - bytes.data());
    return made;
  }

  // Members are destroyed in reverse order: contexts first, then the executable, the null Cell,
  // the environment and at last the library they all rest on.
  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  const Type* mCell = nullptr;
  Reference<Cell> mNullCell;
  const Type* mInts = nullptr;
  const Type* mBytes = nullptr;
  const Type* mTriples = nullptr;
  const Type* mStrings = nullptr;
  const Type* mCells = nullptr;
  const Type* mNested = nullptr;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
  Reference<Context> mOther;
};

TEST_F(ArrayBytesTest, ValueArraysEncodeTheirCountAndValueBytes) {
  // In a struct format "<" means little-endian without padding, H an unsigned 16-bit number and i
  // a 32-bit int. The array's form is thus a 16-bit count followed directly by the elements.
  EXPECT_EQ(Encoded(mInts, *IntArray({1, 2})), Packed("<Hii", "2, 1, 2"));
  EXPECT_EQ(Encoded(mInts, *IntArray({})), Packed("<H", "0"));
  Reference<Object> bytes(&ArrayOfKind<IntegralOfSize<1>>::Make(*mContext, *mBytes));
  EXPECT_EQ(Encoded(mBytes, *bytes), Packed("<H", "0"));
  // A view encodes what it shows, not its storage.
  Reference<Object> five = IntArray({5, 6, 7, 8, 9});
  // An offset of 3 leaves 8 and 9 visible, so the count written is 2 although the storage holds
  // five values.
  IntsX::SetOffset(static_cast<Ints&>(*five), 3);
  EXPECT_EQ(Encoded(mInts, *five), Packed("<Hii", "2, 8, 9"));
}

TEST_F(ArrayBytesTest, StructuresEncodeTheirValueSizeAndDecodeZeroFilled) {
  using Triples = ArrayOfKind<IntegralOfSize<16>>;
  Reference<Object> made(&GenericDynamicArrayX<IntegralOfSize<16>>::CreateWithSize(*mContext, *mTriples, 2));
  for (unsigned int i = 0; i < 2; ++i) {
    IntegralOfSize<16> value;
    // The fourth field is -1 so that padding copied into the bytes, or left over after the decode,
    // would show up.
    const int fields[4] = {static_cast<int>(i * 3 + 1), static_cast<int>(i * 3 + 2), static_cast<int>(i * 3 + 3), -1};
    std::memcpy(value.bytes, fields, 16);
    static_cast<Triples&>(*made).Set(i, value);
  }
  const Bytes bytes = Encoded(mTriples, *made);
  EXPECT_EQ(bytes, Packed("<H6i", "2, 1, 2, 3, 4, 5, 6"));
  std::size_t consumed = 0;
  Reference<Object> decoded = Decoded(mTriples, bytes, consumed);
  // 2 bytes of count and two values of 12 bytes; with whole 16-byte slots it would be 34.
  EXPECT_EQ(consumed, 26u);
  auto& triples = static_cast<Triples&>(*decoded);
  ASSERT_EQ(triples.GetSize(), 2u);
  int fields[4];
  std::memcpy(fields, triples.Get(1).bytes, 16);
  // Element 1 was stored as 4, 5, 6, -1. The padding comes back as 0 because it was not in the
  // bytes.
  EXPECT_EQ(std::vector<int>(fields, fields + 4), (std::vector<int>{4, 5, 6, 0}));
}

TEST_F(ArrayBytesTest, ValueDecodeCases) {
  const Bytes full = Packed("<Hii", "2, 1, 2");
  Bytes shortOne = Packed("<H", "2");
  // Five bytes follow a count of 2, which needs eight. The decoder takes the count, finds too
  // little behind it and gives an empty array, with 2 bytes consumed.
  shortOne.insert(shortOne.end(), 5, 0x11);
  const DecodeCase cases[] = {
      {"two values", full, 10, {1, 2}},
      {"values short of the count: the count stays read", shortOne, 2, {}},
      {"two bytes left: nothing read", Packed("<H", "0"), 0, {}},
      {"one byte left", Bytes{1}, 0, {}},
      {"a count of 0 with more bytes: the count alone", kZeroCountThenMore, 2, {}},
      {"more bytes than the count needs", Packed("<Hiii", "1, 7, 8, 9"), 6, {7}},
  };
  // The cases fix a boundary that nested arrays depend on: with two bytes or fewer left the count
  // itself is not read, while a count of 0 followed by one more byte is.
  for (const DecodeCase& test : cases) {
    std::size_t consumed = 0;
    Reference<Object> decoded = Decoded(mInts, test.input, consumed);
    EXPECT_EQ(consumed, test.consumed) << test.name;
    EXPECT_EQ(IntsOf(*decoded), test.values) << test.name;
    EXPECT_NE(decoded.Get(), mContext->GetNull(mInts)) << test.name << ": always a new array";
    EXPECT_EQ(&decoded->GetClass(), mInts->objectClass) << test.name;
  }
}

TEST_F(ArrayBytesTest, ObjectArraysEncodeEachElementByItsType) {
  // Arrays of Strings, of Cells and of arrays share the NonCircularObject kind, so the same
  // accessors serve them; the Type passed in tells the element class.
  Reference<Object> strings(&StringsX::CreateWithSize(*mContext, *mStrings, 3));
  const wchar_t* texts[] = {L"ab", L"", L"c"};
  // Set takes the count that keeps each new String alive, since nothing else holds it.
  for (unsigned int i = 0; i < 3; ++i)
    static_cast<Strings&>(*strings).Set(i, *new (Heap{}) String(WStringView(texts[i])));
  // After the count of 3, each String writes its own 16-bit length and its units: 2 and 97, 98 for
  // "ab", 0 for the empty one, 1 and 99 for "c". That is seven 16-bit numbers, 14 bytes.
  EXPECT_EQ(Encoded(mStrings, *strings), Packed("<HHHHHHH", "3, 2, 97, 98, 0, 1, 99"));
  Reference<Object> empty(&Strings::Make(*mContext, *mStrings));
  EXPECT_EQ(Encoded(mStrings, *empty), Packed("<H", "0"));
  std::size_t consumed = 0;
  Reference<Object> decoded = Decoded(mStrings, Packed("<HHHHHHH", "3, 2, 97, 98, 0, 1, 99"), consumed);
  EXPECT_EQ(consumed, 14u);
  auto& back = static_cast<Strings&>(*decoded);
  ASSERT_EQ(back.GetSize(), 3u);
  const auto text = [&](unsigned int i) {
    const WString& t = static_cast<String&>(back.Get(i)).GetText();
    // Built from pointer and length, so the comparison does not depend on a terminator.
    return std::wstring(t.GetData(), t.GetSize());
  };
  EXPECT_EQ(text(0), L"ab");
  EXPECT_EQ(text(1), L"");
  EXPECT_EQ(text(2), L"c");
}

TEST_F(ArrayBytesTest, ObjectDecodeCases) {
  const DecodeCase cases[] = {
      {"two cells", Packed("<Hii", "2, 5, 6"), 10, {5, 6}},
      {"two bytes left: nothing read", Packed("<H", "0"), 0, {}},
      {"a count of 0 with more bytes: the count alone", kZeroCountThenMore, 2, {}},
      // It used to make 65535 elements out of four bytes.
      {"a count beyond the bytes left: the count alone", Packed("<Hh", "65535, 0"), 2, {}},
  };
  // Objects follow the same byte limits as values. The count is checked against the bytes left
  // before elements are made: 65535 with two bytes behind it yields no element.
  for (const DecodeCase& test : cases) {
    std::size_t consumed = 0;
    Reference<Object> decoded = Decoded(mCells, test.input, consumed);
    EXPECT_EQ(consumed, test.consumed) << test.name;
    auto& cells = static_cast<ArrayOfKind<NonCircularObject>&>(*decoded);
    std::vector<int> values;
    for (unsigned int i = 0; i < cells.GetSize(); ++i) values.push_back(static_cast<Cell&>(cells.Get(i)).value);
    EXPECT_EQ(values, test.values) << test.name;
  }
}

TEST_F(ArrayBytesTest, DecodingGivesEachElementAFreshObjectNeverTheNullOne) {
  std::size_t consumed = 0;
  Reference<Object> decoded = Decoded(mCells, Packed("<Hiii", "3, 1, 2, 3"), consumed);
  auto& cells = static_cast<ArrayOfKind<NonCircularObject>&>(*decoded);
  ASSERT_EQ(cells.GetSize(), 3u);
  EXPECT_NE(&cells.Get(0), &cells.Get(1));
  EXPECT_NE(&cells.Get(0), mNullCell.Get());
  EXPECT_EQ(static_cast<Cell&>(cells.Get(2)).value, 3);
  // Had the three elements been decoded into the null Cell, it would now hold 3, the last value
  // read.
  EXPECT_EQ(mNullCell->value, 77) << "the shared null element is unchanged";
}

TEST_F(ArrayBytesTest, AnElementThatReadsNothingEndsTheDecode) {
  // A String that announces more units than there are reads nothing; the
  // elements after it used to retry the same bytes one by one.
  std::size_t consumed = 0;
  // Five bytes: a count of 3, a String length of 500 and one stray byte. The count passes, as
  // three bytes follow it, but the first String would need 1000 bytes and finds one.
  Bytes input = Packed("<HH", "3, 500");
  input.push_back(0);
  // The decoder is made here instead of in Decoded because the test has to ask it afterwards
  // whether it failed.
  Data::Decoder decoder(ArrayViewOfType<const Byte>(input.data(), static_cast<unsigned int>(input.size())));
  Reference<Object> decoded = mStrings->decode(*mContext, *mStrings, *mContext->GetNull(mStrings), decoder);
  consumed = static_cast<std::size_t>(decoder.GetCursor() - input.data());
  EXPECT_TRUE(decoder.IsFailed());
  EXPECT_EQ(consumed, input.size()) << "a failed decoder stands at its end";
  // The count had already been accepted, so the array keeps its three elements although none of
  // them was read.
  EXPECT_EQ(static_cast<Strings&>(*decoded).GetSize(), 3u);
}

TEST_F(ArrayBytesTest, NestedArraysRoundTrip) {
  Reference<Object> outer(&StringsX::CreateWithSize(*mContext, *mNested, 2));
  auto& nested = static_cast<Strings&>(*outer);
  // The temporary array dies at the end of the statement; the count taken by the slot keeps the
  // inner array alive.
  nested.Set(0, *IntArray({1, 2}));
  nested.Set(1, *IntArray({}));
  const Bytes bytes = Encoded(mNested, *outer);
  // The outer count 2, then the inner array as 2, 1, 2, then the empty one as 0: 2 + 10 + 2 = 14
  // bytes, of which the decode takes 12.
  EXPECT_EQ(bytes, Packed("<HHiiH", "2, 2, 1, 2, 0"));
  std::size_t consumed = 0;
  Reference<Object> back = Decoded(mNested, bytes, consumed);
  // The empty inner array stands in the last two bytes, which decode as an
  // empty array without being read.
  EXPECT_EQ(consumed, bytes.size() - 2);
  auto& decoded = static_cast<Strings&>(*back);
  ASSERT_EQ(decoded.GetSize(), 2u);
  EXPECT_EQ(IntsOf(decoded.Get(0)), (std::vector<int>{1, 2}));
  EXPECT_TRUE(IntsOf(decoded.Get(1)).empty());
}

TEST_F(ArrayBytesTest, MoreElementsThanTheCountHoldsFailTheEncoder) {
  // The count has 16 bits, so 65535 is the largest size that can be written. One element more
  // fails the encoder and leaves no bytes at all; a single Pop brings the array back within range.
  Reference<Object> big(&IntsX::CreateWithSize(*mContext, *mInts, 65536));
  bool failed = false;
  EXPECT_TRUE(Encoded(mInts, *big, &failed).empty());
  EXPECT_TRUE(failed);
  IntsX::Pop(static_cast<Ints&>(*big));
  EXPECT_EQ(Encoded(mInts, *big, &failed).size(), 2u + 65535u * 4u);
  EXPECT_FALSE(failed);
}

// ---------------------------------------------------------------------------

TEST_F(ArrayBytesTest, AValueArraysCopyForAnotherContextSharesItsView) {
  Reference<Object> source = IntArray({1, 2, 3, 4});
  IntsX::SetOffset(static_cast<Ints&>(*source), 1);
  // The copy function returns an object without a count, so the Reference takes the first one and
  // frees the copy at the end of the test.
  Reference<Object> copy(mInts->threadSafeCopy(*mOther, *source, *mInts));
  auto& crossed = static_cast<Ints&>(*copy);
  EXPECT_EQ(crossed.GetOwner(), mOther->GetId());
  EXPECT_NE(crossed.GetOwner(), source->GetOwner());
  EXPECT_EQ(IntsOf(crossed), (std::vector<int>{2, 3, 4}));
  // The argument is the slot size in bytes. Four slots less the one skipped by the offset leave 3,
  // so the copy cannot be moved back to the hidden first element.
  EXPECT_EQ(crossed.GetCapacity(4), 3u) << "its span is the source's view";
  EXPECT_EQ(&crossed.GetData(), &static_cast<Ints&>(*source).GetData());
  Reference<Object> empty = IntArray({});
  Reference<Object> none(mInts->threadSafeCopy(*mOther, *empty, *mInts));
  EXPECT_EQ(static_cast<Ints&>(*none).GetSize(), 0u);
}

TEST_F(ArrayBytesTest, AnArrayOfArraysCopiesEachElementForTheOtherContext) {
  Reference<Object> outer(&StringsX::CreateWithSize(*mContext, *mNested, 2));
  auto& nested = static_cast<Strings&>(*outer);
  Reference<Object> first = IntArray({1, 2});
  nested.Set(0, *first);
  nested.Set(1, *IntArray({3}));
  Reference<Object> copy(mNested->threadSafeCopy(*mOther, *outer, *mNested));
  auto& crossed = static_cast<Strings&>(*copy);
  ASSERT_EQ(crossed.GetSize(), 2u);
  EXPECT_NE(&crossed.GetData(), &nested.GetData()) << "the outer array is copied";
  EXPECT_NE(&crossed.Get(0), first.Get()) << "each inner array is its copy for the other context";
  EXPECT_EQ(crossed.Get(0).GetOwner(), mOther->GetId());
  // The inner copy is a new array object but still views the same storage, because no
  // ThreadCrossing is in effect.
  EXPECT_EQ(&static_cast<Ints&>(crossed.Get(0)).GetData(), &static_cast<Ints&>(*first).GetData());
  EXPECT_EQ(IntsOf(crossed.Get(1)), (std::vector<int>{3}));
}

TEST_F(ArrayBytesTest, ACopyFailsWholeWhenAnElementCannotCross) {
  Reference<Object> cells(&StringsX::CreateWithSize(*mContext, *mCells, 2));
  auto* good = new (Heap{}) Cell();
  good->value = 4;
  auto* fragile = new (Heap{}) Cell();
  fragile->value = -1;
  static_cast<Strings&>(*cells).Set(0, *good);
  static_cast<Strings&>(*cells).Set(1, *fragile);
  // Taken after the source array and its cells exist, so any difference after the failed copy
  // comes from the copy itself.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  EXPECT_EQ(mCells->threadSafeCopy(*mOther, *cells, *mCells), nullptr);
  EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << "the half-made copy is freed";
  // The array holds a count on this Cell, so the raw pointer is still valid. With 5 instead of -1
  // the same source now copies, which shows that the failure left it intact.
  fragile->value = 5;
  Reference<Object> copy(mCells->threadSafeCopy(*mOther, *cells, *mCells));
  EXPECT_EQ(static_cast<Cell&>(static_cast<Strings&>(*copy).Get(1)).value, 5);
}

// A copy for a context of another thread used to share the source's storage
// and its Strings: the two threads wrote the same slots and counted the same
// Strings, plainly where an interpreter holds them in "Object" variables.
TEST_F(ArrayBytesTest, AStringArraysCopyForAnotherThreadSharesNoElementWithItsSource) {
  Reference<Object> source(&StringsX::CreateWithSize(*mContext, *mStrings, 2));
  auto& strings = static_cast<Strings&>(*source);
  strings.Set(0, *new (Heap{}) String(L"one"));
  strings.Set(1, *new (Heap{}) String(L"two"));
  Reference<Object, false> copy;
  {
    // The crossing is in effect for as long as this object lives, so the block keeps it to the one
    // copy.
    const ThreadCrossing crossing;
    copy = CopyForContext(*mOther, *source, *mStrings);
  }
  ASSERT_NE(copy.Get(), nullptr);
  auto& crossed = static_cast<Strings&>(*copy);
  ASSERT_EQ(crossed.GetSize(), 2u);
  EXPECT_EQ(crossed.GetOwner(), mOther->GetId());
  EXPECT_NE(&crossed.GetData(), &strings.GetData());
  for (unsigned int i = 0; i < 2; ++i) {
    // Both halves matter: different objects, so that no count is shared between threads, and equal
    // text, so that nothing was lost.
    EXPECT_NE(&crossed.Get(i), &strings.Get(i)) << i;
    EXPECT_EQ(*CastString(crossed.Get(i)), *CastString(strings.Get(i))) << i;
  }
  // Each side counts its elements as its interpreter does.
  const auto hold = [](Strings& array) {
    for (int round = 0; round < 20000; ++round)
      for (unsigned int i = 0; i < array.GetSize(); ++i) {
        array.Get(i).RetainSingleThread();
        array.Get(i).ReleaseSingleThread();
      }
  };
  // A thread copies its arguments, so std::ref is needed to pass the array itself. The join below
  // comes before either array can be destroyed.
  std::thread worker(hold, std::ref(crossed));
  hold(strings);
  worker.join();
}

TEST_F(ArrayBytesTest, AValueArraysCopyForAnotherThreadHasStorageOfItsOwnAtAnyDepth) {
  Reference<Object> source = IntArray({1, 2, 3, 4});
  IntsX::SetOffset(static_cast<Ints&>(*source), 1);
  Reference<Object> outer(&StringsX::CreateWithSize(*mContext, *mNested, 1));
  static_cast<Strings&>(*outer).Set(0, *source);
  Reference<Object, false> copy;
  Reference<Object, false> nested;
  {
    const ThreadCrossing crossing;
    copy = CopyForContext(*mOther, *source, *mInts);
    // The outer array has one element, the offset view, so this checks that the crossing also
    // reaches storage one level down.
    nested = CopyForContext(*mOther, *outer, *mNested);
  }
  ASSERT_NE(copy.Get(), nullptr);
  ASSERT_NE(nested.Get(), nullptr);
  auto& crossed = static_cast<Ints&>(*copy);
  EXPECT_EQ(IntsOf(crossed), (std::vector<int>{2, 3, 4}));
  // Without a crossing, a value array's copy has the same storage address as its source; here it
  // must differ.
  EXPECT_NE(&crossed.GetData(), &static_cast<Ints&>(*source).GetData());
  Object& inner = static_cast<Strings&>(*nested).Get(0);
  EXPECT_EQ(IntsOf(inner), (std::vector<int>{2, 3, 4}));
  EXPECT_NE(&static_cast<Ints&>(inner).GetData(), &static_cast<Ints&>(*source).GetData());

  // The worker writes its copy while this thread reads the source.
  std::thread worker([&crossed] {
    IntegralOfSize<4> nine;
    const int value = 9;
    std::memcpy(nine.bytes, &value, 4);
    // The round number runs far past the size of 3. Indices wrap modulo the size, so the writes go
    // around the three slots and leave 9 in each.
    for (int round = 0; round < 20000; ++round) crossed.Set(static_cast<unsigned int>(round), nine);
  });
  int sum = 0;
  // The first visible element is 2, because the offset hides the 1, so the sum is 40000 unless a
  // write of 9 reaches the source.
  for (int round = 0; round < 20000; ++round) sum += IntsOf(*source)[0];
  worker.join();
  EXPECT_EQ(sum, 2 * 20000);
  EXPECT_EQ(IntsOf(*source), (std::vector<int>{2, 3, 4})) << "the worker's writes stay in its copy";
  EXPECT_EQ(IntsOf(crossed), (std::vector<int>{9, 9, 9}));
}

}  // namespace
}  // namespace Vantor::VM::Detail

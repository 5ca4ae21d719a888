/*
 * Pins down the boxes that wrap a single value in a script object, both those backed by a C++
 * class and those built from a script type. The first tests read the registry: the type entry, its
 * one member, and the create and cast functions that lead to and from it. The later ones work on
 * live boxes, passing them through the value stack and through the encode and decode functions.
 * Decoding is checked for writing in place, except into a context's shared null box. The last test
 * covers the element types and argument counts for which no type is added.
 */
#include "framework/script/ScriptObject.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/tests/CoreFixture.h"
#include "framework/script/tests/PythonStruct.h"

#include <string>

namespace Vantor::VM::Detail {
namespace {

using Testing::Packed;

class ObjectOfTest : public CoreFixture {
 protected:
  // The name comes as a pointer and a length, so the string is built from both and needs no
  // terminator.
  std::string Name(const Type* type) const { return std::string(type->GetName().GetData(), type->GetName().GetSize()); }
};

// One row of expectations per box: the registered name, the class behind it, where the value lies
// in the object, and how many bytes it takes.
struct NativeBox {
  const char* name;
  const ObjectClass* objectClass;
  unsigned int offset;
  unsigned char elementSize;
};

TEST_F(ObjectOfTest, TheFourNativeBoxesAreRegisteredInOrder) {
  const NativeBox boxes[] = {
      {"ObjectOf@UInt8", &ObjectOf<unsigned char>::kObjectType, BoxValueOffset<unsigned char>(), 1},
      {"ObjectOf@Float32", &ObjectOf<float>::kObjectType, BoxValueOffset<float>(), 4},
      {"ObjectOf@Int32", &ObjectOf<int>::kObjectType, BoxValueOffset<int>(), 4},
      {"ObjectOf@Key32", &ObjectOf<Key32>::kObjectType, BoxValueOffset<Key32>(), 4},
  };
  // Runs parallel to boxes: elements[i] is the value type of boxes[i], so the two lists must be
  // reordered together.
  const Type* elements[] = {Registry().GetUInt8(), Registry().GetFloat32(), Registry().GetInt32(),
                            Registry().GetKey32()};
  unsigned int previous = 0;
  for (unsigned int i = 0; i < 4; ++i) {
    const NativeBox& expected = boxes[i];
    const Type* box = TypeNamed(expected.name);
    ASSERT_NE(box, nullptr) << expected.name;
    // Only the order is required, not adjacent indices. With previous starting at 0, the first box
    // must have an index of at least 1.
    EXPECT_GT(box->index, previous) << expected.name << " after the one before";
    previous = box->index;
    EXPECT_EQ(box->objectClass, expected.objectClass) << expected.name;
    EXPECT_EQ(Registry().GetTypeByRTTID(expected.objectClass->GetTypeIndex()), box) << "natives find the box";
    // The mask keeps just these two flags, so a box may carry further ones without failing here.
    EXPECT_EQ(box->flags & (Type::kNonCircular | Type::kThreadsafe), Type::kNonCircular | Type::kThreadsafe);
    EXPECT_EQ(box->threadSafeCopy, &TrivialThreadSafeCopy);
    EXPECT_EQ(box->templateKey, MakeSymbolKey(kGlobalNamespace, Key32("ObjectOf")));
    EXPECT_TRUE(box->defaultValue.Empty());
    EXPECT_NE(box->encode, nullptr);
    EXPECT_NE(box->decode, nullptr);
    ASSERT_EQ(box->members.GetSize(), 1u);
    EXPECT_EQ(box->members[0].name, Key32("value"));
    EXPECT_EQ(box->members[0].variable.type, elements[i]);
    EXPECT_EQ(static_cast<unsigned int>(box->members[0].variable.GetOffset()), expected.offset);
    EXPECT_FALSE(box->members[0].variable.IsReadOnly());
    // All one-argument creators share the name opCreate, so the box's own is recognised by its
    // result type. The pointer stays null if none matches, and the assertion after the loop stops
    // the test before it is used.
    const ExternalFunction* create = nullptr;
    for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32("opCreate")}, 1))
      if (item.value.result.type == box) create = &item.value;
    ASSERT_NE(create, nullptr) << expected.name;
    ASSERT_EQ(create->parameters.GetSize(), 1u);
    EXPECT_EQ(create->parameters[0].type, elements[i]);
    EXPECT_TRUE(create->fast);
    EXPECT_FALSE(create->IsMethod());
    EXPECT_EQ(create->result.type, box);
    // The template argument recorded for the creator is the box type itself, not the element type
    // that its parameter has.
    ASSERT_EQ(create->templateArguments.GetSize(), 1u);
    EXPECT_EQ(create->templateArguments[0].type, box);
    // The casts also share one name. A single entry must match in all three points: it takes this
    // box, its immediate is the value's offset, and its second operand is the value's size, such
    // as 1 for UInt8 and 4 for Int32.
    bool cast = false;
    for (const auto& item : Registry().GetIntrinsics({kGlobalNamespace, Key32("opCast")}))
      cast |= item.value.parameters[0].type == box && item.value.immediate == expected.offset &&
              item.value.second == expected.elementSize;
    EXPECT_TRUE(cast) << expected.name;
  }
  // Looks the member name up by its key, which works only if the text was registered along with
  // the key.
  const CStringView value = Registry().GetStaticString(Key32("value"));
  EXPECT_EQ(std::string(value.GetData(), value.GetSize()), "value");
  EXPECT_TRUE(mEnvironment->GetTemplateType({kGlobalNamespace, Key32("ObjectOf")}));
  const Type* const int32[] = {Registry().GetInt32()};
  EXPECT_EQ(mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("ObjectOf")}, ViewOf(int32)),
            TypeNamed("ObjectOf@Int32"))
      << "a script naming the instance finds the native box";
}

/// A native value type no binding has registered.
struct Unregistered {
  int a;
};

TEST_F(ObjectOfTest, ANativeTypeWithoutScriptTypeGetsNoBox) {
  // Registering it with no element type would give the box a member and a cast of no type.
  const unsigned int types = Registry().GetTypeTable().GetSize();
  EXPECT_EQ(InstantiateObjectOf<Unregistered>(*mEnvironment), nullptr);
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), types);
}

TEST_F(ObjectOfTest, NullBoxesHoldTheDefaultAndCreateHoldsItsArgument) {
  Context& context = NewContext();
  // A default Key32 holds 5381, not 0, so the null box of keys must be constructed properly and
  // can't just be zeroed memory.
  EXPECT_EQ(static_cast<ObjectOf<Key32>*>(context.GetNull(TypeNamed("ObjectOf@Key32")))->GetValue().GetValue(), 5381u);
  EXPECT_EQ(static_cast<ObjectOf<int>*>(context.GetNull(TypeNamed("ObjectOf@Int32")))->GetValue(), 0);
  EXPECT_EQ(static_cast<ObjectOf<float>*>(context.GetNull(TypeNamed("ObjectOf@Float32")))->GetValue(), 0.0f);
  EXPECT_EQ(static_cast<ObjectOf<unsigned char>*>(context.GetNull(TypeNamed("ObjectOf@UInt8")))->GetValue(), 0);

  // After the push the stack holds base + 1 bytes. The creator takes that byte and leaves an
  // 8-byte reference, giving base + 8; if no creator matched, the size would stay at base + 1.
  const unsigned int base = context.GetStack().GetSize();
  Push(context.GetStack(), Byte{200});
  for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32("opCreate")}, 1))
    if (item.value.result.type == TypeNamed("ObjectOf@UInt8")) Call(item.value);
  ASSERT_EQ(context.GetStack().GetSize(), base + 8) << "one byte off, one reference on";
  Reference<Object> made = PopObject();
  // A count of 1 shows that popping handed over the stack's own reference and left no second
  // holder behind.
  EXPECT_EQ(made->GetRetainCount(), 1u);
  EXPECT_EQ(static_cast<ObjectOf<unsigned char>&>(*made).GetValue(), 200);
  EXPECT_EQ(TrivialThreadSafeCopy(context, *made, *TypeNamed("ObjectOf@UInt8")), made.Get()) << "shared, not copied";
}

TEST_F(ObjectOfTest, BoxesEncodeTheirValueBytes) {
  NewContext();
  const ObjectOf<unsigned char> byte(static_cast<unsigned char>(7));
  const ObjectOf<int> word(258);
  const ObjectOf<float> real(1.5f);
  const ObjectOf<Key32> key;
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@UInt8"), byte), Packed("<B", "7"));
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@UInt8"), byte), (Bytes{0x07}));
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@Int32"), word), Packed("<i", "258"));
  // 258 is 0x0102, so the low byte 02 comes first. The literal bytes fix the order independently
  // of what Packed computes.
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@Int32"), word), (Bytes{0x02, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@Float32"), real), Packed("<f", "1.5"));
  EXPECT_EQ(Encoded(TypeNamed("ObjectOf@Key32"), key), Packed("<I", "5381"));
}

TEST_F(ObjectOfTest, DecodingNeedsTheWholeValueAndWritesInPlace) {
  NewContext();
  const Type* type = TypeNamed("ObjectOf@Int32");
  Reference<ObjectOf<int>> box(new (Heap{}) ObjectOf<int>(9));
  std::size_t consumed = 0;
  // Three bytes can't fill a four-byte value, so the box keeps its 9 and nothing counts as
  // consumed.
  Reference<Object> kept = Decoded(type, *box, {1, 2, 3}, consumed);
  EXPECT_EQ(kept.Get(), box.Get());
  EXPECT_EQ(box->GetValue(), 9);
  EXPECT_EQ(consumed, 0u);
  // 4 + 1 * 256 gives 260. The fifth byte belongs to whatever follows and must stay unread, hence
  // 4 consumed out of 5.
  Reference<Object> written = Decoded(type, *box, {4, 1, 0, 0, 0xEE}, consumed);
  EXPECT_EQ(written.Get(), box.Get()) << "the same box";
  EXPECT_EQ(box->GetValue(), 260);
  EXPECT_EQ(consumed, 4u);
}

TEST_F(ObjectOfTest, DecodingIntoTheContextsNullBoxMakesAFreshOne) {
  Context& context = NewContext();
  const Type* type = TypeNamed("ObjectOf@Int32");
  // Every GetNull for this type may hand out this object, so writing -3 into it would change the
  // default that others read.
  auto& null = static_cast<ObjectOf<int>&>(*context.GetNull(type));
  std::size_t consumed = 0;
  Reference<Object> decoded = Decoded(type, null, Packed("<i", "-3"), consumed);
  EXPECT_NE(decoded.Get(), &null);
  EXPECT_EQ(static_cast<ObjectOf<int>&>(*decoded).GetValue(), -3);
  EXPECT_EQ(null.GetValue(), 0) << "the shared null box keeps its value";
  EXPECT_EQ(consumed, 4u);
}

TEST_F(ObjectOfTest, OtherValueTypesGetAScriptBuiltBoxAndObjectTypesNone) {
  const Type* wide = ValueType(7201, "Wide", 8);
  const Type* box = Instance("ObjectOf", {wide});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Name(box), "ObjectOf@Wide");
  ASSERT_EQ(box->members.GetSize(), 1u);
  EXPECT_EQ(box->members[0].name, Key32("value"));
  EXPECT_EQ(box->members[0].variable.type, wide);
  // The value is the first thing after the object header, so its offset equals the header size.
  EXPECT_EQ(static_cast<unsigned int>(box->members[0].variable.GetOffset()), ScriptObjectImpl<1>::HeaderSize());
  EXPECT_EQ(box->encode, nullptr);
  EXPECT_EQ(box->decode, nullptr);
  EXPECT_EQ(Find(wide, "opCreate", 1), nullptr);
  for (const auto& item : Registry().GetExternalFunctions({kGlobalNamespace, Key32("opCreate")}, 1))
    EXPECT_NE(item.value.result.type, box) << "no constructor";
  bool inequal = false;
  for (const auto& item : Registry().GetIntrinsics({kGlobalNamespace, Key32("opInequal")}))
    inequal |= item.value.parameters[0].type == box && item.value.parameters[1].type == box;
  EXPECT_TRUE(inequal);

  Context& context = NewContext();
  // No creator is registered for this box, so the object is made through the type's factory.
  Reference<Object> made = box->factory(context, *box);
  // Starts at 1 so that the zero checked below must have come from the object's memory. The copy
  // takes 8 bytes, the size given to Wide.
  std::uint64_t value = 1;
  std::memcpy(&value, reinterpret_cast<const Byte*>(made.Get()) + box->members[0].variable.GetOffset(), 8);
  EXPECT_EQ(value, 0u) << "starts with the value type's default bytes";

  EXPECT_EQ(Instance("ObjectOf", {Registry().GetString()}), nullptr);
  EXPECT_EQ(TypeNamed("ObjectOf@String"), nullptr);
  const unsigned int types = Registry().GetTypeTable().GetSize();
  // A box holds exactly one value. Two arguments or none must leave the type table as it was, so
  // its size is taken beforehand and compared after both calls.
  const Type* const two[] = {wide, wide};
  InstantiateScriptBox(*mEnvironment, kGlobalNamespace, "ObjectOf@(Wide,Wide)", ViewOf(two));
  InstantiateScriptBox(*mEnvironment, kGlobalNamespace, "ObjectOf@", {});
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), types);
}

}  // namespace
}  // namespace Vantor::VM::Detail

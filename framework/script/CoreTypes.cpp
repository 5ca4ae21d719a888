/*
 * Files the built-in types of the script language in the registry, with the operators and the
 * foreach support that work on them. RegisterCore stores the type records in members as it goes,
 * and RegisterCoreIntrinsics copies those pointers into its table of operators, so it can run only
 * once they are set. Value types get their default bytes here, while Object and String each get a
 * null object filed under the id of their record.
 */
#include "framework/core/Assert.h"
#include "framework/script/Bindings.h"
#include "framework/script/Ctr.h"
#include "framework/script/Describe.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/String.h"

namespace Vantor::VM::Detail {

namespace {

/// The serializer of the "String" type (the form is String's).
struct StringSerializer {
  // An object that CastString does not take as a String is written as the empty text, so the
  // output still holds one string for Decode to read.
  static void Encode(const Type&, const Object& object, Data::Encoder& encoder) {
    const WString* text = CastString(object);
    EncodeString(encoder, text ? text->GetView() : WStringView());
  }
  // Builds a new object from the text and leaves the Object parameter untouched.
  static Reference<Object> Decode(Context&, const Type&, Object&, Data::Decoder& decoder) {
    return Reference<Object>(DecodeString(decoder));
  }
};

/// The empty key, little-endian.
constexpr unsigned char kKey32Default[] = {0x05, 0x15, 0x00, 0x00};
constexpr unsigned char kZero32[] = {0, 0, 0, 0};
// The length of the array becomes the length of the view, so the one-byte type needs a default of
// its own instead of kZero32.
constexpr unsigned char kZero8[] = {0};

// Added by hand to void and UInt8, the two value types that RegisterCore files through
// RegisterType instead of RegisterValueType.
constexpr unsigned char kValueFlags = Type::kNonCircular | Type::kThreadsafe;

}  // namespace

void Bindings::RegisterCore() {
  const Key32 global = kGlobalNamespace;
  // Size 0 and no default bytes: a void result adds nothing to the sizes computed from type
  // records.
  Type& voidType = RegisterType(RunTimeTypeIndex<void>::value, global, "void", 0, {}, nullptr, {});
  voidType.flags |= kValueFlags;
  voidType.description = "No value: what a function that answers nothing returns.";
  mVoid = &voidType;

  Type& byteType =
      RegisterType(RunTimeTypeIndex<unsigned char>::value, global, "UInt8", 1, {}, nullptr, ViewOf(kZero8));
  // Or-ed in, so that flags already set on the record stay.
  byteType.flags |= kValueFlags;
  byteType.description = "A whole number from 0 to 255 (1ub), and the truth of a condition: 0 false, 1 true.";
  // Bool and UInt8 are one record under two members, so a signature that uses mBool is the same as
  // one that uses mUInt8.
  mBool = mUInt8 = &byteType;

  mInt32 = Describe(RegisterValueType(RunTimeTypeIndex<int>::value, global, "Int32", ViewOf(kZero32), {}),
                    "A whole number of 32 bits (1, -7), wrapping around at its ends.");
  mFloat32 = Describe(RegisterValueType(RunTimeTypeIndex<float>::value, global, "Float32", ViewOf(kZero32), {}),
                      "A number of single precision (0.5f).");
  mKey32 = Describe(RegisterValueType(RunTimeTypeIndex<Key32>::value, global, "Key32", ViewOf(kKey32Default), {}),
                    "The 32-bit key of a name, written in single quotes ('lfo').");

  // RegisterType is not given the native class, so objectClass is set by hand below.
  Type& objectType = RegisterType(Object::kObjectType.GetTypeIndex(), global, "Object", 8, {}, nullptr, {});
  objectType.objectClass = &Object::kObjectType;
  objectType.description = "Any object: the type every object type derives from.";
  // Filed by the id of the type, which exists only after the registration above.
  StoreNullObject(objectType.id, Vantor::Detail::gNullObject);
  mObject = &objectType;

  // The result is dereferenced unchecked, so this registration must not be refused. The const is
  // cast away because the description and the serializer are filled in afterwards.
  Type& stringType = const_cast<Type&>(
      *RegisterObjectType(String::kObjectType, global, "String", true, true, Ctr<String, true>::Create, {}, {}));
  // The null String is the script library's empty String: acquire the library first.
  VANTOR_ASSERT(Vantor::Detail::NullInstance<String>::instance);
  StoreNullObject(stringType.id, *Vantor::Detail::NullInstance<String>::instance);
  stringType.description = "A text, written in double quotes (\"Gain\"); == compares two texts.";
  stringType.encode = StringSerializer::Encode;
  stringType.decode = StringSerializer::Decode;
  mString = &stringType;

  // Must follow the assignments of mVoid, mBool, mInt32, mFloat32 and mString, since the table
  // copies their values when it is built.
  RegisterCoreIntrinsics();

  const Type* iterator = RegisterObjectType(Int32Iterator::kObjectType, global, "Int32Iterator", false, false,
                                            Ctr<Int32Iterator, true>::Create, {}, {});
  const Argument count[] = {{mInt32}};
  Describe(RegisterFunction(true, reinterpret_cast<BinderEntry>(&Int32Iterator::Begin), global, "opBegin",
                            ExternalFunction::Standard, {iterator}, ViewOf(count), {}, {}),
           {"count", "What a foreach over count steps: 0 up to count - 1."});
  // The 1 marks an address, as in int32Address in RegisterCoreIntrinsics: the intrinsic gets the
  // place of the Int32, not its value.
  const Argument step[] = {{iterator}, {mInt32, 1}};
  RegisterIntrinsic(Opcode::intrinsicInt32Next, 0, 0, "opNext", {mBool}, ViewOf(step), {});
}

void Bindings::RegisterCoreIntrinsics() {
  struct Row {
    const char* name;
    Opcode opcode;
    const Type* result;
    Argument parameters[2];
    unsigned int count;
  };
  // Operators that change their left operand take it as an address (second member 1), the others
  // take plain values.
  const Argument int32{mInt32}, int32Address{mInt32, 1}, float32{mFloat32}, float32Address{mFloat32, 1},
      string{mString};
  // A name may occur more than once: "opAdd" has an Int32 and a Float32 row, told apart by their
  // parameter types.
  const Row rows[] = {
      {"opPreInc", Opcode::intrinsicPreIncInt32, mInt32, {int32Address}, 1},
      {"opPreDec", Opcode::intrinsicPreDecInt32, mInt32, {int32Address}, 1},
      {"opPostInc", Opcode::intrinsicPostIncInt32, mInt32, {int32Address}, 1},
      {"opPostDec", Opcode::intrinsicPostDecInt32, mInt32, {int32Address}, 1},
      {"opEqual", Opcode::intrinsicStringEqual, mBool, {string, string}, 2},
      // An Int32 result, 4 bytes on the stack, unlike every other comparison.
      {"opLessThan", Opcode::intrinsicInt32LessThan, mInt32, {int32, int32}, 2},
      {"opAdd", Opcode::intrinsicAddInt32Pair, mInt32, {int32, int32}, 2},
      {"opMultiply", Opcode::intrinsicMulInt32Pair, mInt32, {int32, int32}, 2},
      {"opAddAssign", Opcode::intrinsicAddAssignInt32, mVoid, {int32Address, int32}, 2},
      {"opSubtractAssign", Opcode::intrinsicSubtractAssignInt32, mVoid, {int32Address, int32}, 2},
      {"opMultiplyAssign", Opcode::intrinsicMulAssignInt32, mVoid, {int32Address, int32}, 2},
      {"opAdd", Opcode::intrinsicAddFloat32Pair, mFloat32, {float32, float32}, 2},
      {"opSubtract", Opcode::intrinsicSubFloat32Pair, mFloat32, {float32, float32}, 2},
      {"opMultiply", Opcode::intrinsicMulFloat32Pair, mFloat32, {float32, float32}, 2},
      {"opDivide", Opcode::intrinsicDivFloat32Pair, mFloat32, {float32, float32}, 2},
      {"opAddAssign", Opcode::intrinsicAddAssignFloat32, mVoid, {float32Address, float32}, 2},
      {"opSubtractAssign", Opcode::intrinsicSubtractAssignFloat32, mVoid, {float32Address, float32}, 2},
      {"opMultiplyAssign", Opcode::intrinsicMulAssignFloat32, mVoid, {float32Address, float32}, 2},
  };
  // The view covers just the first count parameters: "opPreInc" has count 1, so its unused second
  // Argument does not become part of the signature.
  for (const Row& row : rows)
    RegisterIntrinsic(row.opcode, 0, 0, row.name, {row.result}, {row.parameters, row.count}, {});
}

}  // namespace Vantor::VM::Detail

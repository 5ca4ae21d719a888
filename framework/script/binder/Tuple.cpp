/*
 * Builds the types behind "Tuple", one per list of type arguments. One pass over the arguments
 * collects the members and lays their default bytes end to end, without alignment gaps. A list
 * holding an object type becomes a script object class, any other a plain value type. Each refusal
 * returns before anything is registered.
 */
#include "framework/script/binder/Tuple.h"

#include "framework/script/Describe.h"
#include "framework/script/ScriptObject.h"

namespace Vantor::VM::Detail {

namespace {

/// A value type's size is one byte: the largest power of two it holds.
constexpr unsigned int kMaxValueTupleSize = 128;

void AppendBytes(Array<unsigned char>& bytes, const void* data, unsigned int count) {
  bytes.Append(ArrayViewOfType<const unsigned char>(static_cast<const unsigned char*>(data), count));
}

/// The value's default bytes, zero-filled to its size.
void AppendDefault(Array<unsigned char>& bytes, const Type& type) {
  // Default bytes beyond the type's size are dropped, so the bytes appended match the step the
  // caller's offset takes.
  const ArrayViewOfType<const unsigned char> given = type.defaultValue.GetView();
  for (unsigned int i = 0; i < type.size; ++i) bytes.Append(i < given.GetSize() ? given[i] : 0);
}

unsigned int RoundUpToPowerOfTwo(unsigned int size) noexcept {
  // Starting at 1 gives an empty tuple one byte.
  unsigned int rounded = 1;
  while (rounded < size) rounded *= 2;
  return rounded;
}

}  // namespace

void InstantiateTupleType(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments) {
  if (arguments.GetSize() > kMaxTupleMembers) return;
  Bindings& registry = environment;
  Array<Member> members;
  ScriptLayout layout;
  bool holdsObjects = false;
  unsigned int offset = 0;
  for (unsigned int i = 0; i < arguments.GetSize(); ++i) {
    const Type& type = *arguments[i];
    members.Append(Member{kTupleMembers[i],
                          Variable{&type, Variable::MakeWord(Variable::kMember, static_cast<short>(offset), false)}});
    if (type.IsObjectType()) {
      // An object member needs a factory and a default constructor, else the whole tuple is
      // refused.
      if (!type.factory || !(type.flags & Type::kDefaultCtr)) return;
      holdsObjects = true;
      layout.slots.Append({static_cast<unsigned short>(offset), &type, type.factory});
      // The pointer's own bytes are appended, so the slot's default is the null object's address,
      // not zero.
      const Object* null = &Vantor::Detail::gNullObject;
      AppendBytes(layout.data, &null, sizeof null);
    } else {
      AppendDefault(layout.data, type);
    }
    offset += type.size;
  }
  // Members of 1 and 4 bytes lie at offsets 0 and 1; their 5 bytes are padded to 8.
  const unsigned int size = RoundUpToPowerOfTwo(layout.data.GetSize());
  if (!holdsObjects && size > kMaxValueTupleSize) return;
  while (layout.data.GetSize() < size) layout.data.Append(0);
  if (holdsObjects) {
    ScriptObject::RegisterType(registry, nameSpace, name, std::move(members), layout);
    return;
  }
  // The id is taken from the members before the next statement moves them away.
  const unsigned int id = GenerateRTTID(nameSpace, Key32(name), members);
  registry.RegisterValueType(id, nameSpace, name, layout.data.GetView(), std::move(members));
}

void RegisterTuple(TBindings& environment) {
  Describe(environment.RegisterTemplateType(kGlobalNamespace, "Tuple", kMaxTupleMembers, &InstantiateTupleType),
           "Up to eight values in one, its members a to h in order.");
}

}  // namespace Vantor::VM::Detail

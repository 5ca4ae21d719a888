/*
 * Turns a script class into a registered type and makes, encodes, decodes, copies and releases its
 * objects. RegisterType packs the layout into a byte record kept as the type's default bytes,
 * chooses one of four kinds from the member types and hands the registry that kind's functions. An
 * object is a header followed by a data area, in which every object slot holds one counted
 * reference. Build and CreateFromInitaliserList fill that area, and both must leave no slot empty.
 * Encoding, decoding and copying walk the type's members, while the destructor and OnReleaseData
 * walk the slots of the record.
 */
#include "framework/script/ScriptObject.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/script/Context.h"
#include "framework/script/Stack.h"
#include "framework/script/ThreadCrossing.h"
#include "framework/script/Unaligned.h"

#include <cstring>

namespace Vantor::VM::Detail {

namespace {

// A slot entry has no padding: the data offset at 0, the type pointer at 2, the factory pointer at
// 10. The pointers are therefore unaligned and must be read through Load.
constexpr unsigned int kSlotRecord = 2 + 8 + 8;

/// The layout record in the type's default bytes.
struct LayoutView {
  explicit LayoutView(const Type& type) noexcept : record(type.defaultValue.GetData()) {}

  unsigned int GetDataSize() const noexcept { return ReadU16(record); }
  unsigned int GetSlotCount() const noexcept { return ReadU16(record + 2); }
  const unsigned char* GetDefaultData() const noexcept { return record + 4; }
  // Entries follow the default data, so with 12 data bytes slot 1 starts at 4 + 12 + 18 = 34.
  const unsigned char* GetSlot(unsigned int i) const noexcept { return record + 4 + GetDataSize() + i * kSlotRecord; }
  unsigned int GetSlotOffset(unsigned int i) const noexcept { return ReadU16(GetSlot(i)); }
  const Type* GetSlotType(unsigned int i) const noexcept { return Load<const Type*>(GetSlot(i) + 2); }
  ObjectFactory GetSlotFactory(unsigned int i) const noexcept { return Load<ObjectFactory>(GetSlot(i) + 10); }

  const unsigned char* record;
};

// Writes the record in exactly the order LayoutView reads it; change the two together. Sizes,
// counts and offsets take 16 bits, low byte first, so each has to stay below 65536.
Array<unsigned char> PackLayout(const ScriptLayout& layout) {
  Array<unsigned char> record(4 + layout.data.GetSize() + kSlotRecord * layout.slots.GetSize());
  unsigned char* at = record.GetData();
  auto u16 = [&](unsigned int value) {
    *at++ = static_cast<unsigned char>(value);
    *at++ = static_cast<unsigned char>(value >> 8);
  };
  u16(layout.data.GetSize());
  u16(layout.slots.GetSize());
  // memcpy requires valid pointers even for zero bytes, hence the test for an empty data area.
  if (layout.data.GetSize()) std::memcpy(at, layout.data.GetData(), layout.data.GetSize());
  at += layout.data.GetSize();
  for (const ScriptLayout::Slot& slot : layout.slots) {
    u16(slot.offset);
    std::memcpy(at, &slot.type, 8);
    std::memcpy(at + 8, &slot.create, 8);
    at += 16;
  }
  return record;
}

unsigned int HeaderSizeOf(ContainerType kind) noexcept {
  switch (kind) {
    case kShared: return ScriptObjectImpl<2>::HeaderSize();
    case kCopied: return ScriptObjectImpl<3>::HeaderSize();
    case kTracked: return ScriptObjectImpl<4>::HeaderSize();
    default: return ScriptObjectImpl<1>::HeaderSize();
  }
}

// Kinds 1 and 2 get no copy function here, because RegisterType gives them the trivial one
// afterwards.
template <unsigned int kKind>
void SetFunctions(Type& type, bool codec, bool copy) {
  if (codec) {
    type.encode = &ScriptObjectImpl<kKind>::Encode;
    type.decode = &ScriptObjectImpl<kKind>::Decode;
  }
  if constexpr (kKind >= 3)
    if (copy) type.threadSafeCopy = &ScriptObjectImpl<kKind>::ThreadSafeCopy;
}

/// The factory and "opCreate" of a kind.
struct KindFunctions {
  ObjectFactory create;
  ContextBinderEntry createFromList;
  void (*setFunctions)(Type&, bool, bool);
};

// The kind numbers must pair up as in HeaderSizeOf: member offsets are moved by that header size,
// and these functions use them on objects with the same header.
KindFunctions FunctionsOf(ContainerType kind) noexcept {
  switch (kind) {
    case kShared:
      return {&ScriptObjectImpl<2>::Create, &ScriptObjectImpl<2>::CreateFromInitaliserList, &SetFunctions<2>};
    case kCopied:
      return {&ScriptObjectImpl<3>::Create, &ScriptObjectImpl<3>::CreateFromInitaliserList, &SetFunctions<3>};
    case kTracked:
      return {&ScriptObjectImpl<4>::Create, &ScriptObjectImpl<4>::CreateFromInitaliserList, &SetFunctions<4>};
    default:
      return {&ScriptObjectImpl<1>::Create, &ScriptObjectImpl<1>::CreateFromInitaliserList, &SetFunctions<1>};
  }
}

// The offset counts from the object's start, header included. It was stored through a short, so
// the cast back to unsigned short restores large values: 40000 is kept as -25536 and read as 40000
// again.
unsigned char* At(Object& object, const Member& member) noexcept {
  return reinterpret_cast<unsigned char*>(&object) + static_cast<unsigned short>(member.variable.GetOffset());
}

const unsigned char* At(const Object& object, const Member& member) noexcept {
  return reinterpret_cast<const unsigned char*>(&object) + static_cast<unsigned short>(member.variable.GetOffset());
}

}  // namespace

// Mixes the names and the member type ids in order, wrapping modulo 2^32. Order counts: ids 5 then
// 7 add 5 * 33 + 7 = 172, ids 7 then 5 add 236. Member names and offsets do not enter.
unsigned int GenerateRTTID(Key32 nameSpace, Key32 name, const Array<Member>& members) noexcept {
  unsigned int hash = Key32::kEmpty;
  hash = hash * 33u + nameSpace.GetValue();
  hash = hash * 33u + name.GetValue();
  for (const Member& member : members) hash = hash * 33u + member.variable.type->id;
  return hash;
}

Type* ScriptObject::RegisterType(Bindings& registry, Key32 nameSpace, CStringView name, Array<Member>&& members,
                                 const ScriptLayout& layout) {
  const Array<unsigned char> record = PackLayout(layout);
  ContainerType kind = ChooseContainerType(members, [](const Member& member) { return member.variable.type; });
  // A class that yields no kind is handled as a plain one, so the functions of kind 1 serve it.
  if (kind == kNoValues) kind = kPlain;
  const unsigned int seed = GenerateRTTID(nameSpace, Key32(name), members);
  const ObjectClass& objectClass = registry.AquireObjectRTTI(Object::kObjectType, seed, nameSpace, name);
  const unsigned int header = HeaderSizeOf(kind);
  // Offsets arrive relative to the data area and leave relative to the object, as At expects. With
  // a header of 32 bytes, 8 would become 40, while the slot offset in the record stays 8 because
  // it is added to GetData().
  for (Member& member : members) {
    const Variable::Storage storage = member.variable.GetStorage();
    member.variable.word = Variable::MakeWord(storage, static_cast<short>(member.variable.GetOffset() + header),
                                              member.variable.IsReadOnly());
  }
  const KindFunctions functions = FunctionsOf(kind);
  Array<Argument> parameters;
  unsigned int total = 0;
  for (const Member& member : members) {
    parameters.Append(Argument(member.variable.type));
    total += member.variable.type->size;
  }
  // One object member that cannot be copied or coded switches the ability off for the whole class;
  // plain values never do.
  bool copy = true, codec = true;
  for (const Member& member : members) {
    const Type& type = *member.variable.type;
    if (!type.IsObjectType()) continue;
    copy = copy && type.threadSafeCopy != &NonThreadSafeCopy;
    codec = codec && type.encode && type.decode;
  }
  // The members are moved away here, so the seed, the parameters and the total have to be taken
  // before, and the code below reads type.members. The two comparisons depend on the order of the
  // ContainerType values.
  auto& type = const_cast<Type&>(*registry.RegisterObjectType(
      objectClass, nameSpace, name, kind <= kCopied, kind <= kShared, functions.create, record.GetView(),
      std::move(members)));
  // A class without members gets neither "opCreate" nor a codec: Encode and Decode of kind 1 ask
  // for the first and last member, which must exist.
  if (!type.members.Empty()) {
    unsigned char payload[16];
    const Type* self = &type;
    const std::uint64_t bytes = total;
    // The payload is the type's address in bytes 0 to 7 and the argument total in bytes 8 to 15,
    // the places CreateFromInitaliserList loads them from.
    std::memcpy(payload, &self, 8);
    std::memcpy(payload + 8, &bytes, 8);
    const Argument templateArguments[] = {{&type}};
    registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(functions.createFromList), nameSpace, "opCreate",
                              ExternalFunction::Standard, {&type}, parameters.GetView(), ViewOf(templateArguments),
                              ViewOf(payload));
    functions.setFunctions(type, codec, copy);
  }
  if (kind <= kShared) type.threadSafeCopy = &TrivialThreadSafeCopy;
  type.flags |= Type::kScriptClass;
  return &type;
}

template <unsigned int kKind>
ScriptObjectImpl<kKind>::ScriptObjectImpl(Context& context, const Type& type) noexcept
    : Tracking(context, *this), mClass(type.objectClass), mType(&type) {
  // From kind 2 on, the destructor reads the slot list out of the type, so the object holds the
  // type until then.
  if constexpr (kKind >= 2) type.Retain();
}

template <unsigned int kKind>
ScriptObjectImpl<kKind>::~ScriptObjectImpl() {
  if constexpr (kKind >= 2) {
    const LayoutView layout(*mType);
    // Slots are released without a null test, so each must hold an object by now. The type goes
    // last because the layout view points into its bytes.
    for (unsigned int i = 0; i < layout.GetSlotCount(); ++i)
      Load<Object*>(GetData() + layout.GetSlotOffset(i))->Release();
    mType->Release();
  }
}

// Fills no part of the data area itself. The caller has to fill every slot before the object can
// be released, or the destructor would follow a stray pointer.
template <unsigned int kKind>
ScriptObjectImpl<kKind>& ScriptObjectImpl<kKind>::Allocate(Context& context, const Type& type) {
  const LayoutView layout(type);
  const Heap heap;
  void* block = Object::operator new(HeaderSize() + layout.GetDataSize(), heap);
  auto* object = ::new (block) ScriptObjectImpl(context, type);
  object->SetOwner(context.GetId());
  return *object;
}

template <unsigned int kKind>
ScriptObjectImpl<kKind>& ScriptObjectImpl<kKind>::Build(Context& context, const Type& type) {
  ScriptObjectImpl& object = Allocate(context, type);
  const LayoutView layout(type);
  // The default bytes cover the slots too, so they go in first; copied later, they would overwrite
  // the references.
  if (layout.GetDataSize()) std::memcpy(object.GetData(), layout.GetDefaultData(), layout.GetDataSize());
  for (unsigned int i = 0; i < layout.GetSlotCount(); ++i) {
    Reference<Object> member = layout.GetSlotFactory(i)(context, *layout.GetSlotType(i));
    // This count belongs to the slot and is the one the destructor gives back; the local reference
    // ends with each round.
    member->Retain();
    Object* raw = member.Get();
    std::memcpy(object.GetData() + layout.GetSlotOffset(i), &raw, 8);
  }
  return object;
}

template <unsigned int kKind>
Reference<Object> ScriptObjectImpl<kKind>::Create(Context& context, const Type& type) {
  return Reference<Object>(Build(context, type));
}

template <unsigned int kKind>
void ScriptObjectImpl<kKind>::CreateFromInitaliserList(const ExternalFunction& function, Context& context) {
  const Type* type = Load<const Type*>(function.payload.GetData());
  const auto bytes = static_cast<unsigned int>(Load<std::uint64_t>(function.payload.GetData() + 8));
  ScriptObjectImpl& object = Allocate(context, *type);
  ValueStack& stack = context.GetStack();
  // The arguments become the data area in one copy, which needs the members laid out just as the
  // arguments lie on the stack, without gaps. Three Int32 members take the top 12 bytes.
  // References move with their counts, so nothing is retained or released for them.
  std::memcpy(object.GetData(), stack.GetData() + stack.GetSize() - bytes, bytes);
  stack.Shrink(bytes);
  // The count for the stack entry pushed next.
  object.Retain();
  Push(stack, static_cast<Object*>(&object));
}

template <unsigned int kKind>
void ScriptObjectImpl<kKind>::Encode(const Type& type, const Object& object, Data::Encoder& encoder) {
  const Array<Member>& members = type.members;
  // Kind 1 has no object members to follow, so the span from the first member to the end of the
  // last goes out in one write, any gaps included. This needs members in ascending offset order,
  // and Decode must use the same span.
  if constexpr (kKind == 1) {
    const unsigned char* first = At(object, members.GetFirst());
    const unsigned char* end = At(object, members.GetLast()) + members.GetLast().variable.type->size;
    encoder.Write(first, static_cast<std::size_t>(end - first));
  } else {
    for (const Member& member : members) {
      const Type& memberType = *member.variable.type;
      if (memberType.IsObjectType())
        memberType.encode(memberType, *Load<const Object*>(At(object, member)), encoder);
      else
        encoder.Write(At(object, member), memberType.size);
    }
  }
}

template <unsigned int kKind>
Reference<Object> ScriptObjectImpl<kKind>::Decode(Context& context, const Type& type, Object& object,
                                                  Data::Decoder& decoder) {
  // A cut fails the decoder, so the objects around this one stop there too
  // and no member after the cut changes.
  const Array<Member>& members = type.members;
  if constexpr (kKind == 1) {
    unsigned char* first = At(object, members.GetFirst());
    const unsigned char* end = At(object, members.GetLast()) + members.GetLast().variable.type->size;
    const auto size = static_cast<std::size_t>(end - first);
    // Too few bytes leave the object untouched and fail the decoder.
    if (decoder.GetRemaining() >= size && !decoder.IsFailed())
      std::memcpy(first, decoder.Take(size), size);
    else
      decoder.Fail();
  } else {
    for (const Member& member : members) {
      if (decoder.IsFailed()) break;
      const Type& memberType = *member.variable.type;
      unsigned char* at = At(object, member);
      if (!memberType.IsObjectType()) {
        if (decoder.GetRemaining() < memberType.size) {
          decoder.Fail();
          break;
        }
        std::memcpy(at, decoder.Take(memberType.size), memberType.size);
        continue;
      }
      Object* held = Load<Object*>(at);
      // A member's decode has to advance the cursor; one that reads nothing counts as a cut.
      const unsigned char* before = decoder.GetCursor();
      Reference<Object> decoded = memberType.decode(context, memberType, *held, decoder);
      // A member object the bytes left cannot hold is a cut too.
      if (decoder.GetCursor() == before || decoder.IsFailed()) {
        decoder.Fail();
        break;
      }
      // Decode may return the very object it was given, as this one does. Retaining before the
      // release of held keeps that object alive when both are the same.
      decoded->Retain();
      Object* raw = decoded.Get();
      std::memcpy(at, &raw, 8);
      held->Release();
    }
  }
  return Reference<Object>(object);
}

template <unsigned int kKind>
Object* ScriptObjectImpl<kKind>::ThreadSafeCopy(Context& target, Object& object, const Type& type) {
  // Build puts a default object in every slot, so the copy can be destroyed at any point of the
  // loop; each default is released once its replacement is stored.
  ScriptObjectImpl& copy = Build(target, type);
  for (const Member& member : type.members) {
    const Type& memberType = *member.variable.type;
    unsigned char* to = At(copy, member);
    const unsigned char* from = At(object, member);
    if (!memberType.IsObjectType()) {
      std::memcpy(to, from, memberType.size);
      continue;
    }
    // A member that cannot cross fails the whole copy: no half-filled object.
    const Reference<Object, false> crossed = CopyForContext(target, *Load<Object*>(from), memberType);
    if (!crossed.Get()) {
      // Going out of scope, this reference disposes of the copy together with the members it holds
      // so far.
      const Reference<Object> discarded(copy);
      return nullptr;
    }
    crossed->Retain();
    Object* made = Load<Object*>(to);
    Object* stored = crossed.Get();
    std::memcpy(to, &stored, 8);
    made->Release();
  }
  return &copy;
}

// Only kind 4 visits its members. Slots whose type is marked kNonCircular are skipped, as no
// reference cycle can run through them.
template <unsigned int kKind>
bool ScriptObjectImpl<kKind>::OnReleaseData(void*) {
  if constexpr (kKind != 4) {
    return false;
  } else {
    const LayoutView layout(*mType);
    for (unsigned int i = 0; i < layout.GetSlotCount(); ++i)
      if (!(layout.GetSlotType(i)->flags & Type::kNonCircular))
        VisitForRelease(*Load<Object*>(GetData() + layout.GetSlotOffset(i)));
    return true;
  }
}

// The template bodies stand in this source file, so other files can link only to the kinds
// instantiated here. A further kind also needs its cases in HeaderSizeOf and FunctionsOf.
template class ScriptObjectImpl<1>;
template class ScriptObjectImpl<2>;
template class ScriptObjectImpl<3>;
template class ScriptObjectImpl<4>;

}  // namespace Vantor::VM::Detail

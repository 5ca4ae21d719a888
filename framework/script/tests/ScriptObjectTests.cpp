#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/script/ScriptObject.h"
#include "framework/script/String.h"
#include "framework/script/tests/Machine.h"

namespace Vantor::VM::Testing {
namespace {

using Detail::ScriptObject;
using Detail::Type;

/// A member object's codec: one byte 0xAB each way; nothing when none is left.
void EncodeMark(const Type&, const Object&, Data::Encoder& encoder) {
  const unsigned char mark = 0xAB;
  encoder.Write(&mark, 1);
}
Reference<Object> DecodeMark(Context&, const Type&, Object& object, Data::Decoder& decoder) {
  if (decoder.GetRemaining()) decoder.Take(1);
  return Reference<Object>(object);
}
/// A copy for another context: a new Counted.
Object* CopyCounted(Context&, Object&, const Type&) { return new (Heap{}) Counted(); }
Object* CannotCopy(Context&, Object&, const Type&) { return nullptr; }

struct MemberSpec {
  const char* name;
  const Type* type;
  std::vector<unsigned char> initial = {};
};

class ScriptClasses : public Machine {
 protected:
  /// A class of the members in order, each value member starting with its
  /// initial bytes (zero when none), each object member with a slot made
  /// by its type's factory.
  Type* Class(const char* name, std::vector<MemberSpec> specs, Key32 nameSpace = Detail::kGlobalNamespace) {
    Array<Detail::Member> members;
    Detail::ScriptLayout layout;
    for (const MemberSpec& spec : specs) {
      const unsigned int offset = layout.data.GetSize();
      members.Append({Key32(spec.name), {spec.type, Detail::Variable::MakeWord(Detail::Variable::kMember,
                                                                              static_cast<short>(offset), false)}});
      layout.data.SetSize(offset + spec.type->size);
      if (spec.type->IsObjectType()) {
        const Object* null = &Vantor::Detail::gNullObject;
        std::memcpy(layout.data.GetData() + offset, &null, 8);
        layout.slots.Append({static_cast<unsigned short>(offset), spec.type, spec.type->factory});
      } else {
        for (unsigned int i = 0; i < spec.initial.size(); ++i) layout.data[offset + i] = spec.initial[i];
      }
    }
    return ScriptObject::RegisterType(*mRegistry, nameSpace, name, std::move(members), layout);
  }
  const Type* ObjectType(const char* name, bool nonCircular, bool threadsafe) {
    Type& type = const_cast<Type&>(*mRegistry->RegisterObjectType(
        Counted::kObjectType, Detail::kGlobalNamespace, name, nonCircular, threadsafe,
        Detail::Ctr<Counted, true>::Create, {}, {}));
    type.encode = EncodeMark;
    type.decode = DecodeMark;
    return &type;
  }
  static unsigned int KindOf(const Object& object) {
    if (dynamic_cast<const Detail::ScriptObjectImpl<1>*>(&object)) return 1;
    if (dynamic_cast<const Detail::ScriptObjectImpl<2>*>(&object)) return 2;
    if (dynamic_cast<const Detail::ScriptObjectImpl<3>*>(&object)) return 3;
    if (dynamic_cast<const Detail::ScriptObjectImpl<4>*>(&object)) return 4;
    return 0;
  }
  bool HasCreate(const Type& type) {
    return !mRegistry->GetExternalFunctions({type.nameSpace, Key32("opCreate")}, 1).Empty();
  }
  template <class T>
  static T Member(const Object& object, const Type& type, unsigned int index) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&object) + type.members[index].variable.GetOffset(),
                sizeof(T));
    return value;
  }
  static std::vector<unsigned char> Encoded(const Type& type, const Object& object) {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    type.encode(type, object, encoder);
    return {bytes.begin(), bytes.end()};
  }
};

TEST(ContainerType, TheTableEntryByEntry) {
  const unsigned int expected[16] = {0, 1, 4, 4, 0, 1, 4, 4, 0, 1, 3, 3, 0, 1, 2, 2};
  for (unsigned int i = 0; i < 16; ++i) EXPECT_EQ(Detail::kContainerType[i], expected[i]) << i;
  static_assert(Detail::kContainerType[14] == Detail::kShared);
}

TEST_F(ScriptClasses, AnEmptyClassIsPlainWithoutCreateOrCodecAndCrossesAsItself) {
  Type* empty = Class("Empty", {});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  Object* null = context.GetNull(empty);
  EXPECT_EQ(KindOf(*null), 1u) << "made by the class's factory for the context";
  EXPECT_FALSE(HasCreate(*empty));
  EXPECT_EQ(empty->encode, nullptr);
  EXPECT_EQ(empty->decode, nullptr);
  EXPECT_EQ(empty->threadSafeCopy(context, *null, *empty), null);
  EXPECT_EQ(empty->flags & (Type::kNonCircular | Type::kThreadsafe | Type::kScriptClass),
            Type::kNonCircular | Type::kThreadsafe | Type::kScriptClass);
  EXPECT_EQ(&null->GetClass(), empty->objectClass);
  EXPECT_STREQ(null->GetClass().GetName(), "Empty");
}

TEST_F(ScriptClasses, ValueMembersArePlainAndEncodeTheirBytesInOrder) {
  Type* pair = Class("Pair", {{"a", mRegistry->GetInt32(), {7}}, {"b", mRegistry->GetFloat32(), {0, 0, 0x80, 0x3f}}});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  const Reference<Object> object = pair->factory(context, *pair);
  EXPECT_EQ(KindOf(*object), 1u);
  EXPECT_TRUE(HasCreate(*pair));
  EXPECT_EQ(Member<int>(*object, *pair, 0), 7) << "the declared initial value";
  EXPECT_EQ(Member<float>(*object, *pair, 1), 1.0f);
  EXPECT_EQ(Encoded(*pair, *object), (std::vector<unsigned char>{7, 0, 0, 0, 0, 0, 0x80, 0x3f}));
  const unsigned char bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0x40};
  Data::Decoder cut({bytes, 7});
  pair->decode(context, *pair, *object, cut);
  EXPECT_EQ(Member<int>(*object, *pair, 0), 7) << "7 bytes decode nothing";
  EXPECT_TRUE(cut.IsFailed()) << "a cut fails the stream";
  Data::Decoder whole({bytes, 8});
  pair->decode(context, *pair, *object, whole);
  EXPECT_EQ(Member<int>(*object, *pair, 0), 1);
  EXPECT_EQ(Member<float>(*object, *pair, 1), 2.0f);
}

TEST_F(ScriptClasses, TheKindFollowsTheMemberTypes) {
  const Type* shared = ObjectType("Shared", true, false);
  const_cast<Type*>(shared)->threadSafeCopy = CopyCounted;
  const Type* node = ObjectType("Node", false, false);
  Type* named = Class("Named", {{"name", mRegistry->GetString()}});
  Type* holder = Class("Holder", {{"count", mRegistry->GetInt32()}, {"shared", shared}});
  Type* linked = Class("Linked", {{"next", node}});
  Type* outer = Class("Outer", {{"inner", linked}});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  const Reference<Context> keepOther = mExecutable->CreateContext();
  Detail::ContextImpl& other = static_cast<Detail::ContextImpl&>(*keepOther);
  struct Case {
    const Type* type;
    unsigned int kind;
  };
  for (const Case& test : {Case{named, 2}, Case{holder, 3}, Case{linked, 4}, Case{outer, 4}}) {
    const Reference<Object> object = test.type->factory(context, *test.type);
    EXPECT_EQ(KindOf(*object), test.kind) << test.type->GetName().GetData();
  }
  const Reference<Object> text = named->factory(context, *named);
  EXPECT_EQ(named->threadSafeCopy(other, *text, *named), text.Get()) << "shared across contexts";

  const Reference<Object> source = holder->factory(context, *holder);
  std::memcpy(reinterpret_cast<unsigned char*>(source.Get()) + holder->members[0].variable.GetOffset(), "\x05\0\0\0", 4);
  const Reference<Object> copy(holder->threadSafeCopy(other, *source, *holder));
  ASSERT_NE(copy.Get(), source.Get());
  EXPECT_EQ(copy->GetOwner(), other.GetId()) << "made in the target context";
  EXPECT_EQ(Member<int>(*copy, *holder, 0), 5);
  EXPECT_NE(Member<Object*>(*copy, *holder, 1), Member<Object*>(*source, *holder, 1)) << "its member copied too";

  const int before = Counted::alive;
  const_cast<Type*>(shared)->threadSafeCopy = CannotCopy;
  EXPECT_EQ(holder->threadSafeCopy(other, *source, *holder), nullptr) << "a member that cannot cross fails all";
  EXPECT_EQ(Counted::alive, before) << "the half-made copy is gone";
  EXPECT_EQ(linked->threadSafeCopy, &Detail::NonThreadSafeCopy) << "a member type without a copy keeps the failing one";
}

TEST_F(ScriptClasses, ATrackedObjectCutInsideItsThirdValueDecodesTheFirstTwo) {
  const Type* node = ObjectType("Node", false, false);
  const Type* int32 = mRegistry->GetInt32();
  Type* record = Class("Record", {{"a", int32, {1}}, {"b", int32, {2}}, {"n", node}, {"c", int32, {3}}, {"d", int32, {4}}});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  const Reference<Object> source = record->factory(context, *record);
  EXPECT_EQ(KindOf(*source), 4u);
  EXPECT_EQ(context.GetTrackingList().GetCount(), 2u) << "kind 4 is tracked: the null object and this one";
  std::vector<unsigned char> bytes = Encoded(*record, *source);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 0, 0, 0, 2, 0, 0, 0, 0xAB, 3, 0, 0, 0, 4, 0, 0, 0}));
  for (unsigned char& byte : bytes)
    if (byte < 5) byte = static_cast<unsigned char>(byte * 10);
  const Reference<Object> target = record->factory(context, *record);
  Data::Decoder cut({bytes.data(), 11});
  record->decode(context, *record, *target, cut);
  EXPECT_EQ(Member<int>(*target, *record, 0), 10);
  EXPECT_EQ(Member<int>(*target, *record, 1), 20);
  EXPECT_EQ(Member<int>(*target, *record, 3), 3) << "the cut member keeps its value";
  EXPECT_EQ(Member<int>(*target, *record, 4), 4);
  EXPECT_TRUE(cut.IsFailed());

  // A cut inside a nested object ends the outer one's decoding too.
  Type* outer = Class("Outer", {{"inner", record}, {"tail", int32, {5}}});
  const Reference<Object> whole = outer->factory(context, *outer);
  Data::Decoder shortened({bytes.data(), 11});
  outer->decode(context, *outer, *whole, shortened);
  EXPECT_EQ(Member<int>(*whole, *outer, 1), 5) << "the member after the cut keeps its value";
}

/// A tracked member object that counts the release visits it gets.
class Visited : public Object {
  VANTOR_OBJECT_CLASS(Visited, Object, "Visited")
 public:
  static Reference<Object> Create(Context&, const Type&) { return Reference<Object>(new (Heap{}) Visited()); }
  bool OnReleaseData(void*) override {
    ++visits;
    return true;
  }
  int visits = 0;
};

TEST_F(ScriptClasses, OnlyTrackedObjectsPassTheReleaseVisitOnToCyclicMembers) {
  const Type* visited = mRegistry->RegisterObjectType(Visited::kObjectType, Detail::kGlobalNamespace, "Visited", false,
                                                      false, &Visited::Create, {}, {});
  Type* tracked = Class("Tracked", {{"label", mRegistry->GetString()}, {"other", visited}, {"again", visited}});
  Type* named = Class("Named", {{"label", mRegistry->GetString()}});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  const Reference<Object> object = tracked->factory(context, *tracked);
  auto* first = Member<Visited*>(*object, *tracked, 1);
  auto* second = Member<Visited*>(*object, *tracked, 2);
  auto* label = Member<Object*>(*object, *tracked, 0);
  EXPECT_TRUE(object->OnReleaseData(nullptr));
  EXPECT_EQ(first->visits, 1);
  EXPECT_EQ(first->GetFlags(), 1) << "marked with the visit's result";
  EXPECT_EQ(second->visits, 1);
  EXPECT_EQ(label->GetFlags(), 0) << "a Non-Circular member is not visited";
  EXPECT_TRUE(object->OnReleaseData(nullptr));
  EXPECT_EQ(first->visits, 1) << "a marked object is not visited again";
  const Reference<Object> plain = named->factory(context, *named);
  EXPECT_FALSE(plain->OnReleaseData(nullptr));
}

TEST_F(ScriptClasses, TheIdSeedCountsTypesInOrderNotNames) {
  const Key32 ns = Key32("Audio"), name = Key32("Voice");
  Array<Detail::Member> none;
  EXPECT_EQ(Detail::GenerateRTTID(ns, name, none), 5859909u + 33u * ns.GetValue() + name.GetValue());
  auto members = [&](const char* first, const Type* a, const char* second, const Type* b) {
    Array<Detail::Member> list;
    list.Append({Key32(first), {a, 0}});
    list.Append({Key32(second), {b, 4}});
    return list;
  };
  const Type* int32 = mRegistry->GetInt32();
  const Type* float32 = mRegistry->GetFloat32();
  EXPECT_EQ(Detail::GenerateRTTID(ns, name, members("a", int32, "b", float32)),
            Detail::GenerateRTTID(ns, name, members("x", int32, "y", float32)));
  EXPECT_NE(Detail::GenerateRTTID(ns, name, members("a", int32, "b", float32)),
            Detail::GenerateRTTID(ns, name, members("a", float32, "b", int32)));
}

TEST_F(ScriptClasses, CreateFromTheStackTakesEveryMember) {
  Type* holder = Class("Holder", {{"count", mRegistry->GetInt32(), {9}}, {"thing", mCountedType}});
  const auto create = mRegistry->GetExternalFunctions({Detail::kGlobalNamespace, Key32("opCreate")}, 1);
  ASSERT_EQ(create.GetSize(), 1u);
  const Detail::ExternalFunction& opCreate = create[0];
  ASSERT_EQ(opCreate.payload.GetSize(), 16u);
  const Type* recorded = nullptr;
  std::uint64_t total = 0;
  std::memcpy(&recorded, opCreate.payload.GetData(), 8);
  std::memcpy(&total, opCreate.payload.GetData() + 8, 8);
  EXPECT_EQ(recorded, holder);
  EXPECT_EQ(total, 12u);
  EXPECT_EQ(opCreate.parameters.GetSize(), 2u);
  EXPECT_EQ(opCreate.result.type, holder);
  const Reference<Counted> counted(new (Heap{}) Counted());
  SetMain({Make(O::PushConst, 4, 77), Naming(O::PushExternalObject, counted.Get()),
           Naming(O::CallExternal, &opCreate), Make(O::AssignGlobalObject, 0, kCountedSlot)});
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  Object* made = nullptr;
  std::memcpy(&made, context.GetStack().GetData() + 8 + kCountedSlot, 8);
  EXPECT_EQ(Member<int>(*made, *holder, 0), 77) << "not the initial 9";
  EXPECT_EQ(Member<Object*>(*made, *holder, 1), counted.Get()) << "the member took the stack's count";
  EXPECT_EQ(counted->GetRetainCount(), 2u);
  EXPECT_EQ(made->GetRetainCount(), 1u);
  mContext = Reference<Context>();
  EXPECT_EQ(counted->GetRetainCount(), 1u) << "released with the object";

  Detail::ContextImpl& fresh = NewContext();
  const Reference<Object> byFactory = holder->factory(fresh, *holder);
  EXPECT_EQ(Member<int>(*byFactory, *holder, 0), 9);
  EXPECT_TRUE(Member<Object*>(*byFactory, *holder, 1)->IsA<Counted>()) << "the slot's object was made";
}

}  // namespace
}  // namespace Vantor::VM::Testing

/*
 * Tests TBindings, the environment that wraps a type registry and adds namespaces, constants,
 * template functions and template types instantiated on demand. Instantiating builds a name such
 * as "Box@Int32", uses a type already registered under it or else runs the template's
 * instantiator, and records the arguments for the resulting type. Further tests read back what Fn
 * and ObjectOf instances register, call null function objects through a context, and print
 * signatures. The fixture gives each test a fresh environment, but the instantiation counter is
 * global and has to be reset before it is compared.
 */
#include "framework/script/EnvironmentImpl.h"
#include "framework/script/tests/Machine.h"

namespace Vantor::VM::Testing {
namespace {

using Detail::Type;

/// How often the counting instantiator ran.
int gInstantiations = 0;

/// Registers the instance as a 4-byte value type, and counts.
void CountingInstantiator(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList) {
  ++gInstantiations;
  // The registry is handed a view of these bytes; static storage keeps them valid after the
  // function returns.
  static const unsigned char kBytes[4] = {};
  Detail::Bindings& registry = environment;
  registry.RegisterValueType(Key32(name).GetValue(), nameSpace, name, Detail::ViewOf(kBytes), {});
}

// Copies by length, so the view need not end in a terminator.
std::string Text(CStringView text) { return {text.GetData(), text.GetSize()}; }

// An instantiator that registers no type, for the case where the lookup after it has run still
// finds nothing.
void Nothing(TBindings&, Key32, CStringView, TBindings::TypeList) {}

class Environment : public ::testing::Test {
 protected:
  // The id mixes the hashes of name and namespace, so that one name can be used in two namespaces
  // without sharing an id. The size may be at most 16, the length of the buffer behind the default
  // value.
  const Type* Value(const char* name, Key32 nameSpace = kGlobal, unsigned int size = 4) {
    static const unsigned char kBytes[16] = {};
    return registry().RegisterValueType(Key32(name).GetValue() ^ nameSpace.GetValue(), nameSpace, name,
                                        {kBytes, size}, {});
  }
  // Dereferencing the environment converts it to the registry it wraps. The reference is to be
  // fetched anew after mEnvironment changes, and not at all once that is null.
  Detail::Bindings& registry() { return *mEnvironment; }
  // Returns null when no instance can be made. The vector owns the argument list for the length of
  // the call, as only a view of it is passed on.
  const Type* Instantiate(const char* name, std::vector<const Type*> arguments) {
    return mEnvironment->InstantiateTemplateType({kGlobal, Key32(name)},
                                                 {arguments.data(), static_cast<unsigned int>(arguments.size())});
  }
  // Only composes the name and registers nothing. The characters are copied into the returned
  // string before the temporary that holds them goes away.
  std::string NameOf(const char* name, std::vector<const Type*> arguments) {
    return Detail::MakeTemplateName(*mEnvironment, name,
                                    {arguments.data(), static_cast<unsigned int>(arguments.size())})
        .GetData();
  }

  Reference<Library, false> mLibrary{&AquireLibrary()};
  Reference<TBindings> mEnvironment = TBindings::Create();
};

TEST_F(Environment, EdgeCases) {
  const Type* int32 = registry().GetInt32();
  const Type* float32 = registry().GetFloat32();
  const Key32 ns = mEnvironment->RegisterNamespace(CString("NS"));
  const Type* inNs = Value("T", ns);
  const Type* inOther = Value("U", Key32("Other"));
  // A plain value type whose name merely looks like an instance, enough to test nested names
  // without an Array template.
  const Type* arrayOfInt = Value("Array@Int32");
  struct Name {
    std::vector<const Type*> arguments;
    const char* name;
  };
  // A single argument follows the @ bare, while two or more are put in parentheses with commas. A
  // type is prefixed only if its namespace was registered: NS was, giving NS::T, but Other was
  // not, so U stands alone. A lone null argument reads like an empty list.
  const Name names[] = {{{int32}, "Fn@Int32"},
                        {{int32, float32}, "Fn@(Int32,Float32)"},
                        {{arrayOfInt}, "Fn@Array@Int32"},
                        {{inNs}, "Fn@NS::T"},
                        {{inOther, inNs}, "Fn@(U,NS::T)"},
                        {{}, "Fn@"},
                        {{nullptr}, "Fn@"}};
  for (const Name& name : names) EXPECT_EQ(NameOf("Fn", name.arguments), name.name);
  EXPECT_EQ(NameOf("Array", {arrayOfInt}), "Array@Array@Int32");

  // Fn accepts up to seven arguments, a result type and six parameters, so only the eighth round
  // expects null.
  for (unsigned int count = 1; count <= 8; ++count) {
    const Type* type = Instantiate("Fn", std::vector<const Type*>(count, int32));
    EXPECT_EQ(type != nullptr, count <= 7) << count;
    if (!type) continue;
    EXPECT_EQ(type->templateKey, Detail::MakeSymbolKey(kGlobal, Key32("Fn")));
    EXPECT_EQ(Text(type->GetName()), NameOf("Fn", std::vector<const Type*>(count, int32)));
  }
  EXPECT_EQ(Instantiate("Fn", {}), nullptr) << "no arguments name no instance";
  EXPECT_EQ(Instantiate("Fn", {int32, nullptr}), nullptr) << "nor does a null among several";
  EXPECT_EQ(Instantiate("Nothing", {int32}), nullptr) << "an unknown template";

  mEnvironment->RegisterTemplateType(kGlobal, "Box", 1, CountingInstantiator);
  // The counter is global and keeps its value between tests or repeated runs, so the comparisons
  // below need a known start.
  gInstantiations = 0;
  const Type* box = Instantiate("Box", {int32});
  EXPECT_EQ(Instantiate("Box", {int32}), box);
  EXPECT_EQ(gInstantiations, 1) << "the instantiator runs once per instance name";
  // The record is looked up by the instance's type pointer, while its key is formed from the full
  // instance name, Box@Int32, and not from the template's name.
  const TBindings::InstantiatedTemplateType* record = mEnvironment->GetInstantiatedTemplateType(box);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key, Detail::MakeSymbolKey(kGlobal, Key32("Box@Int32")));
  ASSERT_EQ(record->arguments.GetSize(), 1u);
  EXPECT_EQ(record->arguments[0], int32);
  EXPECT_EQ(mEnvironment->GetInstantiatedTemplateType(int32), nullptr);

  // Registered by hand before anyone instantiates it. Instantiate then finds the name taken, skips
  // the instantiator, so the counter stays at 1, and still records the arguments.
  const Type* direct = Value("Box@Float32");
  EXPECT_EQ(Instantiate("Box", {float32}), direct) << "a type registered under the instance name is used as is";
  EXPECT_EQ(gInstantiations, 1);
  EXPECT_EQ(direct->templateKey, Detail::MakeSymbolKey(kGlobal, kGlobal)) << "its template key untouched";
  EXPECT_TRUE(mEnvironment->GetInstantiatedTemplateType(direct));
  mEnvironment->RegisterTemplateType(kGlobal, "Empty", 1, Nothing);
  EXPECT_EQ(Instantiate("Empty", {int32}), nullptr) << "the instantiator registered nothing";

  mEnvironment->RegisterTemplateType(kGlobal, "Box", 3, CountingInstantiator);
  EXPECT_EQ(mEnvironment->GetTemplateType({kGlobal, Key32("Box")})->maxArguments, 3u) << "re-registration replaces";
  const Detail::Argument one[] = {{int32}};
  // Unlike template types, template functions of the same name add up: both overloads stay, and
  // the later one is listed first.
  mEnvironment->RegisterTemplateFunction(kGlobal, "Make", 0, {}, nullptr, Detail::ExternalFunction::Standard);
  mEnvironment->RegisterTemplateFunction(kGlobal, "Make", 1, Detail::ViewOf(one), nullptr,
                                         Detail::ExternalFunction::Varadic);
  const auto overloads = mEnvironment->GetTemplateFunctions({kGlobal, Key32("Make")});
  ASSERT_EQ(overloads.GetSize(), 2u);
  EXPECT_EQ(overloads[0].templateArguments, 1u) << "the newest overload first";
  EXPECT_EQ(overloads[0].parameters.GetSize(), 1u);
  EXPECT_EQ(overloads[1].templateArguments, 0u);

  EXPECT_STREQ(mEnvironment->GetNamespaceString(Key32(5381u)).GetData(), "");
  // This key was used as the namespace of U but never registered, so it has no text; that is why U
  // got no prefix above.
  EXPECT_EQ(mEnvironment->GetNamespaceString(Key32("Other")).GetSize(), 0u);
  EXPECT_EQ(Text(mEnvironment->GetNamespaceString(ns)), "NS");
}

TEST_F(Environment, ConstantsHoldAtMostEightBytesAllOfThemGiven) {
  const unsigned char bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Type* wide = Value("Wide", kGlobal, 12);
  // Twelve bytes were supplied for the 12-byte type, so it is the limit of eight that refuses this
  // one. The next call fails for the opposite reason: three bytes can't fill an Int32.
  EXPECT_EQ(mEnvironment->RegisterConstValue(wide, kGlobal, "kWide", Detail::ViewOf(bytes)), nullptr);
  EXPECT_EQ(mEnvironment->RegisterConstValue(registry().GetInt32(), kGlobal, "kShort", {bytes, 3}), nullptr);
  EXPECT_TRUE(mEnvironment->GetConstValues().Empty()) << "nothing registered";
  const TBindings::Constant* four = mEnvironment->RegisterConstValue(registry().GetInt32(), kGlobal, "kFour",
                                                                      Detail::ViewOf(bytes));
  ASSERT_TRUE(four);
  // Twelve bytes were offered, but only the type's four are taken and the rest of the slot is
  // zero. The elements are widened to int so that a failure prints numbers rather than characters.
  EXPECT_EQ(std::vector<int>(four->value, four->value + 8), (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0}));
  // Same name, different type: the constant becomes a UInt8 holding bytes[8], which is 9, and the
  // table still has one entry.
  mEnvironment->RegisterConstValue(registry().GetUInt8(), kGlobal, "kFour", {bytes + 8, 1});
  const TBindings::Constant* again = mEnvironment->GetConstValue({kGlobal, Key32("kFour")});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->type, registry().GetUInt8()) << "registering again replaces";
  EXPECT_EQ(again->value[0], 9);
  EXPECT_EQ(mEnvironment->GetConstValues().GetSize(), 1u);
}

TEST_F(Environment, FnInstancesAreFunctionObjectTypesWithTheirInvokeIntrinsic) {
  const Type* int32 = registry().GetInt32();
  const Type* fn = Instantiate("Fn", {int32, registry().GetFloat32()});
  ASSERT_TRUE(fn);
  EXPECT_STREQ(fn->objectClass->GetName(), "Fn@(Int32,Float32)");
  EXPECT_TRUE(fn->objectClass->Is(Detail::FnObject::kObjectType));
  // Neither bit may be set: a function object instance counts as possibly circular and as not
  // thread-safe.
  EXPECT_EQ(fn->flags & (Type::kNonCircular | Type::kThreadsafe), 0);
  EXPECT_EQ(fn->factory, &Detail::NullFnObjectImpl::Create);
  // The arity counts every template argument, the result included, so a function with one
  // parameter has 2.
  EXPECT_EQ(Detail::GetFnArity(*fn), 2u);
  EXPECT_EQ(Detail::GetFnArgument(*fn, 0), int32) << "the result first";
  EXPECT_EQ(Detail::GetFnArgument(*fn, 1), registry().GetFloat32());
  const auto invoke = registry().GetIntrinsics({kGlobal, Key32("opInvoke")});
  ASSERT_EQ(invoke.GetSize(), 1u);
  EXPECT_EQ(invoke[0].GetOpcode(), Opcode::CallFnObject);
  // An 8-byte object pointer plus a 4-byte Float32 makes 12 bytes of arguments.
  EXPECT_EQ(invoke[0].immediate, 12u) << "the function object and a Float32";
  // The result size sits above the low eight bits, which are 0 here: 4 << 8 is 1024.
  EXPECT_EQ(invoke[0].second, 4u << 8) << "the whole Int32 result";
  // Two again, but for another reason than the arity: the function object itself comes first, then
  // the Float32; the result is held apart.
  ASSERT_EQ(invoke[0].parameters.GetSize(), 2u);
  EXPECT_EQ(invoke[0].parameters[0].type, fn);
  EXPECT_EQ(Detail::GetFunctionSignature(registry(), invoke[0]), CStringView("Int32 opInvoke(Fn@(Int32,Float32), Float32)"));
}

TEST_F(Environment, NullFunctionObjectsOfInstancesGiveTheNullResult) {
  // The first argument is the result, so this type takes an Int32 and returns a String, while the
  // next one takes nothing and returns a Float32.
  const Type* text = Instantiate("Fn", {registry().GetString(), registry().GetInt32()});
  const Type* number = Instantiate("Fn", {registry().GetFloat32()});
  const Reference<Detail::ExecutableImpl> executable = Executable::Create(registry());
  executable->Link({}, {});
  const Reference<Context> context = executable->CreateContext();
  context->Run();
  auto* impl = static_cast<Detail::ContextImpl*>(context.Get());
  Push(context->GetStack(), 3);
  EXPECT_TRUE(static_cast<Detail::FnObject*>(context->GetNull(text))->Call(*context));
  EXPECT_EQ(Pop<Object*>(context->GetStack()), &mLibrary->GetEmptyString());
  // The popped pointer is raw and owns a count that the call put on the stack, so it has to be
  // released by hand.
  mLibrary->GetEmptyString().Release();
  EXPECT_TRUE(static_cast<Detail::FnObject*>(impl->GetNull(number))->Call(*context));
  EXPECT_EQ(Pop<float>(context->GetStack()), 0.0f);
  EXPECT_EQ(context->GetStack().GetSize(), 8u);
}

TEST_F(Environment, SignaturesNameTypesAndFurtherArguments) {
  const Key32 ns = mEnvironment->RegisterNamespace(CString("NS"));
  const Type* inNs = Value("T", ns);
  // Filled in by hand and never registered: the signature is built from this object, with the
  // registry passed along.
  Detail::ExternalFunction native;
  native.kind = Detail::Function::kExternalFunction;
  native.nameSpace = ns;
  native.text = "Join";
  native.result = {registry().GetString()};
  struct Case {
    std::vector<Detail::Argument> parameters;
    Detail::ExternalFunction::SubType subType;
    const Type* result;
    const char* signature;
  };
  // A Varadic function shows its fixed parameters and then "...", an Alternating one without
  // parameters shows "..." alone, and a null result type makes the whole signature empty. The 1
  // given with NS::T leaves no trace in the text.
  const Case cases[] = {
      {{{registry().GetString()}, {inNs, 1}}, Detail::ExternalFunction::Standard, registry().GetString(),
       "String NS::Join(String, NS::T)"},
      {{{registry().GetString()}}, Detail::ExternalFunction::Varadic, registry().GetString(), "String NS::Join(String, ...)"},
      {{}, Detail::ExternalFunction::Alternating, registry().GetVoid(), "void NS::Join(...)"},
      {{}, Detail::ExternalFunction::Standard, registry().GetVoid(), "void NS::Join()"},
      {{}, Detail::ExternalFunction::Standard, nullptr, ""},
  };
  for (const Case& test : cases) {
    // One function object serves all cases, so its parameters, variant and result are set again
    // each time; otherwise parameters of earlier cases would pile up.
    native.parameters.Clear();
    for (const Detail::Argument& parameter : test.parameters) native.parameters.Append(parameter);
    native.variant = test.subType;
    native.result = {test.result};
    EXPECT_EQ(Detail::GetFunctionSignature(registry(), native), CStringView(test.signature));
  }
}

TEST_F(Environment, AClonesCacheAndNamespacesOutliveItsSource) {
  const Key32 ns = mEnvironment->RegisterNamespace(CString("Audio"));
  const Type* fn = Instantiate("Fn", {registry().GetInt32()});
  const Reference<TBindings> clone = mEnvironment->Clone();
  // Drops the fixture's reference to the source, so what follows can rely on the clone alone. The
  // fixture's helpers go through mEnvironment and can't be used from here on.
  mEnvironment = Reference<TBindings>(nullptr);
  EXPECT_EQ(Text(clone->GetNamespaceString(ns)), "Audio");
  const Type* int32 = (*clone)->GetInt32();
  // The same pointer comes back, so the clone found the instance made before cloning instead of
  // creating a second type.
  EXPECT_EQ(clone->InstantiateTemplateType({kGlobal, Key32("Fn")}, {&int32, 1}), fn) << "the shared record";
  EXPECT_TRUE(clone->GetInstantiatedTemplateType(fn));
}

// Supplies the class identity and factory for the next test; it has nothing to do with the "Box"
// template registered in EdgeCases.
class Box : public Object {
  VANTOR_OBJECT_CLASS(Box, Object, "Box")
 public:
  int value = 0;
};

TEST_F(Environment, ObjectOfBoxesGetTheirMemberFlagsAndIntrinsics) {
  const Type* box = registry().RegisterObjectType(Box::kObjectType, kGlobal, "ObjectOf@Int32", true, false,
                                                  Detail::Ctr<Box, true>::Create, {}, {});
  // 24 is simply the offset passed in, and no Box is read through it. The checks below follow it
  // into the member's offset and the cast's immediate.
  Detail::RegisterObjectOf(registry(), *box, registry().GetInt32(), 24);
  EXPECT_EQ(box->templateKey, Detail::MakeSymbolKey(kGlobal, Key32("ObjectOf")));
  ASSERT_EQ(box->members.GetSize(), 1u);
  EXPECT_EQ(box->members[0].name, Key32("value"));
  EXPECT_EQ(box->members[0].variable.type, registry().GetInt32());
  EXPECT_EQ(box->members[0].variable.GetStorage(), Detail::Variable::kMember);
  EXPECT_EQ(box->members[0].variable.GetOffset(), 24);
  EXPECT_FALSE(box->members[0].variable.IsReadOnly());
  // The type was registered with true and false for its two switches, yet both bits are set now:
  // RegisterObjectOf supplied the missing one along with the trivial copy function.
  EXPECT_EQ(box->flags & (Type::kNonCircular | Type::kThreadsafe), Type::kNonCircular | Type::kThreadsafe);
  EXPECT_EQ(box->threadSafeCopy, &Detail::TrivialThreadSafeCopy);
  const auto cast = registry().GetIntrinsics({kGlobal, Key32("opCast")});
  ASSERT_EQ(cast.GetSize(), 1u);
  // The cast back to Int32 is a plain member read: 4 bytes at offset 24.
  EXPECT_EQ(cast[0].GetOpcode(), Opcode::PushMemberByValue);
  EXPECT_EQ(cast[0].immediate, 24u);
  EXPECT_EQ(cast[0].second, 4u);
  EXPECT_EQ(cast[0].templateArguments[0].type, registry().GetInt32());
  // The list also holds the comparisons of the built-in value types, so the entry is searched for
  // by opcode and first parameter instead of being expected alone.
  const auto inequal = registry().GetIntrinsics({kGlobal, Key32("opInequal")});
  bool found = false;
  for (const auto& entry : inequal)
    found |= entry.value.GetOpcode() == Opcode::intrinsicObjectInequal && entry.value.parameters[0].type == box;
  EXPECT_TRUE(found);
}

TEST_F(Environment, TheLibrarysNullEnvironmentHoldsOnlyItsRegistryAndFn) {
  TBindings& null = mLibrary->GetNullEnvironment();
  EXPECT_EQ(Vantor::Detail::NullInstance<TBindings>::instance, &null);
  EXPECT_EQ(null.GetTemplateTypes().GetSize(), 1u);
  EXPECT_TRUE(null.GetTemplateType({kGlobal, Key32("Fn")}));
  EXPECT_EQ(null.GetNamespaces().GetSize(), 1u);
  EXPECT_TRUE(null.GetConstValues().Empty());
  // Dereferencing gives the wrapped registry, and the comparison is by address: registering into
  // one of the two must not show up in the other.
  EXPECT_NE(&*null, &mLibrary->NullBindings) << "a registry of its own";
}

}  // namespace
}  // namespace Vantor::VM::Testing

/*
 * Exercises the registry of types, functions, intrinsics and external objects that scripts bind
 * against: what a repeated registration keeps or replaces, how lookups order their results, and
 * what a clone shares with its source. The fixture holds the library for the length of a test, and
 * each case or test creates its own registry, so ids and names used in one cannot disturb another.
 * Records are mostly compared by address, because a lookup has to return the registered record
 * itself and not an equal copy. Signatures are computed at registration and once more by the first
 * Finalise.
 */
#include "framework/script/Bindings.h"

#include "framework/script/Library.h"

#include <gtest/gtest.h>

#include <functional>

namespace Vantor::VM::Detail {
namespace {

class BindingsTest : public ::testing::Test {
 protected:
  // Outlives the registries, which are locals of the test bodies and so are released before the
  // fixture's members.
  Reference<Library, false> mLibrary{&AquireLibrary()};
};

// Gives the first match in the global namespace, or Bindings::null when there is none, so a
// missing type fails a comparison instead of indexing an empty range.
const Type* TypeNamed(const Bindings& registry, Key32 name) {
  const auto found = registry.GetTypes({kGlobalNamespace, name}, 1);
  return found.Empty() ? Bindings::null : found[0].Get();
}

// One edge case; the name goes into the failure trace, and check gets a registry that nothing has
// been added to yet.
struct Case {
  const char* name;
  std::function<void(Bindings&)> check;
};

const Case kCases[] = {
    {"a byte of 0x80 or more hashes as a negative value",
     [](Bindings& registry) {
       const unsigned char zero[] = {0};
       const Type* type = registry.RegisterValueType(42, kGlobalNamespace, "\xE9", {zero, 1}, {});
       // As a signed char 0xE9 is 233 - 256 = -23, so the hash is 177573 - 23 = 177550. Hashing
       // the byte as unsigned would add 233 and give 177806.
       EXPECT_EQ(type->name.GetValue(), 177550u) << "5381 * 33 - 23";
       EXPECT_EQ(TypeNamed(registry, Key32(177550u)), type);
     }},
    {"a function without arguments has the empty signature",
     [](Bindings& registry) {
       const auto& f = registry.RegisterFunction(true, nullptr, kGlobalNamespace, "f", ExternalFunction::Standard,
                                                 {registry.GetVoid()}, {}, {}, {});
       // The high 32 bits hash the arguments. Without any they stay at the seed 5381; one argument
       // of id 7 would make them 5381 * 33 + 7 = 177580.
       EXPECT_EQ(f.signature, 23111219025157ull) << "5381 * 2^32 + 5381";
     }},
    {"a name registered again keeps its record and index and moves to the new id",
     [](Bindings& registry) {
       const unsigned char zero[] = {0};
       Array<Member> first(1), second(2);
       const Type* a = registry.RegisterValueType(7, kGlobalNamespace, "A", {zero, 1}, std::move(first));
       const unsigned short index = a->index;
       // The same name with a new id: the record is updated in place, so pointers and indices
       // taken before stay good, while the entry for id 7 has to go.
       const Type* again = registry.RegisterValueType(9, kGlobalNamespace, "A", {zero, 1}, std::move(second));
       EXPECT_EQ(again, a);
       EXPECT_EQ(again->index, index);
       EXPECT_EQ(registry.GetTypeByRTTID(7), Bindings::null);
       EXPECT_EQ(registry.GetTypeByRTTID(9), a);
       EXPECT_EQ(a->members.GetSize(), 2u) << "the new members";
       EXPECT_EQ(registry.GetTypes({kGlobalNamespace, Key32("A")}, 1).GetSize(), 1u);
     }},
    {"overloads: the later lists first, a repeated signature returns the first record",
     [](Bindings& registry) {
       const Argument byInt[] = {{registry.GetInt32()}}, byFloat[] = {{registry.GetFloat32()}};
       const Argument result{registry.GetVoid()};
       const auto& first = registry.RegisterFunction(true, nullptr, kGlobalNamespace, "f", ExternalFunction::Standard,
                                                     result, ViewOf(byInt), {}, {});
       const auto& second = registry.RegisterFunction(true, nullptr, kGlobalNamespace, "f", ExternalFunction::Standard,
                                                      result, ViewOf(byFloat), {}, {});
       // Same name and argument types as the first, but not fast and of another kind. Neither
       // difference is part of the signature, so the call returns the first record unchanged.
       const auto& third = registry.RegisterFunction(false, nullptr, kGlobalNamespace, "f", ExternalFunction::Varadic,
                                                     result, ViewOf(byInt), {}, {});
       EXPECT_EQ(&third, &first);
       EXPECT_TRUE(third.fast) << "the first registration stays as it was";
       const auto found = registry.GetExternalFunctions({kGlobalNamespace, Key32("f")}, 1);
       ASSERT_EQ(found.GetSize(), 2u);
       // The overload registered last comes first in the range, so code that takes found[0] gets
       // the newest one.
       EXPECT_EQ(&found[0], &second);
       EXPECT_EQ(&found[1], &first);
     }},
    {"an intrinsic registered twice files two records",
     [](Bindings& registry) {
       const Argument int32{registry.GetInt32()};
       const Argument operands[] = {int32, int32};
       registry.RegisterIntrinsic(Opcode::intrinsicAddInt32Pair, 0, 0, "opTwice", int32, ViewOf(operands), {});
       // Unlike functions, intrinsics are not matched by signature, so an identical registration
       // adds a second record.
       registry.RegisterIntrinsic(Opcode::intrinsicAddInt32Pair, 0, 0, "opTwice", int32, ViewOf(operands), {});
       EXPECT_EQ(registry.GetIntrinsics({kGlobalNamespace, Key32("opTwice")}).GetSize(), 2u);
     }},
    {"lookups of nothing give null and empty ranges",
     [](Bindings& registry) {
       EXPECT_EQ(registry.GetTypeByRTTID(0), Bindings::null);
       EXPECT_TRUE(registry.GetTypes({kGlobalNamespace, Key32("never")}, 1).Empty());
       EXPECT_TRUE(registry.GetExternalObjects({kGlobalNamespace, Key32("never")}, 1).Empty());
       // Eight is what this lookup finds in a newly created registry; a further built-in type
       // changes the number.
       EXPECT_EQ(registry.GetTypes({kGlobalNamespace, kZeroKey}, ~0ull).GetSize(), 8u)
           << "a count past the last key takes every type";
     }},
    {"the empty static text is interned at the start and leaves the given text alone",
     [](Bindings& registry) {
       const CStringView first = registry.AquireStaticString(CString());
       CString empty;
       // Compares addresses, not contents: equal texts must share one interned copy.
       EXPECT_EQ(registry.AquireStaticString(std::move(empty)).GetData(), first.GetData());
       CString name("Tuple");
       const CStringView interned = registry.AquireStaticString(std::move(name));
       EXPECT_TRUE(name.GetView().Empty()) << "a new text is taken over";
       CString again("Tuple");
       // The move is only an offer. The text is already interned, so the registry returns the
       // first copy and does not empty the argument, which the size of 5 below confirms.
       EXPECT_EQ(registry.AquireStaticString(std::move(again)).GetData(), interned.GetData());
       EXPECT_EQ(again.GetSize(), 5u) << "a known text is left with its owner";
     }},
    {"a clone shares only the type records",
     [](Bindings& registry) {
       registry.SetStaticString(Key32("NS"), "NS");
       registry.Finalise();
       const Reference<Bindings> clone = registry.Clone();
       // The source was finalised just before, yet the clone starts open, so its own Finalise can
       // still run after further registrations.
       EXPECT_FALSE(clone->IsFinalised());
       EXPECT_EQ(clone->GetInt32(), registry.GetInt32());
       EXPECT_EQ(TypeNamed(*clone, Key32("String")), registry.GetString());
       // Equal texts at different addresses: the clone has its own storage and does not depend on
       // the source's.
       EXPECT_NE(clone->GetStaticString(Key32("NS")).GetData(), registry.GetStaticString(Key32("NS")).GetData());
       EXPECT_EQ(clone->GetNullObject(*clone->GetString()), registry.GetNullObject(*registry.GetString()));
       clone->RegisterFunction(true, nullptr, kGlobalNamespace, "onlyInClone", ExternalFunction::Standard,
                               {clone->GetVoid()}, {}, {}, {});
       EXPECT_TRUE(registry.GetExternalFunctions({kGlobalNamespace, Key32("onlyInClone")}, 1).Empty());
       EXPECT_EQ(clone->GetIntrinsicTable().GetSize(), registry.GetIntrinsicTable().GetSize());
       // The tables have the same size but separate entries, so a change to one leaves the other
       // alone.
       EXPECT_NE(&clone->GetIntrinsicTable()[0].value, &registry.GetIntrinsicTable()[0].value);
     }},
};

TEST_F(BindingsTest, EdgeCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new registry for each case, because several of them register the same names, such as "A"
    // and "f".
    const Reference<Bindings> registry = Bindings::Create();
    c.check(*registry);
  }
}

TEST_F(BindingsTest, FinaliseRecomputesSignaturesFromMovedIds) {
  const Reference<Bindings> registry = Bindings::Create();
  const unsigned char zero[] = {0};
  const Type* a = registry->RegisterValueType(7, kGlobalNamespace, "A", {zero, 1}, {});
  const Argument byA[] = {{a}};
  const auto& f = registry->RegisterFunction(true, nullptr, kGlobalNamespace, "f", ExternalFunction::Standard,
                                             {registry->GetVoid()}, ViewOf(byA), {}, {});
  // The signature holds the argument's type id as it was at registration: 177573 + 7 = 177580.
  EXPECT_EQ(f.signature >> 32, 5381u * 33u + 7u);
  registry->RegisterValueType(9, kGlobalNamespace, "A", {zero, 1}, {});
  registry->Finalise();
  // Reading through f shows that Finalise updates the record in place: A now has id 9, so the high
  // half becomes 177582.
  EXPECT_EQ(f.signature >> 32, 5381u * 33u + 9u) << "stale until finalised";
  registry->RegisterValueType(11, kGlobalNamespace, "A", {zero, 1}, {});
  registry->Finalise();
  // A has moved on to 11, but the second Finalise does nothing, so the value for id 9 stays. Types
  // must therefore have their final ids before the first Finalise.
  EXPECT_EQ(f.signature >> 32, 5381u * 33u + 9u) << "the pass runs once";
}

TEST_F(BindingsTest, ATypeThatTookAnIdKeepsItWhenTheFormerOwnerMoves) {
  const Reference<Bindings> registry = Bindings::Create();
  const unsigned char zero[] = {0};
  const Type* a = registry->RegisterValueType(7, kGlobalNamespace, "A", {zero, 1}, {});
  const Type* b = registry->RegisterValueType(7, kGlobalNamespace, "B", {zero, 1}, {});
  // B has taken over the entry for id 7 by now. Moving A to 9 may remove that entry only if it
  // still belongs to A.
  registry->RegisterValueType(9, kGlobalNamespace, "A", {zero, 1}, {});
  EXPECT_EQ(registry->GetTypeByRTTID(7), b) << "moving A used to drop B's entry";
  EXPECT_EQ(registry->GetTypeByRTTID(9), a);
}

TEST_F(BindingsTest, ExternalObjectsHoldTheirCountsAndGiveThemBack) {
  const Reference<Object> first(new (Heap{}) String(L"a")), second(new (Heap{}) String(L"b"));
  {
    const Reference<Bindings> registry = Bindings::Create();
    registry->RegisterExternalObject(registry->GetString(), kGlobalNamespace, "x", *first, true);
    EXPECT_EQ(first->GetRetainCount(), 2u);
    const Reference<Bindings> clone = registry->Clone();
    // One count for the local reference, one for the registry and one for the clone.
    EXPECT_EQ(first->GetRetainCount(), 3u) << "a clone holds its own count";
    const ExternalObject& entry =
        registry->RegisterExternalObject(registry->GetString(), kGlobalNamespace, "x", *second, true);
    EXPECT_EQ(entry.object, second.Get());
    // Only the registry's entry was overwritten; the clone still lists the first object, which
    // leaves the local's count and the clone's.
    EXPECT_EQ(first->GetRetainCount(), 2u) << "the overwritten entry's count goes with it";
    EXPECT_EQ(registry->GetExternalObjects({kGlobalNamespace, Key32("x")}, 1).GetSize(), 1u);
  }
  // Registry and clone are both gone here, so each object is back to the count of its local
  // reference.
  EXPECT_EQ(first->GetRetainCount(), 1u);
  EXPECT_EQ(second->GetRetainCount(), 1u);
}

TEST_F(BindingsTest, NamespacedClassRecordsAreQualified) {
  const Reference<Bindings> registry = Bindings::Create();
  registry->SetStaticString(Key32("Audio"), "Audio");
  EXPECT_STREQ(registry->AquireObjectRTTI(Object::kObjectType, 1, Key32("Audio"), "Voice").GetName(), "Audio::Voice");
  // No text was set for this namespace key, so the prefix is empty but the separator stays. The
  // global namespace below gets neither.
  EXPECT_STREQ(registry->AquireObjectRTTI(Object::kObjectType, 1, Key32("Nowhere"), "Voice").GetName(), "::Voice");
  EXPECT_STREQ(registry->AquireObjectRTTI(Object::kObjectType, 1, kGlobalNamespace, "Voice").GetName(), "Voice");
}

}  // namespace
}  // namespace Vantor::VM::Detail

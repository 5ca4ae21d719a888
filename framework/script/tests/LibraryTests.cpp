/*
 * Checks the shared library object and the per-class records of the script runtime. The library
 * tests compare addresses, because the null instances must be the very objects the library holds
 * and not just equal ones. Each test takes its own library reference first and keeps it to the
 * end, since the null instances and the bindings are reached through it. The class record tests
 * ask repeatedly for records and compare both their identity and their index.
 */
#include "framework/script/Library.h"

#include "framework/script/ObjectRTTI.h"

#include <gtest/gtest.h>

namespace Vantor::VM {
namespace {

TEST(Library, HoldsTheNullInstancesAndTokenisers) {
  const Reference<Library, false> library(&AquireLibrary());
  EXPECT_EQ(Vantor::Detail::NullInstance<String>::instance, &library->GetEmptyString());
  EXPECT_EQ(Vantor::Detail::NullInstance<Detail::Bindings>::instance, &library->NullBindings);
  // A default-made Reference points at the shared empty string, not at a null pointer.
  EXPECT_EQ(Reference<String>().Get(), &library->GetEmptyString());
  EXPECT_EQ(library->GetEmptyString().GetKey(), Key32());
  EXPECT_EQ(library->GetQuoteString().GetKey().GetValue(), 177607u);
  EXPECT_EQ(library->GetQuoteString().GetText().GetSize(), 1u);
  EXPECT_EQ(library->NullBindings.GetTypeTable().GetSize(), 8u) << "the core types only";
  const Detail::ExecutableImpl& executable = library->GetNullExecutable();
  EXPECT_EQ(Vantor::Detail::NullInstance<Executable>::instance, &executable);
  EXPECT_EQ(&executable.GetBindings(), &library->NullBindings);
  EXPECT_TRUE(executable.GetMainCode().GetView().Empty());
  ASSERT_EQ(executable.GetSourcePaths().GetSize(), 1u);
  EXPECT_TRUE(executable.GetSourcePaths()[0].GetView().Empty());
  EXPECT_FALSE(executable);

  const auto& script = library->GetScriptTokeniser();
  EXPECT_EQ(script.GetKeywords().GetSize(), 33u);
  for (const char* word : {"namespace", "object", "sizeof", "foreach", "inherit"})
    EXPECT_TRUE(script.IsKeyword(Key32(word))) << word;
  // The two tokenisers keep separate keyword lists: "include" is a keyword of the directive
  // tokeniser alone.
  EXPECT_FALSE(script.IsKeyword(Key32("include")));
  const auto& directive = library->GetDirectiveTokeniser();
  EXPECT_EQ(directive.GetKeywords().GetSize(), 3u);
  for (const char* word : {"lang", "include", "polyfill"}) EXPECT_TRUE(directive.IsKeyword(Key32(word))) << word;
}

TEST(Library, ReleasedToZeroItIsRebuiltInTheSameStorage) {
  Library* first = nullptr;
  {
    const Reference<Library, false> library(&AquireLibrary());
    // Kept just to compare addresses later; the object behind it is gone once the scope ends.
    first = library.Get();
    library->NullBindings.SetStaticString(Key32("gone"), "gone");
  }
  const Reference<Library, false> again(&AquireLibrary());
  EXPECT_EQ(again.Get(), first);
  EXPECT_TRUE(again->NullBindings.GetStaticString(Key32("gone")).Empty()) << "a fresh library";
  EXPECT_EQ(Vantor::Detail::NullInstance<String>::instance, &again->GetEmptyString());
  EXPECT_EQ(again->NullBindings.GetNullObject(*again->NullBindings.GetString()), &again->GetEmptyString());
}

TEST(ObjectRTTI, OneRecordPerIdAndNameWithTheRecordKeyAsItsIndex) {
  const Reference<Library, false> library(&AquireLibrary());
  const std::uint64_t id = 0x0000000200000001ull;
  const ObjectClass& record = AquireObjectRTTI(Object::kObjectType, id, "Voice");
  EXPECT_EQ(&AquireObjectRTTI(Object::kObjectType, id, "Voice"), &record);
  // The low half of the id (1) and the high half (2) are mixed in first: (1 * 33 + 2) * 33 = 1155,
  // and the key of the name is added.
  EXPECT_EQ(record.GetTypeIndex(), (1u * 33u + 2u) * 33u + Key32("Voice").GetValue());
  EXPECT_STREQ(record.GetName(), "Voice");
  EXPECT_EQ(record.GetKey(), Key32("Voice"));
  EXPECT_EQ(record.GetParent(), &Object::kObjectType);
}

TEST(ObjectRTTI, NamesOfOneKeyGetRecordsOfTheirOwn) {
  const Reference<Library, false> library(&AquireLibrary());
  // 97 * 33 + 66 and 98 * 33 + 33 are both 3267, which makes the two names collide. If the keys
  // ever differed, the checks below would prove nothing, so the test stops here.
  ASSERT_EQ(Key32("aB"), Key32("b!"));
  const ObjectClass& first = AquireObjectRTTI(Object::kObjectType, 5, "aB");
  const ObjectClass& second = AquireObjectRTTI(Object::kObjectType, 5, "b!");
  // These used to share one record, so a cast took one class for the other.
  EXPECT_NE(&first, &second);
  // Id 5 and equal keys give the same sum by the formula of the test above, so the second record
  // needs another index.
  EXPECT_NE(first.GetTypeIndex(), second.GetTypeIndex());
  EXPECT_STREQ(second.GetName(), "b!");
  EXPECT_EQ(&AquireObjectRTTI(Object::kObjectType, 5, "b!"), &second);
  EXPECT_EQ(&AquireObjectRTTI(Object::kObjectType, 5, "aB"), &first);
  EXPECT_NE(&AquireObjectRTTI(Object::kObjectType, 6, "aB"), &first) << "the id counts too";
}

}  // namespace
}  // namespace Vantor::VM

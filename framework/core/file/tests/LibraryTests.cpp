/*
 * Checks what the file library sets up when acquired and takes down when released: its null
 * objects, the static formats and the reference to the object it was given. The null objects stand
 * behind empty references, so they must accept calls and still hold or open nothing. The last two
 * tests end the running library themselves, so they first make the test environment let go of it
 * and afterwards have it take hold again for the tests that follow.
 */
#include "framework/core/file/Library.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Library.h"
#include "framework/core/Tokeniser.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Lock.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/file/XML.h"

#include "framework/core/file/tests/FileLibraryEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::File {
namespace {

using Vantor::Detail::NullInstance;

// Global because the log output is a plain function pointer, which cannot carry state of its own.
std::vector<std::string> gLogged;
void Capture(Key32, Debug::LogType, CStringView text) { gLogged.emplace_back(text.GetData(), text.GetSize()); }

/// A heap object that says when it ends.
class Kept final : public Object {
 public:
  // Keeps a reference to the caller's flag and writes to it in the destructor, so the flag has to
  // outlive the object.
  explicit Kept(bool& ended) noexcept : mEnded(ended) {}
  ~Kept() override { mEnded = true; }

 private:
  bool& mEnded;
};

TEST(FileLibrary, StoringIntoTheNullDynamicKeepsOnlyTheNullObject) {
  Data::Dynamic& null = *NullInstance<Data::Dynamic>::instance;
  EXPECT_TRUE(null.IsA<Data::Dynamic>());
  Data::Detail::Setter<unsigned int>::Set(null, Key32("count"), 12);
  Reference<Object> child(new (Vantor::Detail::GetGlobalAllocator()) Data::Dynamic());
  null.OnStoreObject(Address::Of<Data::Dynamic>(Key32("child")), child);
  for (const Address address :
       {Address::Of<ObjectOf<unsigned int>>(Key32("count")), Address::Of<Data::Dynamic>(Key32("child"))}) {
    // Starts as a null pointer, so the comparison below also proves that the query filled it in.
    Object* found = nullptr;
    null.OnQueryObject(address, found);
    // The entry is made, but in place of the stored value it leads to the shared null object.
    EXPECT_EQ(found, &Vantor::Detail::gNullObject);
  }
  // An empty reference to a Dynamic is the same object.
  EXPECT_EQ(Reference<Data::Dynamic>().Get(), &null);
  // The null dynamic is shared by the whole process, so entries left here would be seen by later
  // tests.
  null.Clear();
}

TEST(FileLibrary, TheNullFileSystemAndLocatorOpenNothing) {
  FileSystem& fileSystem = *NullInstance<FileSystem>::instance;
  EXPECT_EQ(Reference<FileSystem>().Get(), &fileSystem);
  EXPECT_TRUE(fileSystem.GetList().IsEmpty());
  // Open takes the lock as an argument, so it has to be held around the calls.
  const FileSystem::Lock lock(fileSystem);
  for (const wchar_t* name : {L"", L"kick.wav", L"/tmp", L"styles/main.txt"}) {
    WString path(name);
    std::uint64_t time = 0;
    // Begins with a real key to show that a failed Open resets it rather than leaving it alone.
    Key32 key("stale");
    EXPECT_FALSE(fileSystem.Open(lock, path, time, key).file->Status());
    EXPECT_EQ(key, Key32());
    InStream stream;
    EXPECT_FALSE(NullInstance<FileSystem::Locator>::instance->OnOpen(path, stream, time));
  }
  EXPECT_EQ(NullInstance<FileSystem::Locator>::instance->GetKey(), Key32());
  EXPECT_EQ(Reference<FileSystem::Locator>().Get(), NullInstance<FileSystem::Locator>::instance);
}

TEST(FileLibrary, TheOtherNullObjectsAreEmpty) {
  EXPECT_EQ(Reference<ObjectOf<Array<unsigned char>>>()->GetValue().GetSize(), 0u);
  EXPECT_EQ(Reference<ObjectOf<Array<CString>>>()->GetValue().GetSize(), 0u);
  const Detail::Lock& lock = *Reference<Detail::Lock>();
  EXPECT_FALSE(lock.locked);
  EXPECT_TRUE(lock.GetFolder().Empty());
  const Detail::Tokeniser::Token& token = *Reference<Detail::Tokeniser::Token>();
  EXPECT_EQ(token.GetType(), Detail::Tokeniser::Token::kRoot);
  EXPECT_EQ(token.GetKey(), Key32());
  Detail::RIFF_Writer& writer = *NullInstance<Detail::RIFF_Writer>::instance;
  EXPECT_EQ(&writer.GetCurrentChunk(), NullInstance<Detail::RIFF_Writer::Chunk>::instance);
  // A chunk of the null writer writes nothing anywhere.
  Reference<Detail::RIFF_Writer::Chunk> chunk(new (Vantor::Detail::GetGlobalAllocator())
                                                  Detail::RIFF_Writer::Chunk(writer, Detail::ChunkId("data")));
  chunk->Write("abc", 3);
  // Neither creating the chunk nor writing to it made it the writer's current one.
  EXPECT_EQ(&writer.GetCurrentChunk(), NullInstance<Detail::RIFF_Writer::Chunk>::instance);
}

TEST(FileLibrary, ThePropertySheetFormatsSupportTheirTypes) {
  using namespace PropertySheet;
  for (unsigned int type : {RunTimeTypeIndex<Data::Dynamic>::value, RunTimeTypeIndex<Nodes>::value,
                            RunTimeTypeIndex<String>::value, RunTimeTypeIndex<Strings>::value})
    EXPECT_TRUE(kStringFormat.SupportsType(type)) << type;
  // The type indexes are reached through pointers in the value type records. A type counts as
  // supported in both its single and its array form.
  for (const ValueType* type : {&kKey32, &kInt32, &kFloat32, &kString, &kArchive}) {
    EXPECT_TRUE(kStandardFormat.SupportsType(*type->valueTypeIndex)) << type->name.GetData();
    EXPECT_TRUE(kStandardFormat.SupportsType(*type->arrayTypeIndex)) << type->name.GetData();
  }
  EXPECT_TRUE(kStandardFormat.SupportsType(*kDynamic.objectTypeIndex));
  EXPECT_TRUE(kStandardFormat.SupportsType(*kDynamic.arrayTypeIndex));
  // The string format has no numbers, so the wider support of the standard format must not leak
  // into it.
  EXPECT_FALSE(kStringFormat.SupportsType(RunTimeTypeIndex<ObjectOf<int>>::value));
}

TEST(FileLibrary, TheStandardInterfaceBuildsWhatTheTypedFormatBuilds) {
  using namespace PropertySheet;
  Data::Dynamic root;
  EXPECT_TRUE(kStandard.Begin(root));
  // Both routes get the same type name, token type and text. The item they return pairs the
  // object, at 0, with its type index, at 1.
  const Item value =
      kStandard.CreateValue(Stack(), CStringView("Int32"), Interface::TokenType::kInteger, CStringView("-12"));
  const Item direct = kStandardFormat.GetBuilder().CreateValue(Stack(), CStringView("Int32"),
                                                               Interface::TokenType::kInteger, CStringView("-12"));
  EXPECT_EQ(value.Get<1>(), direct.Get<1>());
  EXPECT_EQ(value.Get<1>(), *kInt32.valueTypeIndex);
  // The type index compared above is what makes this cast valid.
  EXPECT_EQ(static_cast<ObjectOf<int>&>(*value.Get<0>()).GetValue(), -12);
  EXPECT_EQ(&kStandard.GetInterface(value), &kStandardFormat.GetBuilder().GetInterface(value));

  const char sheet[] = "#propertysheet\nsize: 12;\n";
  // The length leaves out the terminating zero, which is not part of the sheet.
  const ArrayViewOfType<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(sheet), sizeof sheet - 1);
  EXPECT_TRUE(kStandardFormat.OnUnpack(bytes, root, ErrorHandler()));
  // The sheet names no type, and the bare integer is stored as an int under the key of its
  // property name.
  EXPECT_EQ(Data::Detail::Setter<int>::Get(root, Key32("size"), 0), 12);
}

TEST(FileLibrary, TheStaticFormatsAreReachable) {
  EXPECT_TRUE(kRIFF.IsA<Format>());
  EXPECT_TRUE(kXML.IsA<Format>());
  EXPECT_TRUE(ibinary.IsA<StreamableFormat>());
  // The null property set still names a real format, so callers can use the result of GetFormat
  // without a check.
  EXPECT_EQ(&NullInstance<PropertySet>::instance->GetFormat(), &ibinary);
}

TEST(FileLibrary, ASecondAcquisitionReturnsTheSameLibraryAndKeepsTheFirstArgument) {
  const Reference<Object> core(&Vantor::AquireLibrary());
  // Has to come before the acquisition below. With a library still running, AquireLibrary would
  // return that one and never keep first.
  Testing::FileLibraryEnvironment::LetGo();
  bool firstEnded = false;
  bool secondEnded = false;
  Kept* first = new (Vantor::Detail::GetGlobalAllocator()) Kept(firstEnded);
  Kept* second = new (Vantor::Detail::GetGlobalAllocator()) Kept(secondEnded);
  // Only second gets a reference of its own. Nothing else holds first, so its life shows what the
  // library does with its argument.
  Reference<Object> heldSecond(second);

  Reference<Object> library(&AquireLibrary(*first));
  // The single count is the library's, as the test holds only a raw pointer.
  EXPECT_EQ(first->GetRetainCount(), 1u);
  EXPECT_EQ(&AquireLibrary(*second), library.Get());
  // Still one, and that one is heldSecond, so the later argument was not retained.
  EXPECT_EQ(second->GetRetainCount(), 1u);
  // Drops the last reference, which ends the library there and then.
  library = nullptr;
  // The first argument went with the library; the second was never kept.
  EXPECT_TRUE(firstEnded);
  EXPECT_FALSE(secondEnded);
  // Gives the environment its library back for the tests that follow.
  Testing::FileLibraryEnvironment::Hold();
}

TEST(FileLibrary, ReleasingAndAcquiringAgainRebuildsTheNullObjects) {
  const Reference<Object> core(&Vantor::AquireLibrary());
  Testing::FileLibraryEnvironment::LetGo();
  Reference<Object> library(&AquireLibrary(*core));
  Data::Dynamic& null = *NullInstance<Data::Dynamic>::instance;
  // Leaves an entry in the null dynamic on purpose, so that the second acquisition has something
  // to get rid of.
  Data::Detail::Setter<unsigned int>::Set(null, Key32("count"), 1);
  EXPECT_EQ(null.GetSize(), 1u);
  // Taken while the library is alive, so it includes the library's own reference; after the
  // release the count must be lower by exactly one.
  const unsigned int coreCount = core->GetRetainCount();

  gLogged.clear();
  // Captures only what is logged while the library ends; the output is set back to Discard
  // straight afterwards.
  log.SetOutput(&Capture);
  library = nullptr;
  log.SetOutput(&Debug::Namespace::Discard);
  // The null locator cannot be attached; its end used to log "Locator was
  // never attached" as a failure, which every quit of the application showed.
  EXPECT_EQ(gLogged, std::vector<std::string>{});
  EXPECT_EQ(core->GetRetainCount(), coreCount - 1);

  library = &AquireLibrary(*core);
  // The new null object sits at the same address, so the reference taken earlier may be used
  // again, and its size of 0 shows that it was built anew.
  EXPECT_EQ(NullInstance<Data::Dynamic>::instance, &null);
  EXPECT_EQ(null.GetSize(), 0u);
  EXPECT_TRUE(PropertySheet::kStringFormat.SupportsType(RunTimeTypeIndex<PropertySheet::String>::value));
  EXPECT_TRUE(NullInstance<FileSystem>::instance->GetList().IsEmpty());
  // Released before Hold, so that the environment does not find this library still running.
  library = nullptr;
  Testing::FileLibraryEnvironment::Hold();
}

}  // namespace
}  // namespace Vantor::File

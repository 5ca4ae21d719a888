/*
 * Checks the start of the online-content client, then the functions that derive keys, file types
 * and volume names. The start tests install CountingServer as the documentation server, and its
 * two globals show whether StartNimbus ran it and with which namespaces. The record store sleeps
 * again once the last session reference is gone, so a test that expects a first start needs
 * earlier tests to have released theirs. The remaining tests hold no session and compare results
 * with fixed values.
 */
#include "services/nimbus/Entry.h"

#include "framework/core/file/PropertySheetFormat.h"
#include "framework/system/linux/App.h"
#include "services/nimbus/Client.h"
#include "services/nimbus/ContentJobs.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Plexa::Nimbus {
namespace {

using Quarry::Testing::WaitingDatabase;

// Makes owned strings from pointer and size, since a view need not end in a zero; gtest can then
// compare and print them.
std::vector<std::string> Texts(const Vantor::Array<Vantor::CStringView>& views) {
  std::vector<std::string> texts;
  for (const Vantor::CStringView view : views) texts.emplace_back(view.GetData(), view.GetSize());
  return texts;
}

/// What the documentation server was asked, and how often.
std::vector<Vantor::Key32> gDocumented;
int gServerStarts = 0;

// The count adds up over calls, while assign replaces the list, so gDocumented holds the
// namespaces of the latest call only.
Vantor::Reference<Quarry::Session> CountingServer(Vantor::ArrayViewOfType<const Vantor::Key32> namespaces) {
  ++gServerStarts;
  gDocumented.assign(namespaces.begin(), namespaces.end());
  return &Quarry::Session::Aquire(false);
}

class StartTest : public ::testing::Test {
 protected:
  // The globals outlive a test, so they are cleared before the hook is set; the destructor takes
  // the hook out again for the tests that follow.
  StartTest() {
    gDocumented.clear();
    gServerStarts = 0;
    SetDocumentationServer(&CountingServer);
  }
  ~StartTest() override { SetDocumentationServer(nullptr); }

  Vantor::Reference<Vantor::Object> app{&Vantor::System::Linux::App::Aquire()};
};

TEST_F(StartTest, TheFirstStartRunsTheDocumentationServerAndRegistersTheOnlineNamespace) {
  ASSERT_FALSE(Quarry::Session::IsAwake());
  const Vantor::Reference<Quarry::Session> session = StartNimbus();
  ASSERT_TRUE(Quarry::Session::IsAwake());
  EXPECT_EQ(session.Get(), Quarry::session);
  EXPECT_EQ(gServerStarts, 1);
  const std::vector<Vantor::Key32> expected = {
      Vantor::Key32("Core"), Vantor::Key32("System"), Vantor::Key32("File"), Vantor::Key32("Data"),
      Vantor::Key32("GLX"),  Vantor::Key32("Nodal"),  Vantor::Key32("Plexa")};
  // Vector equality compares the order as well as the keys.
  EXPECT_EQ(gDocumented, expected);
  const Vantor::Key32 domain(kNamespace);
  ASSERT_NE(session->GetNamespaces().SearchValue(domain, nullptr), nullptr);
  EXPECT_TRUE(session->GetDomainName(domain) == Vantor::WStringView(L"Nimbus", 6));
  Quarry::Database& online = session->Retrieve(domain, Vantor::Key32(5u));
  // A namespace nobody registered shows what the session gives by default; the online database
  // must be a different object.
  EXPECT_NE(&online, &session->Retrieve(Vantor::Key32("unknown"), Vantor::Key32(5u)))
      << "the cloud factory's own database, not the session's null one";
  EXPECT_TRUE(online.IsA<Quarry::Cloud::CloudDB>());
}

TEST_F(StartTest, ASecondStartAddsAReferenceAndRegistersNothingAgain) {
  const Vantor::Reference<Quarry::Session> first = StartNimbus();
  // A namespace registered since must survive the second start.
  first->RegisterNamespace(kNamespace, [](Quarry::Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
    return static_cast<Quarry::Database*>(new (Vantor::Heap{}) WaitingDatabase(domain, cls));
  });
  // Counted after the registration, so the difference of one further down is due to the second
  // start alone.
  const unsigned int held = first->GetRetainCount();
  const Vantor::Reference<Quarry::Session> second = StartNimbus();
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(first->GetRetainCount(), held + 1);
  EXPECT_EQ(gServerStarts, 1);
  // Class 7 is first retrieved here, so the factory registered at this moment makes it. Had the
  // second start registered the cloud factory again, this would not be a WaitingDatabase.
  EXPECT_TRUE(first->Retrieve(Vantor::Key32(kNamespace), Vantor::Key32(7u)).IsA<WaitingDatabase>());
}

TEST_F(StartTest, WithoutTheBrowserTheServerIsTheSessionAlone) {
  // Takes out the hook the fixture has just installed, leaving StartNimbus with no documentation
  // server.
  SetDocumentationServer(nullptr);
  ASSERT_FALSE(Quarry::Session::IsAwake());
  {
    // The inner block ends this reference, so the check after it can see the store go back to
    // sleep.
    const Vantor::Reference<Quarry::Session> session = StartNimbus();
    EXPECT_TRUE(Quarry::Session::IsAwake());
    EXPECT_NE(session->GetNamespaces().SearchValue(Vantor::Key32(kNamespace), nullptr), nullptr);
    EXPECT_EQ(gServerStarts, 0);
  }
  EXPECT_FALSE(Quarry::Session::IsAwake()) << "the caller's reference was the only one";
}

TEST(ClientKeyTest, TheKeyRunsOverThe32BitCharacters) {
  // Each character makes the key key * 33 + character, starting at 5381: 'A' (65) gives 177638,
  // then 'B' (66) gives 5862120, which is 0x005972E8. Empty text leaves the start value.
  EXPECT_EQ(Detail::MakeClientKey(Vantor::WStringView(L"AB", 2)).GetValue(), 0x005972E8u);
  EXPECT_EQ(Detail::MakeClientKey(Vantor::WStringView()).GetValue(), 5381u);
  // Cut to 16 bits, the character would add 0xF600 and not 0x1F600.
  EXPECT_EQ(Detail::MakeClientKey(Vantor::WStringView(L"\U0001F600", 1)).GetValue(), 5381u * 33 + 0x1F600u)
      << "a character beyond 16 bits counts whole";
}

TEST(EntryTest, TheStandardFieldsInOrder) {
  const Vantor::Array<Vantor::Key32> fields = GetStandardFields();
  EXPECT_EQ(std::vector<Vantor::Key32>(fields.begin(), fields.end()),
            (std::vector<Vantor::Key32>{kName, kType, kCompany, kProduct, kCategory, kTags}));
}

TEST(EntryTest, TheFileTypesAreTheSchemaListCutAtSemicolons) {
  struct Case {
    const char* schema;
    std::vector<std::string> types;
  };
  // A semicolon ends an entry, so a trailing one adds nothing while two in a row leave an empty
  // entry: "wav;aif;;mp3;" gives four. An empty or missing list gives none, and of several
  // Properties elements the first counts.
  const Case cases[] = {
      {R"(<S><Properties types="wav;aif;;mp3;"/></S>)", {"wav", "aif", "", "mp3"}},
      {R"(<S><Properties types="wav"/></S>)", {"wav"}},
      {R"(<S><Properties types=";kf"/></S>)", {"", "kf"}},
      {R"(<S><Properties types=";"/></S>)", {""}},
      {R"(<S><Properties types=""/></S>)", {}},
      {R"(<S><Properties title="no list"/></S>)", {}},
      {R"(<S><Structure/></S>)", {}},
      {R"(<S><Other types="x"/><Properties types="kf;pxep"/><Properties types="y"/></S>)", {"kf", "pxep"}},
  };
  for (const Case& c : cases) {
    WaitingDatabase database(Vantor::Key32("local"), Vantor::Key32(3u));
    database.Initalise(*Quarry::Testing::ReadSchema(c.schema), 1);
    EXPECT_EQ(Texts(GetFileTypes(database)), c.types) << c.schema;
  }
}

TEST(EntryTest, TheVolumeNameLeavesOutItsLastCharacter) {
  // The slash goes and seven of the eight characters stay; empty text stays empty.
  EXPECT_EQ(GetVolume(Vantor::WStringView(L"[Drums]/", 8)), Vantor::CString("[Drums]"));
  EXPECT_TRUE(GetVolume(Vantor::WStringView()).Empty());
  // Five wide characters lose the slash, and the é left at the end becomes the two UTF-8 bytes C3
  // A9.
  EXPECT_EQ(GetVolume(Vantor::WStringView(L"Caf\u00E9/", 5)), Vantor::CString("Caf\xC3\xA9")) << "as record text";
}

TEST(EntryTest, TheResourceDescriptorsAndClassRecordsAreKeyedByTheirNames) {
  struct Case {
    Descriptor descriptor;
    const char* name;
    bool image;
  };
  for (const Case& c : {Case{kCoverArt, "CoverArt", true}, Case{kBackground, "Background", true},
                        Case{kSummary, "Summary", false}, Case{kDescription, "Description", false},
                        Case{kSpecs, "Specs", false}}) {
    EXPECT_EQ(std::string(c.descriptor.name.GetData(), c.descriptor.name.GetSize()), c.name);
    EXPECT_EQ(c.descriptor.image, c.image) << c.name;
    // The key follows from the name alone, so renaming a descriptor also changes the key it is
    // stored under.
    EXPECT_EQ(c.descriptor.GetKey(), Vantor::Key32(c.name));
  }
  EXPECT_EQ(kContentURL, Vantor::Key32("ContentURL"));
  // Compared with literal numbers, so a change to either key fails here even if the code stays
  // consistent with itself.
  EXPECT_EQ(CollectData::kObjectType.GetKey().GetValue(), 0xB18A5F25u);
  EXPECT_EQ(PublishData::kObjectType.GetKey().GetValue(), 0x5B04E736u);
  EXPECT_TRUE(CollectData().IsA<Vantor::Object>());
}

}  // namespace
}  // namespace Plexa::Nimbus

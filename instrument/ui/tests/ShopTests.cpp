/*
 * Fills a product and a content table, builds a Shop over the two for one fixed customer, and
 * checks what its lookups, its row filter and its factory answer. Each test adds its rows or swaps
 * a database, then calls MakeShop; the helpers that look up or filter go through the shop it
 * leaves in the fixture. Libraries are gathered by CollectProducts or on the way through OnFilter,
 * so the order of adding rows and collecting decides what a lookup sees.
 */
#include "instrument/ui/Shop.h"

#include "instrument/ui/tests/ShopTesting.h"
#include "services/quarry/Session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The shop's libraries over a product and a content database: which
// products are offered, which library a volume or a name finds, and which
// content rows stay.

namespace Plexa::Nimbus {
namespace {

using Table = ORV::Database::Table;
using Quarry::Testing::CloudDatabase;
using Testing::Entries;
using Testing::kContentSchema;
using Testing::kProductSchema;
using Testing::Product;

// A product is offered when an entry of its list equals either this ID or the value of the name
// key below.
constexpr std::uint32_t kRunningID = 77;
constexpr Vantor::Key32 kRunningName{"Kerf"};

class ShopTest : public Quarry::Testing::ViewTest {
 protected:
  // Only the databases are made here. The shop comes later from MakeShop, so that a test can still
  // add rows or put another product database in place.
  void SetUp() override {
    ViewTest::SetUp();
    products = new (Vantor::Heap{}) CloudDatabase(kProductSchema, Vantor::Key32(11u));
    content = new (Vantor::Heap{}) CloudDatabase(kContentSchema, Vantor::Key32(12u));
  }
  // The shop goes first because it was built over both databases; the base fixture is taken down
  // last.
  void TearDown() override {
    shop = nullptr;
    content = nullptr;
    products = nullptr;
    ViewTest::TearDown();
  }
  // Has to run before any of the lookup helpers below, which use the shop without a check for
  // null.
  Shop& MakeShop() {
    shop = new (Vantor::Heap{}) Shop(*products, *content,
                                     *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
    shop->SetCustomer({kRunningID, kRunningName});
    return *shop;
  }
  void AddProduct(const Product& product) { Testing::AddProduct(*products, product); }
  void AddContent(const std::string& volume) { Testing::AddContent(*content, volume); }
  // Answers 0 when nothing is found, so the products of these tests have record IDs from 1 up.
  std::uint32_t UIDByVolume(const char* volume) const {
    const Shop::Library* library = shop->FindByVolume(Vantor::Key32(volume));
    return library ? library->recordID : 0;
  }
  std::uint32_t UIDByName(const char* name) const {
    const Shop::Library* library = shop->FindByName(Vantor::Key32(name));
    return library ? library->recordID : 0;
  }
  /// The names of the content rows the shop's filter keeps.
  std::vector<std::string> Filtered() {
    Table& table = content->GetTable();
    Table::Results results(table);
    // The filter takes rows out of the results it is given, so it starts with every index in table
    // order, and the names left come back in that order.
    for (unsigned int row = 0; row < table.GetRecordCount(); ++row) results.GetIndices().Append(row);
    shop->OnFilter(results);
    std::vector<std::string> names;
    const ORV::Database::Column& name = *Quarry::Database::GetColumnByID(table, kName);
    for (const unsigned int row : results.GetIndices()) {
      std::uint32_t reference = 0;
      // The field holds a 4-byte reference into the table's block data, not the text itself. The
      // 2-byte length lies directly before the bytes the reference leads to; memcpy reads both
      // without asking for alignment.
      std::memcpy(&reference, Table::RecordType(table, row).GetField(name), 4);
      const unsigned char* bytes = table.GetBlockData(reference);
      std::uint16_t length = 0;
      std::memcpy(&length, bytes - 2, 2);
      names.emplace_back(reinterpret_cast<const char*>(bytes), length);
    }
    return names;
  }

  Vantor::Reference<CloudDatabase, false> products;
  Vantor::Reference<CloudDatabase, false> content;
  Vantor::Reference<Shop, false> shop;
};

TEST_F(ShopTest, ProductsAreOfferedByIdOrNameKeyAndTheLaterRowOfAVolumeOrNameWins) {
  // 0x4D is 77, so this list would match if its missing fourth byte were taken as zero.
  AddProduct({1, "Short", "ShortVol", {0x4D, 0, 0}});  // 3 bytes: offered to nobody
  // The first entry, 5, matches nothing; the second matches by the name key, which shows that the
  // whole list is searched.
  AddProduct({2, "ByName", "NameVol", Entries({5, kRunningName.GetValue()})});
  AddProduct({3, "First", "Shared", Entries({kRunningID})});
  AddProduct({4, "Second", "Shared", Entries({9, kRunningID})});
  AddProduct({5, "", "Nameless", Entries({kRunningID})});
  AddProduct({6, "Elsewhere", "OtherVol", Entries({kRunningID + 1})});
  // Shares its name but not its volume with row 2: both stay reachable by volume, while the name
  // leads to this one.
  AddProduct({7, "ByName", "Again", Entries({kRunningID})});
  // Bytes 0 to 3 form the entry 0. The 77 in the fifth byte is a remainder too short for an entry
  // and must not count.
  AddProduct({8, "Short", "ShortVol", {0, 0, 0, 0, 0x4D}});  // one whole entry, not ours
  MakeShop();
  ASSERT_TRUE(shop->CollectProducts());
  const std::pair<const char*, std::uint32_t> byVolume[] = {
      {"ShortVol", 0}, {"NameVol", 2}, {"Shared", 4}, {"Nameless", 5}, {"OtherVol", 0}, {"Again", 7}};
  for (const auto& [volume, uid] : byVolume) EXPECT_EQ(UIDByVolume(volume), uid) << volume;
  EXPECT_EQ(UIDByName("ByName"), 7u) << "the later row of a name";
  EXPECT_EQ(UIDByName("Short"), 0u);
  EXPECT_EQ(Vantor::Key32(""), Vantor::Key32(5381u));
  EXPECT_EQ(shop->FindByName(Vantor::Key32(5381u)), shop->FindByVolume(Vantor::Key32("Nameless")));
  EXPECT_EQ(shop->ProductTagToUID(Vantor::Key32(5381u)), 5u);
  EXPECT_EQ(shop->ProductTagToUID(Vantor::Key32("ByName")), 2u) << "the tag finds the first row of a name";
  EXPECT_EQ(shop->ProductTagToUID(Vantor::Key32("Nobody")), 0u);
  // Rows 2, 3, 4, 5 and 7 are offered. Row 3 is counted although row 4 hides it from the lookup by
  // volume.
  EXPECT_EQ(shop->GetLibraries().GetSize(), 5u);
  const Shop::Library& pack = *shop->FindByVolume(Vantor::Key32("Shared"));
  EXPECT_EQ(std::string(pack.name.begin(), pack.name.end()), "Second");
  EXPECT_EQ(pack.productID, 1004u);
  EXPECT_EQ(pack.type, kSoundPackLibrary);
  const Vantor::WString volume = shop->GetVolume(pack);
  EXPECT_EQ(std::wstring(volume.begin(), volume.end()), L"Shared/");
}

TEST_F(ShopTest, ContentOfNoOfferedVolumeLeavesTheResults) {
  AddProduct({1, "Pack", "PackVol", Entries({kRunningID})});
  AddProduct({2, "Other", "OtherVol", Entries({kRunningID + 1})});
  for (const char* volume : {"PackVol", "OtherVol", "Unknown", "PackVol"}) AddContent(volume);
  MakeShop();
  // No CollectProducts comes before this, so the filter has to gather the libraries itself. Two
  // rows of the same volume are both kept.
  EXPECT_EQ(Filtered(), (std::vector<std::string>{"PackVol item", "PackVol item"}));
}

TEST_F(ShopTest, OnlyAChangeOfTheContentTableRebuildsTheLibraries) {
  AddProduct({1, "Pack", "PackVol", Entries({kRunningID})});
  MakeShop();
  ASSERT_TRUE(shop->CollectProducts());
  ASSERT_EQ(UIDByVolume("PackVol"), 1u);
  // The product is withdrawn: its list no longer names us.
  products->GetTable().RemoveRecord(0);
  // The same record ID, name and volume as before; only the entry changes, from 77 to 78.
  AddProduct({1, "Pack", "PackVol", Entries({kRunningID + 1})});
  ASSERT_TRUE(shop->CollectProducts());
  EXPECT_EQ(UIDByVolume("PackVol"), 1u) << "a change of the products alone rebuilds nothing";
  // The new content row is what makes the next collection read the products again and drop the
  // withdrawn one.
  AddContent("PackVol");
  ASSERT_TRUE(shop->CollectProducts());
  EXPECT_EQ(UIDByVolume("PackVol"), 0u);
  EXPECT_EQ(UIDByName("Pack"), 0u);
  EXPECT_TRUE(Filtered().empty());
}

TEST_F(ShopTest, AProductTableWithoutItsColumnsEmptiesTheResultsUntilTheContentChanges) {
  // Replaced before MakeShop, because the shop is bound to the product database it is constructed
  // with.
  products = new (Vantor::Heap{}) CloudDatabase(R"(<S><Structure><CString id="Name"/></Structure></S>)",
                                                Vantor::Key32(13u));
  AddContent("PackVol");
  MakeShop();
  // The first call fails on the missing columns but still notes the content's revision. The later
  // call finds that revision unchanged, has nothing to rebuild and succeeds, with the libraries
  // still empty.
  EXPECT_FALSE(shop->CollectProducts());
  EXPECT_TRUE(Filtered().empty());
  EXPECT_TRUE(shop->CollectProducts()) << "the revision was recorded";
  EXPECT_EQ(shop->ProductTagToUID(Vantor::Key32("x")), 0u);
}

TEST_F(ShopTest, TheFactoryMakesAShopOnlyForACloudDatabaseOverACloudProductDatabase) {
  const Vantor::Reference<Quarry::Testing::PlainDatabase> plain(
      new (Vantor::Heap{}) Quarry::Testing::PlainDatabase(kContentSchema));
  // The factory returns an extension in every case here; a refusal shows only in its type, not in
  // a null or an error.
  const Vantor::Reference<Quarry::Extension> forPlain(&CreateShop(*plain, {}));
  EXPECT_FALSE(forPlain->IsA<Shop>());
  const Vantor::Reference<Quarry::Extension> forLone(&CreateShop(*content, {}));
  EXPECT_FALSE(forLone->IsA<Shop>()) << "a cloud database without a dependency";
  // The do-nothing extension keeps every row.
  Table::Results results(content->GetTable());
  // The content table has no records in this test. The index only serves to show that the filter
  // leaves the list alone.
  results.GetIndices().Append(0u);
  forLone->OnFilter(results);
  EXPECT_EQ(results.GetIndices().GetSize(), 1u);
}

}  // namespace
}  // namespace Plexa::Nimbus

namespace Plexa::Nimbus {
namespace {

TEST_F(ShopTest, RegisteringTheShopNeedsARunningSessionAndFilesItsFactoryUnderShop) {
  // A session left awake by an earlier test would make the check after the first registration
  // meaningless.
  ASSERT_FALSE(Quarry::Session::IsAwake());
  RegisterShop();
  EXPECT_FALSE(Quarry::Session::IsAwake()) << "no session is started for it";
  // Held to the end of the test, so the session that takes the second registration is the one
  // searched below.
  const Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
  RegisterShop();
  EXPECT_NE(session->GetExtensions().Search(kShopExtension), Quarry::Session::Extensions::kNotFound);
}

}  // namespace
}  // namespace Plexa::Nimbus

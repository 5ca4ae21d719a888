/*
 * Checks how items register and how Retrieve finds them. Three items defined here join the
 * process-wide list during static initialisation, next to the generated ones, and the tests
 * compare addresses to tell which item a lookup returned.
 */
#include "framework/core/resources/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Vantor::Resources {
namespace {

const unsigned char kFirstBytes[] = {'1'};
const unsigned char kSecondBytes[] = {'2'};

// Constructed during static initialisation, in this order.
Item gFirstTwin(Key32("twin.txt"), kFirstBytes, sizeof(kFirstBytes), 0, 0);
// Shares its key with the item above, so a lookup that returned the last match would give this
// one.
Item gSecondTwin(Key32("twin.txt"), kSecondBytes, sizeof(kSecondBytes), 0, 0);
Item gUnkeyed(Key32(), kFirstBytes, sizeof(kFirstBytes), 0, 0);

std::vector<const Item*> GetRegistered() {
  std::vector<const Item*> items;
  for (const Item* item = Item::GetFirst(); item; item = item->GetNext()) items.push_back(item);
  return items;
}

// Looks for the first twin instead of expecting it at the head, since the order of initialisation
// between source files is not fixed; the three items here are expected side by side.
TEST(ResourceItem, ListKeepsStaticInitialisationOrder) {
  std::vector<const Item*> items = GetRegistered();
  auto first = std::find(items.begin(), items.end(), &gFirstTwin);
  ASSERT_NE(first, items.end());
  // Guards the reads of first[1] and first[2] below.
  ASSERT_GE(std::distance(first, items.end()), 3);
  EXPECT_EQ(first[1], &gSecondTwin);
  EXPECT_EQ(first[2], &gUnkeyed);
}

TEST(ResourceItem, RetrieveOfASharedKeyReturnsTheItemRegisteredFirst) {
  EXPECT_EQ(Item::Retrieve(Key32("twin.txt")), &gFirstTwin);
}

TEST(ResourceItem, RetrieveOfTheEmptyKeyGivesNullThoughUnkeyedItemsExist) {
  EXPECT_TRUE(gUnkeyed.GetKey().IsEmpty());
  EXPECT_EQ(Item::Retrieve(Key32()), nullptr);
  EXPECT_EQ(Item::Retrieve(Key32("")), nullptr);
}

TEST(ResourceItem, RetrieveOfAKeyNoItemCarriesGivesNull) {
  EXPECT_EQ(Item::Retrieve(Key32("absent.txt")), nullptr);
  // Near misses of a registered name.
  EXPECT_EQ(Item::Retrieve(Key32("twin")), nullptr);
  // Differs in case alone, so keys have to keep the case of the name.
  EXPECT_EQ(Item::Retrieve(Key32("Twin.txt")), nullptr);
}

// The test binary names none of the embedded test files, so finding them shows
// the linker kept every generated item.
TEST(ResourceItem, EmbeddedFilesAreFoundByTheKeyOfTheirFileName) {
  for (const char* name : {"plain-sheet.txt", "packed-sheet.txt", "scrambled-bytes.bin", "packed-scrambled-sheet.txt",
                           "empty.txt", "empty-packed.txt"}) {
    const Item* item = Item::Retrieve(Key32(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->GetKey(), Key32(name));
  }
}

}  // namespace
}  // namespace Vantor::Resources

/*
 * Checks how access lists inside a repository's schema text turn into levels for a user, and how a
 * list is replaced in that text. The schemas are literals, so no server or store is involved; the
 * fixture only holds the libraries during a test.
 */
#include "services/quarry/server/Access.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The access lists of a repository's schema: who they grant what, and the
// lists the server's commands write.

namespace Quarry::Server {
namespace {

class AccessTest : public ::testing::Test {
 protected:
  // Declared before files, which is made from it, and so released after it.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
};

TEST_F(AccessTest, ListsGrantTheirLevelAndEveryLowerOne) {
  const std::string open = R"(<Schema><Properties title="R1"/></Schema>)";
  const std::string writers = R"(<Schema><Properties write="34;35" admin="9"/></Schema>)";
  const std::string readers = R"(<Schema><Properties read="12"/></Schema>)";
  struct Case {
    const std::string* schema;
    std::uint32_t user;
    unsigned int level;
    bool granted;
  };
  // User 9 stands only in the admin list yet is granted level 1, while 34 in the write list is not
  // granted level 2. Without a read list anyone has level 0; with one, 13 is shut out.
  const Case cases[] = {{&open, 0, 0, true},      {&open, 56, 1, false},    {&writers, 56, 0, true},
                        {&writers, 34, 1, true},  {&writers, 35, 1, true},  {&writers, 56, 1, false},
                        {&writers, 34, 2, false}, {&writers, 9, 1, true},   {&writers, 9, 2, true},
                        {&readers, 12, 0, true},  {&readers, 13, 0, false}, {&open, 1, 3, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Grants(*c.schema, c.user, c.level), c.granted) << *c.schema << " user " << c.user << " level " << c.level;
}

TEST_F(AccessTest, AListWrittenReadsBackAndLeavesTheOtherAttributes) {
  const std::string schema =
      R"(<Schema><Properties name="Drums" relevance="Kerf" write="34" admin="9"/><Structure><CString id="Name"/></Structure></Schema>)";
  const std::optional<std::string> written = SetAccessList(schema, kReadLevel, {12, 13});
  ASSERT_TRUE(written);
  EXPECT_EQ(GetAccessList(*written, kReadLevel), (std::vector<std::uint32_t>{12, 13}));
  EXPECT_EQ(GetAccessList(*written, kWriteLevel), (std::vector<std::uint32_t>{34}));
  EXPECT_EQ(LevelOf(*written, 9), 2);
  // User 34 is missing from the new read list but keeps level 1, since the write list includes
  // reading.
  EXPECT_EQ(LevelOf(*written, 34), 1);
  EXPECT_EQ(LevelOf(*written, 12), 0);
  // Minus one is below the read level 0: this user may not even read.
  EXPECT_EQ(LevelOf(*written, 56), -1) << "the read list now closes the repository to others";
  EXPECT_NE(written->find("relevance=\"Kerf\""), std::string::npos) << *written;
  EXPECT_NE(written->find("<CString id=\"Name\""), std::string::npos) << *written;
  // An empty list opens reading to all again.
  const std::optional<std::string> opened = SetAccessList(*written, kReadLevel, {});
  ASSERT_TRUE(opened);
  EXPECT_EQ(LevelOf(*opened, 56), 0);
}

// Writing needs a Properties element to hold the list and gives no value without one, while
// reading such a schema gives an empty list.
TEST_F(AccessTest, ASchemaWithoutPropertiesTakesNoList) {
  EXPECT_FALSE(SetAccessList("<Schema><Structure/></Schema>", kAdminLevel, {9}));
  EXPECT_FALSE(SetAccessList("not a schema", kAdminLevel, {9}));
  EXPECT_TRUE(GetAccessList("<Schema><Structure/></Schema>", kAdminLevel).empty());
}

}  // namespace
}  // namespace Quarry::Server

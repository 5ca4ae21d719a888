/*
 * Feeds hand-made reply chunks to Cloud::Detail::ReadRepositories and checks which repository keys
 * come out for a user and an access level. Entry builds one entry of a chunk, Listed decodes a
 * whole chunk, and the tests join entries into lists with unfit or cut-off members.
 */
#include "services/quarry/Cloud.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Quarry::Testing {
namespace {

std::string Entry(std::uint32_t key, const std::string& xml, std::uint32_t claimed) {
  // Eight header bytes come before the XML: the key, then the XML's byte count. The count is a
  // parameter of its own so that a test can claim more than follows.
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &key, 4);
  std::memcpy(bytes.data() + 4, &claimed, 4);
  return bytes + xml;
}
std::string Entry(std::uint32_t key, const std::string& xml) {
  return Entry(key, xml, static_cast<std::uint32_t>(xml.size()));
}

std::vector<std::uint32_t> Listed(const std::string& chunk, std::uint32_t user, AccessLevel level) {
  const auto* data = reinterpret_cast<const unsigned char*>(chunk.data());
  Vantor::Data::Decoder decoder(data, data + chunk.size());
  Vantor::Array<Repository> repositories;
  Cloud::Detail::ReadRepositories(decoder, user, level, repositories);
  std::vector<std::uint32_t> keys;
  for (const Repository& repository : repositories) keys.push_back(repository.Get<0>().GetValue());
  return keys;
}

class ListingTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  // Made from *core, so it must be declared after it; members are destroyed in reverse order.
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
};

TEST_F(ListingTest, EntriesWithoutPropertiesOrAccessAreLeftOut) {
  // Entry 1 is open to readers but names no writer, 2 has no Properties, 3 has them empty, and 4
  // names user 34 as a writer, which lets that user read too.
  const std::string chunk = Entry(1, R"(<Schema><Properties title="open"/></Schema>)") +
                            Entry(2, R"(<Schema><Structure/></Schema>)") + Entry(3, R"(<Schema><Properties/></Schema>)") +
                            Entry(4, R"(<Schema><Properties write="34"/></Schema>)") + Entry(5, "not xml at all");
  EXPECT_EQ(Listed(chunk, 34, AccessLevel::kRead), (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(Listed(chunk, 34, AccessLevel::kWrite), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(Listed(chunk, 56, AccessLevel::kWrite), (std::vector<std::uint32_t>{}));
  EXPECT_EQ(Listed(std::string(), 34, AccessLevel::kRead), (std::vector<std::uint32_t>{}));
}

// An entry's byte count was trusted: one claiming more than the chunk holds
// read past the reply. It ends the list now.
TEST_F(ListingTest, AnEntryRunningPastTheChunkEndsTheList) {
  const std::string open = R"(<Schema><Properties title="open"/></Schema>)";
  const std::string chunk = Entry(1, open) + Entry(2, open, static_cast<std::uint32_t>(open.size()) + 1);
  EXPECT_EQ(Listed(chunk, 0, AccessLevel::kRead), (std::vector<std::uint32_t>{1}));
  // Cutting the second XML and 5 of its 8 header bytes leaves 3 bytes, too few for a key.
  EXPECT_EQ(Listed(chunk.substr(0, chunk.size() - open.size() - 5), 0, AccessLevel::kRead),
            (std::vector<std::uint32_t>{1}))
      << "a header cut short ends it too";
}

}  // namespace
}  // namespace Quarry::Testing

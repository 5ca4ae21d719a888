#include "services/quarry/CloudDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarry::Testing {
namespace {

std::string Word(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Array(const std::string& bytes) { return Word(static_cast<std::uint32_t>(bytes.size())) + bytes; }

/// A decoder over bytes, which must outlive it.
Vantor::Data::Decoder DecoderOf(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return Vantor::Data::Decoder(data, data + bytes.size());
}

std::string Text(Vantor::ArrayViewOfType<const unsigned char> view) {
  return std::string(reinterpret_cast<const char*>(view.GetData()), view.GetSize());
}

TEST(CloudAnswerTest, AChunkAnswerGivesEachRecordOneValuePerKey) {
  const std::string answer = Word(2) + Word(7) + Word(8) + Word(1) + Array("one") + Array("") + Word(2) + Array("") +
                             Array("two");
  Vantor::Data::Decoder decoder = DecoderOf(answer);
  Vantor::Array<Vantor::Key32> keys;
  Vantor::Array<Cloud::Detail::ChunkRecord> records;
  ASSERT_TRUE(Cloud::Detail::ReadChunkAnswer(decoder, keys, records));
  ASSERT_EQ(keys.GetSize(), 2u);
  EXPECT_EQ(keys[1], Vantor::Key32(8u));
  ASSERT_EQ(records.GetSize(), 2u);
  EXPECT_EQ(records[0].uid, 1u);
  EXPECT_EQ(Text(records[0].values[0]), "one");
  EXPECT_TRUE(records[0].values[1].Empty());
  EXPECT_EQ(Text(records[1].values[1]), "two");

  const std::string ids = Word(0) + Word(4) + Word(5);
  Vantor::Data::Decoder bare = DecoderOf(ids);
  ASSERT_TRUE(Cloud::Detail::ReadChunkAnswer(bare, keys, records));
  ASSERT_EQ(records.GetSize(), 2u) << "no keys: bare ids";
  EXPECT_EQ(records[1].uid, 5u);
}

// The counts and lengths of an answer were trusted: one claiming more than
// it held was read past its end. Such an answer now gives nothing at all,
// not even the records before the damage.
TEST(CloudAnswerTest, AnAnswerRunningPastItsEndGivesNothing) {
  const std::string good = Word(1) + Word(7) + Word(1) + Array("one");
  const std::string chunkCases[] = {
      Word(3) + Word(7),                          // more keys than the answer holds
      good + Word(2) + Word(9) + "short",         // a length past the end
      good + Word(2),                             // a record without its value
      good + "xy",                                // a record id cut short
  };
  for (const std::string& answer : chunkCases) {
    Vantor::Data::Decoder decoder = DecoderOf(answer);
    Vantor::Array<Vantor::Key32> keys;
    Vantor::Array<Cloud::Detail::ChunkRecord> records;
    EXPECT_FALSE(Cloud::Detail::ReadChunkAnswer(decoder, keys, records)) << answer.size();
    EXPECT_TRUE(keys.Empty() && records.Empty());
  }
  const std::string cacheCases[] = {Array("name") + Word(9) + "data", Array("name"), Word(5) + "abc"};
  for (const std::string& answer : cacheCases) {
    Vantor::Data::Decoder decoder = DecoderOf(answer);
    Vantor::Array<Cloud::Detail::CacheEntry> entries;
    EXPECT_FALSE(Cloud::Detail::ReadCacheEntries(decoder, entries)) << answer.size();
    EXPECT_TRUE(entries.Empty());
  }
  const std::string two = Array("name") + Array("") + Array("") + Array("data");
  Vantor::Data::Decoder decoder = DecoderOf(two);
  Vantor::Array<Cloud::Detail::CacheEntry> entries;
  ASSERT_TRUE(Cloud::Detail::ReadCacheEntries(decoder, entries));
  ASSERT_EQ(entries.GetSize(), 2u);
  EXPECT_EQ(Text(entries[0].name), "name");
  EXPECT_TRUE(entries[0].data.Empty() && entries[1].name.Empty());
  EXPECT_EQ(Text(entries[1].data), "data");
}

}  // namespace
}  // namespace Quarry::Testing

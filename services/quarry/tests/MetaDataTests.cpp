/*
 * Stores typed values in a record through SetMetaData and compares the resulting bytes as hex,
 * then encodes a whole record and decodes it again. The standard fields are set with a given user
 * and time, so their changes can be followed from call to call on one record. The last test checks
 * which keys match a repository's relevance list.
 */
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"

#include "framework/core/Hex.h"
#include "framework/core/Library.h"
#include "shell/tether/UnixTimestamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarry {
namespace {

std::string Hex(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const Vantor::CString text = Vantor::Data::BytesToHex(bytes, true);
  return std::string(text.GetData(), text.GetSize());
}

/// The field's bytes as hex, or "absent".
std::string FieldOf(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  const Vantor::Array<unsigned char>* field = FindField(record, key);
  return field ? Hex(field->GetView()) : "absent";
}

// core is declared before record, so the library is acquired before the record is built and let go
// after it is destroyed. Keep that order.
class MetaDataTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Data::Dynamic record;
};

TEST_F(MetaDataTest, FixedWidthValuesAreAlwaysStoredAndEmptyVariableOnesOnlyWhenForced) {
  const Vantor::Key32 name("Name");
  SetMetaData(record, DataType::kCString, name, Vantor::CStringView("Bass", 4), false);
  EXPECT_EQ(FieldOf(record, name), "42617373");
  SetMetaData(record, DataType::kCString, name, Vantor::CStringView(), false);
  EXPECT_EQ(FieldOf(record, name), "absent") << "an empty text without force removes the field";
  SetMetaData(record, DataType::kEnum, name, Vantor::CStringView(), true);
  EXPECT_EQ(FieldOf(record, name), "") << "forced: a field of no bytes";
  SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), 0u, false);
  EXPECT_EQ(FieldOf(record, Vantor::Key32("Count")), "00000000");
  // 258 is 0x0102, so the bytes come out as 02 01 00 00, lowest first.
  SetMetaData(record, DataType::kUInt32, Vantor::Key32("Count"), 258u, false);
  EXPECT_EQ(FieldOf(record, Vantor::Key32("Count")), "02010000");
  SetMetaData(record, DataType::kUInt64, Vantor::Key32("Hash"), std::uint64_t{0x0102030405060708u}, false);
  EXPECT_EQ(FieldOf(record, Vantor::Key32("Hash")), "0807060504030201");
}

TEST_F(MetaDataTest, ATagListIsStoredInItsFormAndOneTheFormCannotHoldIsDropped) {
  const Vantor::Key32 genre("Genre");
  const Vantor::CStringView two[] = {Vantor::CStringView("ab", 2), Vantor::CStringView("c", 1)};
  const std::vector<Vantor::CStringView> many(256, Vantor::CStringView("t", 1));
  // The two-tag bytes are the count 02, then 02 6162 for ab and 01 63 for c, a length before the
  // text.
  const struct {
    const char* what;
    Vantor::ArrayViewOfType<const Vantor::CStringView> tags;
    bool force;
    std::string field;
  } cases[] = {
      {"two tags", {two, 2}, false, "020261620163"},
      {"256 tags: refused, the field goes", {many.data(), 256}, false, "absent"},
      {"no tags", {}, false, "absent"},
      {"no tags, forced", {}, true, ""},
  };
  for (const auto& c : cases) {
    // Puts a value there first, so absent in the table means that the call removed the field and
    // not that it was never set.
    SetMetaData(record, DataType::kCString, genre, Vantor::CStringView("old", 3), false);
    SetMetaData(record, DataType::kTags, genre, c.tags, c.force);
    EXPECT_EQ(FieldOf(record, genre), c.field) << c.what;
  }
}

TEST_F(MetaDataTest, StandardFieldsKeepTheCreationAndOwnerAndMoveTheModification) {
  constexpr std::int64_t kNoon = 1700000000;
  const std::uint32_t noonMinute = tether::Detail::FromUnixTimestamp(kNoon);
  const std::string minute = Hex({reinterpret_cast<const unsigned char*>(&noonMinute), 4});
  Detail::SetStandardFields(record, 0, kNoon);
  EXPECT_EQ(FieldOf(record, kOwner), "absent");
  EXPECT_EQ(FieldOf(record, kCreated), minute);
  // The creation time is already present and stays. The owner was absent until now and is filled
  // in with 12, stored as 0C000000.
  Detail::SetStandardFields(record, 12, kNoon + 60);
  EXPECT_EQ(FieldOf(record, kCreated), minute) << "kept";
  EXPECT_NE(FieldOf(record, kModified), minute) << "a minute later";
  EXPECT_EQ(FieldOf(record, kOwner), "0C000000");
  Detail::SetStandardFields(record, 34, kNoon + 120);
  EXPECT_EQ(FieldOf(record, kOwner), "0C000000") << "an owner stays";
  // User 0 removes an owner already stored, where another user's id, such as 34 above, leaves it
  // alone.
  Detail::SetStandardFields(record, 0, kNoon + 180);
  EXPECT_EQ(FieldOf(record, kOwner), "absent") << "nobody signed in: no owner";
  // This form is given no user and has to find one itself. The check on IsAwake shows that doing
  // so does not start a session.
  SetStandardFields(record);
  EXPECT_EQ(FieldOf(record, kOwner), "absent") << "no session: nobody is signed in";
  EXPECT_FALSE(Session::IsAwake());
}

TEST_F(MetaDataTest, ARecordEncodesAsAPropertySetOfFieldsInKeyOrder) {
  // Key 5 goes in before key 3, and the encoded bytes still list 3 first. In them 0200 is the
  // number of fields, and a field is its key, its length and its bytes: 05000000 01000000 01.
  SetMetaData(record, DataType::kUInt8, Vantor::Key32(5u), std::uint8_t{1}, false);
  SetMetaData(record, DataType::kBinary, Vantor::Key32(3u), Vantor::ArrayViewOfType<const unsigned char>(), true);
  const Vantor::Array<unsigned char> bytes = EncodeMetaData(record);
  EXPECT_EQ(Hex(bytes.GetView()), "EC08902B" "0000" "0200" "03000000" "00000000" "05000000" "01000000" "01");
  Vantor::Reference<Vantor::Data::Dynamic> decoded = DecodeMetaData(bytes.GetView());
  EXPECT_EQ(FieldOf(*decoded, Vantor::Key32(5u)), "01");
  EXPECT_EQ(FieldOf(*decoded, Vantor::Key32(3u)), "");
  // The count here says nine fields but a single byte follows, so decoding cannot complete.
  const unsigned char damaged[] = {0xEC, 0x08, 0x90, 0x2B, 0x00, 0x00, 0x09, 0x00, 0x01};
  EXPECT_EQ(DecodeMetaData({damaged, sizeof damaged})->GetSize(), 0u) << "damaged bytes give an empty record";
}

}  // namespace
}  // namespace Quarry

namespace Quarry {
namespace {

TEST(RelevanceTest, ARepositoryIsRelevantToTheKeysOfTheNamesItLists) {
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  struct Case {
    const char* relevance;  ///< null: no list
    const char* key;
    bool relevant;
  };
  // Names are compared whole and with their case, so neither Kerfs nor kerf matches Kerf. An empty
  // piece between two separators counts as a name, while an empty text holds none.
  const Case cases[] = {
      {nullptr, "Kerf", false},     {"", "Kerf", false},          {"Kerf", "Kerf", true},
      {"Other;Kerf", "Kerf", true}, {"Kerf;Other", "Other", true}, {"Kerfs", "Kerf", false},
      {"kerf", "Kerf", false},      {"Kerf;;Other", "", true},     {"Kerf;;Other", "Other", true},
      {"Kerf;", "", false},  // a trailing separator ends the list: no empty name
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.relevance ? test.relevance : "(none)");
    Vantor::Data::Dynamic description;
    if (test.relevance)
      Vantor::Data::Detail::Setter<Vantor::CString>::Set(description, kRelevance, Vantor::CString(test.relevance));
    EXPECT_EQ(CheckRelevance(description, Vantor::Key32(test.key)), test.relevant) << test.key;
  }
}

}  // namespace
}  // namespace Quarry

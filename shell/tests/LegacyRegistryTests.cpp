/*
 * Exports the byte arrays of a dynamic object into the registry format and imports them into a
 * property set, comparing both the bytes and the notifications. A registry is a 16-bit count
 * followed by entries of a 32-bit key, an optional spare word, a 32-bit length and the data. The
 * data does not say whether the spare word is there, so export and import must be given the same
 * flag. Import clears the set first and reports it decoded at the end, even when the data was cut
 * short.
 */
#include "shell/LegacyRegistry.h"

#include "framework/core/Signal.h"
#include "framework/core/file/tests/DiskTest.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ORV {
namespace {

using Testing::AsString;
using Testing::Little;
using Testing::View;
using Vantor::Array;
using Vantor::Key32;
using Vantor::File::PropertySet;
using ByteSetter = Vantor::Data::Detail::Setter<Array<unsigned char>>;
using Properties = std::map<unsigned int, std::string>;

void Store(Vantor::Data::Dynamic& data, unsigned int key, const std::string& bytes) {
  ByteSetter::Set(data, Key32(key), Array<unsigned char>(View(bytes)));
}

/// The byte-array properties of data, key to bytes.
Properties BytesOf(const Vantor::Data::Dynamic& data) {
  // Properties of other types are skipped by the type check, which also makes the cast valid.
  Properties found;
  for (const auto& entry : data.GetEntries())
    if (entry.value->IsA<ByteSetter::Box>())
      found[entry.key.GetKey().GetValue()] = AsString(static_cast<const ByteSetter::Box&>(*entry.value).GetValue());
  return found;
}

std::string Export(const Vantor::Data::Dynamic& data, bool spareWord) {
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  ExportLegacyRegistry(data, encoder, spareWord);
  return AsString(bytes);
}

/// A property set that records its notifications.
struct Observed {
  // Puts in a property that import has to remove, so a test that compares the whole set also
  // proves the reset. Storing it may notify the listener, which is why the codes are cleared.
  Observed() {
    Store(set, 99, "stale");
    codes.clear();
  }

  // The order of the members matters: the listener attaches to set and its callback writes to
  // codes, so both must be built before it and destroyed after it.
  PropertySet set;
  std::vector<unsigned int> codes;
  Vantor::SignalListener<unsigned int> listener{set, [this](unsigned int code) { codes.push_back(code); }};
};

using LegacyRegistryTest = Vantor::File::Testing::DiskTest;

TEST_F(LegacyRegistryTest, OneEntryWithTheSpareWordIsTheSixteenBytesOfTheExample) {
  Vantor::Data::Dynamic data;
  // The four bytes of the key all differ, so the dump shows their order. The sum is 2 for the
  // count, 4 each for key, spare word and length, and 2 for "ab", which makes 16.
  Store(data, 0x04030201u, "ab");
  WriteNative(Native("registry"), Export(data, true));
  EXPECT_EQ(Testing::RunTool("xxd -p '" + Native("registry") + "'"), "01000102030400000000020000006162\n");
}

TEST_F(LegacyRegistryTest, ExportThenImportGivesBackEveryByteArrayInBothForms) {
  Vantor::Data::Dynamic data;
  // Includes the edge values: key 0, the largest key and an empty array, which must come back as a
  // property and not vanish.
  const Properties stored{{0, "zero key"}, {7, ""}, {Key32("Name").GetValue(), "Kerf"}, {0xFFFFFFFFu, "last"}};
  for (const auto& [key, bytes] : stored) Store(data, key, bytes);
  // The number and the text are stored as other types, so the count written is 4 although the
  // object holds six properties.
  Vantor::Data::Detail::Setter<unsigned int>::Set(data, Key32("Count"), 5u);
  Vantor::Data::Detail::Setter<Vantor::WString>::Set(data, Key32("Title"), Vantor::WString(L"text"));
  for (const bool spareWord : {false, true}) {
    SCOPED_TRACE(spareWord ? "with spare word" : "without spare word");
    const std::string bytes = Export(data, spareWord);
    EXPECT_EQ(bytes.substr(0, 2), Little(static_cast<unsigned short>(4))) << "only byte arrays are written";
    Observed observed;
    Vantor::Data::Decoder decoder(View(bytes));
    ImportLegacyRegistry(observed.set, decoder, spareWord);
    EXPECT_TRUE(decoder.AtEnd());
    EXPECT_FALSE(decoder.IsFailed());
    EXPECT_EQ(BytesOf(observed.set), stored);
    EXPECT_EQ(observed.codes.front(), PropertySet::kPropertiesReset);
    EXPECT_EQ(observed.codes.back(), PropertySet::kPropertiesDecoded);
  }
}

TEST_F(LegacyRegistryTest, TheSpareWordIsWrittenZeroAndNeverRead) {
  const std::string bytes =
      Little(static_cast<unsigned short>(1)) + Little(5u) + Little(0xDEADBEEFu) + Little(1u) + "x";
  Observed observed;
  Vantor::Data::Decoder decoder(View(bytes));
  ImportLegacyRegistry(observed.set, decoder, true);
  EXPECT_EQ(BytesOf(observed.set), (Properties{{5, "x"}}));
  EXPECT_EQ(Export(observed.set, true), Little(static_cast<unsigned short>(1)) + Little(5u) + Little(0u) +
                                            Little(1u) + "x");
}

TEST_F(LegacyRegistryTest, AnEmptyRegistryResetsTheSetAndStillReportsItDecoded) {
  EXPECT_EQ(Export(Vantor::Data::Dynamic(), false), std::string(2, '\0'));
  Observed observed;
  const std::string bytes(2, '\0');
  Vantor::Data::Decoder decoder(View(bytes));
  ImportLegacyRegistry(observed.set, decoder, true);
  EXPECT_TRUE(BytesOf(observed.set).empty());
  // The whole list is compared: with no entries, nothing is reported between the reset and the
  // end.
  EXPECT_EQ(observed.codes, (std::vector<unsigned int>{PropertySet::kPropertiesReset, PropertySet::kPropertiesDecoded}));
}

TEST_F(LegacyRegistryTest, ALaterEntryOfTheSameKeyReplacesTheEarlierOne) {
  const std::string entry1 = Little(3u) + Little(2u) + "ab";
  const std::string entry2 = Little(3u) + Little(1u) + "c";
  const std::string bytes = Little(static_cast<unsigned short>(2)) + entry1 + entry2 + "tail";
  Observed observed;
  Vantor::Data::Decoder decoder(View(bytes));
  ImportLegacyRegistry(observed.set, decoder, false);
  EXPECT_EQ(BytesOf(observed.set), (Properties{{3, "c"}}));
  EXPECT_EQ(decoder.GetRemaining(), 4u) << "the decoder stops after the last entry";
}

// Import used to take counts and lengths on trust and read past the data.
TEST_F(LegacyRegistryTest, ATruncatedRegistryKeepsTheEntriesBeforeTheDamage) {
  Vantor::Data::Dynamic data;
  Store(data, 1, "first");
  Store(data, 2, "second");
  Store(data, 3, "third");
  for (const bool spareWord : {false, true}) {
    const std::string bytes = Export(data, spareWord);
    // The bytes of an entry before its data: key and length, plus the spare word when there is
    // one.
    const unsigned int entry = spareWord ? 12 : 8;
    // Stops one byte short of the full export, so the third entry is never complete and the
    // decoder must fail at each length.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(std::to_string(length) + (spareWord ? " bytes with spare word" : " bytes"));
      // A copy of exactly length bytes, so the sanitizer sees any read past it.
      const Array<unsigned char> cut(View(bytes.substr(0, length)));
      Observed observed;
      Vantor::Data::Decoder decoder(cut.GetView());
      ImportLegacyRegistry(observed.set, decoder, spareWord);
      EXPECT_TRUE(decoder.IsFailed());
      Properties expected;
      // An entry counts only when its last data byte is present. Without the spare word "first"
      // needs 2 + 8 + 5 = 15 bytes, and "second" needs 2 + 16 + 11 = 29, where 11 is the data of
      // both.
      if (length >= 2 + entry + 5) expected[1] = "first";
      if (length >= 2 + 2 * entry + 11) expected[2] = "second";
      EXPECT_EQ(BytesOf(observed.set), expected);
      EXPECT_EQ(observed.codes.back(), PropertySet::kPropertiesDecoded);
    }
  }
}

TEST_F(LegacyRegistryTest, AnExportPast65535PropertiesWritesTheFirst65535) {
  Vantor::Data::Dynamic data;
  // Two more than a 16-bit count can hold; 65537 would wrap round to 1.
  for (unsigned int key = 0; key < 65537; ++key) Store(data, key, "v");
  const std::string bytes = Export(data, false);
  // Each entry takes 9 bytes: key, length and one byte of data.
  EXPECT_EQ(bytes.size(), 2u + 65535u * 9u) << "the count matches what follows";
  PropertySet set;
  Vantor::Data::Decoder decoder(View(bytes));
  ImportLegacyRegistry(set, decoder, false);
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_FALSE(decoder.IsFailed());
  const Properties found = BytesOf(set);
  EXPECT_EQ(found.size(), 65535u);
  // Keys 0 to 65534 are kept; the two highest, 65535 and 65536, are left out.
  EXPECT_EQ(found.rbegin()->first, 65534u);
}

}  // namespace
}  // namespace ORV

/*
 * Checks the record store's value coders against byte strings written as spaced hex, so that
 * expected and actual forms can be compared by eye. Tables of cases run through kEncodeType and
 * kDecodeType, which are indexed by the numeric value of a DataType, while tag lists also go
 * straight through EncodeTags and DecodeTags. Outputs are filled with junk beforehand, so a coder
 * that leaves its output untouched fails. Decoded lists and tags are views, so the bytes they came
 * from must stay alive while their contents are read.
 */
#include "services/quarry/Coders.h"

#include "framework/core/Hex.h"
#include "framework/core/Library.h"
#include "shell/tether/UnixTimestamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Quarry::Detail {
namespace {

// Takes two hex digits per step, which is one byte, and puts a space before each pair but the
// first: the bytes 02 01 become "02 01".
std::string Hex(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const Vantor::CString text = Vantor::Data::BytesToHex(bytes, true);
  std::string spaced;
  for (unsigned int i = 0; i < text.GetSize(); i += 2) spaced += (i ? " " : "") + std::string(text.GetData() + i, 2);
  return spaced;
}

// Reads text in the form Hex writes. Each step covers three characters, two digits and the
// separator, so "02 01" is read at offsets 0 and 3. The bound i + 1 < size demands a full pair and
// makes an empty string give empty Bytes.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
    bytes.Append(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

Vantor::CStringView View(const char* text) {
  return Vantor::CStringView(text, static_cast<unsigned int>(std::strlen(text)));
}

class CodersTest : public ::testing::Test {
 protected:
  // Holds the core library for as long as each test's fixture lives.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
};

TEST_F(CodersTest, EachTypeEncodesToItsByteFormThroughTheTable) {
  const std::uint32_t u32 = 258;
  const std::uint16_t u16 = 0;
  const std::uint8_t u8 = 0xAB;
  const std::uint64_t u64 = 0x0102030405060708ull;
  const float f32 = 1.0f;
  const double f64 = -2.0;
  // The value counts whole minutes from the start of 2016: 119 seconds are one full minute and 59
  // seconds left over, so the expected number is 1.
  const std::uint32_t minute = tether::Detail::FromUnixTimestamp(1451606400u + 119u);  // 2016-01-01 00:01:59 UTC
  const Vantor::ArrayViewOfType<const unsigned char> none;
  const unsigned char raw[] = {0xDE, 0xAD};
  // 0x10000 sets only the third byte, which makes a wrong byte order visible: it must come out as
  // 00 00 01 00.
  const std::uint32_t numbers[] = {1, 0x10000};
  const std::uint64_t wide[] = {2};
  const unsigned short units[] = {0x41, 0x20AC};
  const Vantor::CStringView tags[] = {View("ab"), View("c")};
  const auto binary = Vantor::ArrayViewOfType<const unsigned char>(raw, 2);
  const auto list = Vantor::ArrayViewOfType<const std::uint32_t>(numbers, 2);
  const auto longs = Vantor::ArrayViewOfType<const std::uint64_t>(wide, 1);
  const auto text = View("Bass");
  const auto empty = Vantor::CStringView();
  const auto noNumbers = Vantor::ArrayViewOfType<const std::uint32_t>();
  const auto wideText = Vantor::ArrayViewOfType<const unsigned short>(units, 2);
  const auto tagList = Tags(tags, 2);
  const Tags noTags;
  const struct {
    const char* what;
    DataType type;
    // Untyped, so each row must point at the very type the coder of its DataType reads: a number,
    // a view or a Tags. Nothing checks this at compile time.
    const void* value;
    // The coder's expected return value. It is false for empty lists and texts, yet true for a
    // number that is zero.
    bool present;
    std::string bytes;
  } cases[] = {
      {"UInt32 258", DataType::kUInt32, &u32, true, "02 01 00 00"},
      {"UInt16 0 is still a value", DataType::kUInt16, &u16, true, "00 00"},
      {"UInt8", DataType::kUInt8, &u8, true, "AB"},
      {"UInt64", DataType::kUInt64, &u64, true, "08 07 06 05 04 03 02 01"},
      {"Float32 1", DataType::kFloat32, &f32, true, "00 00 80 3F"},
      {"Float64 -2", DataType::kFloat64, &f64, true, "00 00 00 00 00 00 00 C0"},
      {"Date32 of 2016-01-01 00:01:59 is minute 1", DataType::kDate32, &minute, true, "01 00 00 00"},
      {"Binary", DataType::kBinary, &binary, true, "DE AD"},
      {"Binary, none", DataType::kBinary, &none, false, ""},
      {"ArrayUInt32", DataType::kArrayUInt32, &list, true, "01 00 00 00 00 00 01 00"},
      {"ArrayUInt32, empty", DataType::kArrayUInt32, &noNumbers, false, ""},
      {"ArrayUInt64", DataType::kArrayUInt64, &longs, true, "02 00 00 00 00 00 00 00"},
      {"CString", DataType::kCString, &text, true, "42 61 73 73"},
      {"CString, empty", DataType::kCString, &empty, false, ""},
      {"WString", DataType::kWString, &wideText, true, "41 00 AC 20"},
      {"Enum travels as its label", DataType::kEnum, &text, true, "42 61 73 73"},
      {"Tags [ab, c]", DataType::kTags, &tagList, true, "02 02 61 62 01 63"},
      {"Tags, the empty list is no bytes", DataType::kTags, &noTags, false, ""},
  };
  for (const auto& c : cases) {
    // A longer earlier content must not survive in the output.
    Bytes output = FromHex("FF FF FF FF FF FF FF FF FF FF FF FF");
    const bool present = kEncodeType[static_cast<unsigned int>(c.type)](c.value, output, {});
    EXPECT_EQ(present, c.present) << c.what;
    EXPECT_EQ(Hex(output.GetView()), c.bytes) << c.what;
  }
}

TEST_F(CodersTest, NumbersDecodeFromTheirFirstBytesAndFromTooFewAsZero) {
  const struct {
    const char* what;
    std::string bytes;
    std::uint32_t value;
  } cases[] = {
      {"exact", "02 01 00 00", 258},
      {"longer: the first four count", "02 01 00 00 09", 258},
      {"too few bytes give zero", "02 01 00", 0},
      {"none", "", 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a zero shows that the decoder wrote it and did not
    // merely return early.
    std::uint32_t value = 77;
    kDecodeType[static_cast<unsigned int>(DataType::kUInt32)](FromHex(c.bytes), &value, {});
    EXPECT_EQ(value, c.value) << c.what;
  }
  double number = 1;
  kDecodeType[static_cast<unsigned int>(DataType::kFloat64)](FromHex("00 00 00 00 00 00 00 C0"), &number, {});
  EXPECT_EQ(number, -2.0);
}

TEST_F(CodersTest, ListsDecodeAsViewsIntoTheirInputOfWholeElements) {
  // Seven bytes hold one whole 4-byte element (7 / 4 = 1) and no 8-byte one; the five bytes below
  // hold two 2-byte units.
  const Bytes seven = FromHex("01 00 00 00 02 00 00");
  const Bytes five = FromHex("41 00 42 00 43");
  Vantor::ArrayViewOfType<const std::uint32_t> numbers;
  // Starts with a size of 9 over no data, so the size of 0 expected below has to come from the
  // decoder.
  Vantor::ArrayViewOfType<const std::uint64_t> longs(nullptr, 9);
  Vantor::ArrayViewOfType<const unsigned short> units;
  Vantor::ArrayViewOfType<const unsigned char> binary;
  kDecodeType[static_cast<unsigned int>(DataType::kArrayUInt32)](seven, &numbers, {});
  kDecodeType[static_cast<unsigned int>(DataType::kArrayUInt64)](seven, &longs, {});
  kDecodeType[static_cast<unsigned int>(DataType::kWString)](five, &units, {});
  kDecodeType[static_cast<unsigned int>(DataType::kBinary)](five, &binary, {});
  ASSERT_EQ(numbers.GetSize(), 1u) << "the last three bytes make no element";
  EXPECT_EQ(numbers[0], 1u);
  // Equal addresses prove that the elements were not copied: the view points into the input.
  EXPECT_EQ(static_cast<const void*>(numbers.GetData()), seven.GetData());
  EXPECT_EQ(longs.GetSize(), 0u);
  ASSERT_EQ(units.GetSize(), 2u);
  EXPECT_EQ(units[1], 0x42);
  EXPECT_EQ(binary.GetSize(), 5u);
  EXPECT_EQ(binary.GetData(), five.GetData());
}

TEST_F(CodersTest, ATagListDecodesToViewsIntoItsBytesAndADamagedOneToNoTags) {
  // The first byte counts the tags, then each tag follows its own length byte: 02, then 02 "ab",
  // then 01 "c". The text of the tags therefore starts at offsets 2 and 5.
  const Bytes encoded = FromHex("02 02 61 62 01 63");
  Vantor::Array<Vantor::CStringView> tags;
  DecodeTags(encoded, tags, {});
  ASSERT_EQ(tags.GetSize(), 2u);
  EXPECT_EQ(std::string(tags[0].GetData(), tags[0].GetSize()), "ab");
  EXPECT_EQ(std::string(tags[1].GetData(), tags[1].GetSize()), "c");
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(tags[0].GetData()), encoded.GetData() + 2);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(tags[1].GetData()), encoded.GetData() + 5);

  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"no bytes: the empty list", ""},
      {"a length past the end", "02 02 61 62 05 63"},
      {"fewer tags than counted", "03 01 61"},
      {"a count without tags", "01"},
  };
  for (const auto& c : damaged) {
    // Leaves an entry in the output, so a size of 0 also proves that a failed or empty decode
    // clears earlier tags.
    tags.Append(Vantor::CStringView("left over", 9));
    DecodeTags(FromHex(c.bytes), tags, {});
    EXPECT_EQ(tags.GetSize(), 0u) << c.what;
  }
  // The encoded bytes are a temporary that ends with this statement, so only the sizes of the tags
  // may be looked at afterwards, not their text.
  DecodeTags(FromHex("02 00 01 7A"), tags, {});
  ASSERT_EQ(tags.GetSize(), 2u) << "an empty tag is a tag";
  EXPECT_EQ(tags[0].GetSize(), 0u);
}

TEST_F(CodersTest, AListTheTagFormCannotHoldIsRefusedRatherThanGarbled) {
  // The low 8 bits of 256 are 0: a count or length written so made every
  // tag after it read wrong.
  const std::string longTag(256, 'x');
  const std::string longest(255, 'y');
  std::vector<Vantor::CStringView> many(256, View("t"));
  std::vector<Vantor::CStringView> most(255, View("t"));
  // The overlong tag comes second, after one that fits, so the refusal must also drop whatever was
  // written for the first.
  const Vantor::CStringView overlong[] = {View("a"), Vantor::CStringView(longTag.data(), 256)};
  const Vantor::CStringView longestAllowed[] = {Vantor::CStringView(longest.data(), 255)};
  const struct {
    const char* what;
    // The sizes expected add up from the form: 255 one-letter tags take 1 + 255 * 2 = 511 bytes,
    // and one tag of 255 bytes takes 1 + 1 + 255 = 257.
    Tags tags;
    bool present;
    unsigned int size;
  } cases[] = {
      {"256 tags", Tags(many.data(), 256), false, 0},
      {"255 tags", Tags(most.data(), 255), true, 1 + 255 * 2},
      {"a tag of 256 bytes", Tags(overlong, 2), false, 0},
      {"a tag of 255 bytes", Tags(longestAllowed, 1), true, 1 + 1 + 255},
  };
  for (const auto& c : cases) {
    Bytes output = FromHex("01 01 61");
    EXPECT_EQ(EncodeTags(c.tags, output, {}), c.present) << c.what;
    EXPECT_EQ(output.GetSize(), c.size) << c.what;
    // A refused list leaves no bytes to decode, and indexing the last tag of an empty result would
    // wrap below zero.
    if (!c.present) continue;
    Vantor::Array<Vantor::CStringView> back;
    DecodeTags(output, back, {});
    EXPECT_EQ(back.GetSize(), c.tags.GetSize()) << c.what;
    EXPECT_EQ(back[back.GetSize() - 1].GetSize(), c.tags[c.tags.GetSize() - 1].GetSize()) << c.what;
  }
}

}  // namespace
}  // namespace Quarry::Detail

/*
 * Pins down how script strings keep a text and its hash key in step, how they grow, and how they
 * pass through the binary encoder and decoder. After a set, join, append or decode, the key must
 * be the one of the text then held. The serializer tests compare the bytes with independently
 * packed ones and read them back, then try input that is too short and text that is too long.
 */
#include "framework/script/String.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Library.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/script/Library.h"
#include "framework/script/tests/PythonStruct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM {
namespace {

TEST(String, KeyIsTheDjb2OfTheCharactersAsThirtyTwoBitNumbers) {
  const Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  String empty;
  EXPECT_TRUE(empty.GetText().Empty());
  EXPECT_EQ(empty.GetKey().GetValue(), 5381u);
  EXPECT_GE(empty.GetText().GetCapacity(), 16u);

  // A character above 0xFFFF is hashed whole, not as two units.
  const wchar_t text[] = {L'A', L'B', static_cast<wchar_t>(0x1F600), 0};
  String label{WStringView(text)};
  // Each step is key × 33 + character: 5381 becomes 177,638 after A, 5,862,120 after B and
  // 193,578,472 after the last character. Hashing two units would add a fourth step and give
  // another key.
  EXPECT_EQ(label.GetKey().GetValue(), ((5381u * 33u + 65u) * 33u + 66u) * 33u + 0x1F600u);
  EXPECT_EQ(std::wstring(label.GetText().GetData()), std::wstring(text));

  label.SetText(L"");
  EXPECT_EQ(label.GetKey().GetValue(), 5381u) << "the key follows every new text";
}

// "Join" takes its key from the first part's key over the other parts; a key
// given for a text (a Key32 turned to text) is not its text's, so that part
// is hashed whole. Only a String being built, held by the caller alone,
// grows in place; any other first part stays as it was.
TEST(String, JoinGivesTheKeyOfTheWholeTextAndGrowsOnlyAStringBeingBuilt) {
  const Reference<Library, false> library(&AquireLibrary());
  struct Case {
    const char* name;
    const wchar_t* first;
    bool keyGiven;
    bool shared;
    bool building;
    bool inPlace;
  };
  // 97 is 0x61, and its four bytes, lowest first, spell 61000000. Carrying on from that given key
  // would give the joined text a wrong key, so these rows catch a Join that relies on it.
  const Case cases[] = {
      {"a new String", L"abc", false, false, false, false},
      {"a String being built", L"abc", false, false, true, true},
      {"a String being built, held elsewhere too", L"abc", false, true, true, false},
      {"a text standing for a key, being built", L"61000000", true, false, true, true},
      {"a text standing for a key", L"61000000", true, false, false, false},
  };
  for (const Case& test : cases) {
    auto* first = test.keyGiven ? new (Heap{}) String(WString(test.first), Key32(97u))
                                : new (Heap{}) String(WStringView(test.first));
    // The count of the caller, as a part on the stack holds one.
    first->Retain();
    const Reference<String, false> elsewhere(test.shared ? first : nullptr);
    const Reference<String> second(new (Heap{}) String(L"de")), third(new (Heap{}) String(L"f"));
    Object* const parts[] = {first, second.Get(), third.Get()};
    const Reference<String> joined = String::Join({parts, 3}, test.building);
    const std::wstring expected = std::wstring(test.first) + L"def";
    EXPECT_EQ(std::wstring(joined->GetText().GetData()), expected) << test.name;
    EXPECT_EQ(joined->GetKey(), Key32(joined->GetText().GetView())) << test.name;
    EXPECT_EQ(joined.Get() == first, test.inPlace) << test.name;
    if (!test.inPlace) {
      EXPECT_EQ(std::wstring(first->GetText().GetData()), std::wstring(test.first)) << test.name;
    }
    // Comes after the checks: where Join made a new String and nothing else holds first, this
    // drops its last count.
    first->Release();
  }
}

// Built by appends, a String keeps spare room: 2,000 appends copy its text
// a dozen times, not 2,000.
TEST(String, AppendingGrowsTheRoomByDoubling) {
  const Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  String built;
  unsigned int moves = 0;
  const wchar_t* data = built.GetText().GetData();
  for (unsigned int i = 0; i < 2000; ++i) {
    built.Append(L"xy");
    if (built.GetText().GetData() != data) ++moves;
    data = built.GetText().GetData();
  }
  EXPECT_EQ(built.GetText().GetSize(), 4000u);
  // Doubling from 16 reaches 4,096 in eight moves, so twelve leaves some slack, while growing by a
  // few characters at a time would go far past it.
  EXPECT_LE(moves, 12u);
  EXPECT_EQ(built.GetKey(), Key32(built.GetText().GetView()));
}

TEST(String, ClassNameIsTheScriptOne) {
  EXPECT_STREQ(String::kObjectType.GetName(), "VM::String");
  EXPECT_EQ(String::kObjectType.GetKey(), Key32("VM::String"));
}

std::vector<unsigned char> Encoded(WStringView text) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  EncodeString(encoder, text);
  EXPECT_FALSE(encoder.IsFailed());
  return {bytes.begin(), bytes.end()};
}

TEST(StringSerializer, BytesAreACountThenOneUnitPerCharacter) {
  const Reference<Library, false> library(&AquireLibrary());
  struct Row {
    std::wstring text;
    const char* format;
    const char* values;
  };
  // In these formats < means little-endian without padding and H an unsigned 16-bit number; the
  // first value is the count. 0x1F600 is cut to 0xF600 and counts as one unit, not as a surrogate
  // pair.
  const Row rows[] = {
      {L"", "<H", "0"},
      {L"ab", "<HHH", "2, 0x61, 0x62"},
      {std::wstring(1, static_cast<wchar_t>(0x1F600)), "<HH", "1, 0xF600"},
      {std::wstring(L"\u00e9") + static_cast<wchar_t>(0x10FFFF), "<HHH", "2, 0xE9, 0xFFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.values);
    const WStringView text(row.text.data(), static_cast<unsigned int>(row.text.size()));
    const std::vector<unsigned char> bytes = Encoded(text);
    EXPECT_EQ(bytes, Testing::Packed(row.format, row.values));

    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(bytes.data(), static_cast<unsigned int>(bytes.size())));
    const Reference<String> back = DecodeString(decoder);
    EXPECT_TRUE(decoder.AtEnd());
    EXPECT_EQ(back->GetText().GetSize(), text.GetSize());
    for (unsigned int i = 0; i < text.GetSize(); ++i)
      EXPECT_EQ(static_cast<unsigned int>(back->GetText()[i]), static_cast<unsigned int>(text[i]) & 0xFFFFu)
          << "a character above U+FFFF comes back as its low 16 bits";
    // The key belongs to the decoded text, so a character cut to 16 bits gives another key than
    // the original had.
    EXPECT_EQ(back->GetKey(), Key32(back->GetText().GetView()));
  }
}

TEST(StringSerializer, ShortInputGivesTheNullStringAndConsumesNothing) {
  const Reference<Library, false> library(&AquireLibrary());
  // In turn: no count, half a count, a count of 3 with only two units, and a count of 65,535 with
  // half a unit.
  const std::vector<std::vector<unsigned char>> inputs = {
      {}, {0x03}, {0x03, 0x00, 0x61, 0x00, 0x62, 0x00}, {0xFF, 0xFF, 0x00}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(input.data(), static_cast<unsigned int>(input.size())));
    const Reference<String> back = DecodeString(decoder);
    EXPECT_EQ(back.Get(), &library->GetEmptyString());
    // Even a count that could be read whole is given back, so the decoder stands where it began.
    EXPECT_EQ(decoder.GetRemaining(), input.size());
    EXPECT_FALSE(decoder.IsFailed());
  }
}

TEST(StringSerializer, ATextBeyondTheSixteenBitCountFailsTheEncoder) {
  for (const unsigned int length : {String::kMaxEncodedLength, String::kMaxEncodedLength + 1}) {
    SCOPED_TRACE(length);
    const WString text(length);
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    EncodeString(encoder, text.GetView());
    const bool fits = length <= String::kMaxEncodedLength;
    // The count used to wrap to 0 while every unit was still written.
    EXPECT_EQ(encoder.IsFailed(), !fits);
    // Too long a text writes nothing, not even its count; one that fits takes 2 bytes for the
    // count and 2 for each character.
    EXPECT_EQ(bytes.GetSize(), fits ? 2u + 2u * length : 0u);
  }
}

TEST(String, CastsAcceptOnlyTheirOwnClass) {
  const Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  const String text(L"x");
  const ObjectOf<unsigned char> flag(static_cast<unsigned char>(1));
  const ObjectOf<unsigned int> word(7u);
  // The cast gives the address of the object's own text, not a copy; an object of another class
  // gives null.
  EXPECT_EQ(CastString(text), &text.GetText());
  EXPECT_EQ(CastString(flag), nullptr);
  EXPECT_EQ(CastBool(flag), &flag.GetValue());
  EXPECT_EQ(CastBool(text), nullptr);
  // CastBool takes the object holding an unsigned char; a 32-bit number is refused, not converted.
  EXPECT_EQ(CastBool(word), nullptr);
}

}  // namespace
}  // namespace Vantor::VM

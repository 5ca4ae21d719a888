/*
 * Checks how property values turn from raw bytes into text and back, through PropertyEditorImpl's
 * ValueToString and StringToValue. Show and Parse wrap the two calls in standard types, so that
 * table rows can state input and expected result as plain values. Each direction has its own table
 * because the two are not mirror images: $ff and $fff both parse to the byte FF. A third test
 * feeds Parse's result to Show and expects the starting text back.
 */
#include "framework/core/UTF8.h"
#include "framework/ide/PropertyEditorImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The value texts of the editor's rows and fields, one table per direction.
// The UTF-8 rows guard a fault of the text rule as first written: it dropped
// every byte from 0x80 with the control bytes, so "café" showed and was
// stored back as "caf".

namespace Vantor::IDE::Detail {
namespace {

using Editor = PropertyEditorImpl;
using Interface = PropertyEditor::Interface;
using Bytes = std::vector<unsigned char>;

// Copies the text by its size, not up to a zero, so a zero byte left in it would show as a
// mismatch instead of cutting it short.
std::string Show(unsigned int type, const Bytes& value, bool multiline = false) {
  const CString text =
      Editor::ValueToString(type, ArrayViewOfType<const unsigned char>(value.data(), static_cast<unsigned int>(value.size())), multiline);
  return std::string(text.GetData(), text.GetSize());
}

Bytes Parse(const std::wstring& text, unsigned int type) {
  const Array<unsigned char> value =
      Editor::StringToValue(WStringView(text.data(), static_cast<unsigned int>(text.size())), type);
  return Bytes(value.begin(), value.end());
}

// Copies the elements in the machine's own byte order. On a little-endian machine 300 as unsigned
// short gives 2C 01; rows that spell out their bytes, such as 05 15 00 00 for 5381 (0x1505),
// expect that order.
template <class T>
Bytes BytesOf(std::initializer_list<T> elements) {
  Bytes bytes;
  for (T element : elements) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &element, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
  }
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Repeat(const std::string& piece, unsigned int count) {
  std::string text;
  for (unsigned int i = 0; i < count; ++i) text += piece;
  return text;
}

struct ShowCase {
  const char* what;
  unsigned int type;
  Bytes value;
  // Chooses field text over row text: the stored a;b shows as two lines when true and as one when
  // false.
  bool multiline;
  std::string text;
};

TEST(PropertyValueText, ValuesShowByTheirType) {
  // Number types need at least one element and no part of one: 3 bytes do not divide into UInt16
  // values, so the text is [Invalid] rather than a shorter list. Binary may be empty, is written
  // out up to 64 bytes and shows a byte count at 65; the unknown type 9 is still written out at
  // 70. 0.125 is an exact tie and rounds to the even 0.12, while 1.005f is stored just below 1.005
  // and gives 1.00.
  const ShowCase cases[] = {
      {"one byte", Interface::kUInt8, {7}, false, "7"},
      {"bytes", Interface::kUInt8, {1, 0, 255}, false, "1,0,255"},
      {"empty UInt8", Interface::kUInt8, {}, false, "[Invalid]"},
      {"16-bit list", Interface::kUInt16, BytesOf<unsigned short>({1, 2, 300}), false, "1,2,300"},
      {"3-byte UInt16", Interface::kUInt16, {1, 2, 3}, false, "[Invalid]"},
      {"empty UInt16", Interface::kUInt16, {}, false, "[Invalid]"},
      {"32-bit maximum", Interface::kUInt32, BytesOf<unsigned int>({4294967295u, 5}), false, "4294967295,5"},
      {"6-byte UInt32", Interface::kUInt32, {1, 2, 3, 4, 5, 6}, false, "[Invalid]"},
      {"empty UInt32", Interface::kUInt32, {}, false, "[Invalid]"},
      {"key as its number", Interface::kKey32, BytesOf<unsigned int>({5381}), false, "5381"},
      {"empty Key32", Interface::kKey32, {}, false, "[Invalid]"},
      {"64-bit", Interface::kUInt64, BytesOf<unsigned long long>({18446744073709551615ull}), false,
       "18446744073709551615"},
      {"4-byte UInt64", Interface::kUInt64, {1, 2, 3, 4}, false, "[Invalid]"},
      {"empty UInt64", Interface::kUInt64, {}, false, "[Invalid]"},
      {"float 1.5", Interface::kFloat32, BytesOf<float>({1.5f}), false, "1.50"},
      {"float half to even", Interface::kFloat32, BytesOf<float>({0.125f}), false, "0.12"},
      {"float just below a half", Interface::kFloat32, BytesOf<float>({1.005f}), false, "1.00"},
      {"float rounding to zero has no sign", Interface::kFloat32, BytesOf<float>({-0.004f}), false, "0.00"},
      {"float list", Interface::kFloat32, BytesOf<float>({1.0f, -2.25f}), false, "1.00,-2.25"},
      {"empty Float32", Interface::kFloat32, {}, false, "[Invalid]"},
      {"binary", Interface::kBinary, {0x00, 0xAB, 0x7F}, false, "00ab7f"},
      {"empty binary", Interface::kBinary, {}, false, ""},
      {"64-byte binary", Interface::kBinary, Bytes(64, 0x11), false, Repeat("11", 64)},
      {"65-byte binary", Interface::kBinary, Bytes(65, 0x11), false, "[65 bytes]"},
      {"text in a row", Interface::kCString, Text("a;b"), false, "a;b"},
      {"text in a field", Interface::kCString, Text("a;b"), true, "a\nb"},
      {"control bytes go", Interface::kCString, Text(std::string("a\0b\x1f\tc", 6)), false, "abc"},
      {"UTF-8 stays", Interface::kCString, Text("caf\xc3\xa9"), false, "caf\xc3\xa9"},
      {"unknown type as hex, whatever the size", 9, Bytes(70, 0x0F), false, Repeat("0f", 70)},
  };
  for (const ShowCase& c : cases) EXPECT_EQ(Show(c.type, c.value, c.multiline), c.text) << c.what;
}

struct ParseCase {
  const char* what;
  std::wstring text;
  unsigned int type;
  Bytes value;
};

TEST(PropertyValueText, TextsParseIntoTheTypesBytes) {
  // A piece without a readable number counts as 0: the gap in 1,,2, and also $ffff for a UInt8,
  // where two bytes of hex do not fit and the decimal reading finds no digits. $0100 gives the
  // bytes 01 00, which is 1 and not 256 on a little-endian machine. 300 is 256 + 44, so its low
  // byte is 44. 16777217 is 2^24 + 1, the first integer a 32-bit float cannot hold, so the row
  // fails if the number passes through one.
  const ParseCase cases[] = {
      {"empty piece counts", L"1,,2", Interface::kUInt8, {1, 0, 2}},
      {"trailing comma dropped", L"1,2,", Interface::kUInt8, {1, 2}},
      {"empty text", L"", Interface::kUInt8, {}},
      {"hex byte", L"$ff", Interface::kUInt8, {0xFF}},
      {"odd hex character ignored", L"$fff", Interface::kUInt8, {0xFF}},
      {"hex of the wrong width reads as decimal", L"$ffff", Interface::kUInt8, {0x00}},
      {"hex in memory order", L"$0100", Interface::kUInt16, {0x01, 0x00}},
      {"fraction cut", L"2.9", Interface::kUInt32, {2, 0, 0, 0}},
      {"negative fraction cut toward zero", L"-2.9", Interface::kUInt32, BytesOf<int>({-2})},
      {"32-bit maximum exact", L"4294967295", Interface::kUInt32, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"beyond a float's integers exact", L"16777217", Interface::kUInt32, BytesOf<unsigned int>({16777217u})},
      {"low bytes of a large value", L"300", Interface::kUInt8, {44}},
      {"64-bit exact", L"18446744073709551615", Interface::kUInt64, Bytes(8, 0xFF)},
      {"beyond 64 bits saturates", L"99999999999999999999999", Interface::kUInt64, Bytes(8, 0xFF)},
      {"minus one is all bits", L"-1", Interface::kUInt64, Bytes(8, 0xFF)},
      {"key list", L"5381,$01020304", Interface::kKey32, {0x05, 0x15, 0, 0, 1, 2, 3, 4}},
      {"floats", L"1.5,-2", Interface::kFloat32, BytesOf<float>({1.5f, -2.0f})},
      {"binary", L"00ab7F", Interface::kBinary, {0x00, 0xAB, 0x7F}},
      {"field lines become semicolons", L"a\nb", Interface::kCString, Text("a;b")},
      {"UTF-8 text", L"caf\u00e9", Interface::kCString, Text("caf\xc3\xa9")},
      {"empty text value", L"", Interface::kCString, {}},
      {"unknown type", L"12", 9, {}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.text, c.type), c.value) << c.what;
}

TEST(PropertyValueText, FieldTextsRoundTrip) {
  struct Case {
    unsigned int type;
    std::wstring text;
  };
  // These texts are already in the form Show writes: two decimals, lower-case hex, no trailing
  // comma. A text such as 1.5 parses as well but would come back as 1.50.
  const Case cases[] = {{Interface::kUInt8, L"1,2,255"},     {Interface::kUInt16, L"65535,0"},
                        {Interface::kUInt32, L"4294967295"}, {Interface::kUInt64, L"18446744073709551615,1"},
                        {Interface::kFloat32, L"0.50,2.25"}, {Interface::kBinary, L"00ff10"},
                        {Interface::kCString, L"a\nb"},      {Interface::kCString, L"caf\u00e9 \u65e5\u672c"}};
  for (const Case& c : cases) {
    const Bytes value = Parse(c.text, c.type);
    // Multiline has to be true here: Parse stores the line break as a semicolon, and the field
    // form turns it back.
    const std::string shown = Show(c.type, value, true);
    WString wide;
    // Show returns UTF-8 while the row holds wide characters, so the text is decoded before the
    // two are compared.
    DecodeUTF8(CStringView(shown.data(), static_cast<unsigned int>(shown.size())), wide);
    EXPECT_EQ(std::wstring(wide.GetData(), wide.GetSize()), c.text) << c.type;
  }
}

// A type without a name is labelled with its decimal number, and the largest value shows that it
// is printed unsigned, not as -1.
TEST(PropertyValueText, TypesOutsideTheTableShowTheirNumber) {
  EXPECT_EQ(std::wstring(Editor::GetTypeLabel(Interface::kUInt8).GetData()), L"UInt8");
  EXPECT_EQ(std::wstring(Editor::GetTypeLabel(Interface::kCString).GetData()), L"CString");
  EXPECT_EQ(std::wstring(Editor::GetTypeLabel(8).GetData()), L"8");
  EXPECT_EQ(std::wstring(Editor::GetTypeLabel(0xFFFFFFFFu).GetData()), L"4294967295");
}

}  // namespace
}  // namespace Vantor::IDE::Detail

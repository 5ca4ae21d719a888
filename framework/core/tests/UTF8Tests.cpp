/*
 * Checks EncodeUTF8 and DecodeUTF8 against tables of exact bytes and units, then against each
 * other. The helpers Encode and Decode turn number lists into strings and back, so a case can hold
 * zeros, surrogates and broken bytes. Input that is no character must become U+FFFD instead of
 * ending the conversion. The last two tests run the whole character range and pseudo-random bytes
 * through both directions.
 */
#include "framework/core/UTF8.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using Bytes = std::vector<unsigned char>;
using Units = std::vector<unsigned int>;

Bytes Encode(const Units& units) {
  WString wide;
  // The cast keeps values such as 0x10FFFF only where wchar_t has more than 16 bits, which these
  // tests rely on.
  for (unsigned int unit : units) wide.Append(static_cast<wchar_t>(unit));
  CString out;
  EncodeUTF8(wide, out);
  return Bytes(out.begin(), out.end());
}

Units Decode(const Bytes& bytes) {
  // The length is passed explicitly, so a zero byte is data and doesn't end the text.
  CStringView text(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
  WString out;
  DecodeUTF8(text, out);
  // Each decoded case also checks the zero behind the last unit, which the size doesn't count.
  EXPECT_EQ(out.GetData()[out.GetSize()], 0);
  return Units(out.begin(), out.end());
}

constexpr unsigned int kReplacement = 0xFFFD;
// U+FFFD in UTF-8: its bits split as 1111, 111111 and 111101, giving EF, BF and BD.
const Bytes kReplacementBytes = {0xEF, 0xBF, 0xBD};

TEST(EncodeUTF8, WritesTheShortestFormOfEachCharacter) {
  struct Case {
    Units units;
    Bytes bytes;
  };
  // The rows sit on both sides of each change of length: 7F and 80, 7FF and 800, FFFF and 10000.
  // As an example, 20AC splits into 0010, 000010 and 101100, which gives E2 82 AC.
  const Case cases[] = {
      {{0x41}, {0x41}},
      {{0x00}, {0x00}},
      {{0x7F}, {0x7F}},
      {{0x80}, {0xC2, 0x80}},
      {{0xE9}, {0xC3, 0xA9}},
      {{0x7FF}, {0xDF, 0xBF}},
      {{0x800}, {0xE0, 0xA0, 0x80}},
      {{0x20AC}, {0xE2, 0x82, 0xAC}},
      {{0xFFFF}, {0xEF, 0xBF, 0xBF}},
      {{0x10000}, {0xF0, 0x90, 0x80, 0x80}},
      {{0x1F600}, {0xF0, 0x9F, 0x98, 0x80}},
      {{0x10FFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
      {{0x61, 0x20AC, 0x62}, {0x61, 0xE2, 0x82, 0xAC, 0x62}},
      {{}, {}},
  };
  // An empty row has no first unit to print, so the message falls back to 0.
  for (const Case& c : cases) EXPECT_EQ(Encode(c.units), c.bytes) << std::hex << (c.units.empty() ? 0 : c.units[0]);
}

TEST(EncodeUTF8, JoinsSurrogatePairsAndReplacesLoneSurrogates) {
  struct Case {
    Units units;
    Bytes bytes;
  };
  // D83D DE00 joins to 10000 + 3D x 400 + 200 = 1F600, all in hex. A high surrogate followed by
  // something else must not swallow it: the 41 still comes out. In the wrong order, the two halves
  // are replaced one by one.
  const Case cases[] = {
      {{0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
      {{0xDBFF, 0xDFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
      // A low surrogate alone used to be written as its offset from DC00, so
      // DC41 came out as the letter A; a high one alone vanished.
      {{0xDC41}, kReplacementBytes},
      {{0xD800}, kReplacementBytes},
      {{0xD83D, 0x41}, {0xEF, 0xBF, 0xBD, 0x41}},
      {{0xDE00, 0xD83D}, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.units), c.bytes) << std::hex << c.units[0];
}

TEST(EncodeUTF8, ReplacesUnitsThatAreNoCharacter) {
  // Such units used to give four-byte forms no decoder accepts.
  const unsigned int units[] = {0x110000, 0x7FFFFFFF, static_cast<unsigned int>(-23),
                                static_cast<unsigned int>(INT_MIN)};
  // 110000 is the first value past the last character. -23 is what the byte E9 becomes when a
  // signed char is widened, so it must not pass for U+00E9.
  for (unsigned int unit : units) EXPECT_EQ(Encode({unit}), kReplacementBytes) << std::hex << unit;
}

TEST(EncodeUTF8, AppendsBehindExistingContentAndReservesTwoBytesAUnit) {
  CString out("abc");
  EncodeUTF8(L"\u00E9\u20AC", out);
  // Built with a length, so the comparison covers the three old bytes and the five new ones, and
  // would notice a stray zero among them.
  EXPECT_EQ(std::string(out.GetData(), out.GetSize()), "abc\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(out.GetData()[out.GetSize()], 0);
  CString fresh;
  std::wstring text(100, L'x');
  EncodeUTF8(WStringView(text.data(), 100), fresh);
  EXPECT_EQ(fresh.GetSize(), 100u);
  // The text fills just 100 bytes, so a capacity of 202 shows room set aside by the number of
  // units and not by the bytes written.
  EXPECT_GE(fresh.GetCapacity(), 202u);
}

TEST(DecodeUTF8, DecodesEveryForm) {
  struct Case {
    Bytes bytes;
    Units units;
  };
  // The lead byte gives the top bits and each continuation six more: C3 A9 is 3 x 40 + 29 = E9 in
  // hex.
  const Case cases[] = {
      {{0x61}, {0x61}},
      {{0xC3, 0xA9}, {0xE9}},
      {{0xE2, 0x82, 0xAC}, {0x20AC}},
      {{0xEF, 0xBF, 0xBF}, {0xFFFF}},
      // Four-byte forms used to end decoding, dropping them and all behind them.
      {{0xF0, 0x9F, 0x98, 0x80}, {0x1F600}},
      {{0x61, 0xF0, 0x9F, 0x98, 0x80, 0x62}, {0x61, 0x1F600, 0x62}},
      {{0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.units);
}

TEST(DecodeUTF8, ReplacesEachIllFormedPartAndGoesOn) {
  constexpr unsigned int R = kReplacement;
  struct Case {
    const char* what;
    Bytes bytes;
    Units units;
  };
  // One replacement stands for the longest start of a valid form, and decoding resumes at the byte
  // that broke it. E2 82 41 gives one replacement and the letter, as E2 82 could have gone on. E0
  // 80 AF gives three: after E0 the next byte must be at least A0, so E0 stands alone, and 80 and
  // AF are then strays. In the same way ED allows at most 9F next, and F4 at most 8F.
  const Case cases[] = {
      {"stray continuation", {0x61, 0x80, 0x62}, {0x61, R, 0x62}},
      {"two stray continuations", {0xBF, 0x80}, {R, R}},
      // Latin-1 bytes are no UTF-8; they used to pass as U+0080 to U+00FF.
      {"Latin-1", {0x63, 0x61, 0x66, 0xE9}, {0x63, 0x61, 0x66, R}},
      {"overlong NUL", {0xC0, 0x80}, {R, R}},
      {"overlong slash", {0xC0, 0xAF}, {R, R}},
      {"overlong two-byte", {0xC1, 0xBF}, {R, R}},
      {"overlong three-byte", {0xE0, 0x80, 0xAF}, {R, R, R}},
      {"overlong four-byte", {0xF0, 0x8F, 0xBF, 0xBF}, {R, R, R, R}},
      {"encoded high surrogate", {0xED, 0xA0, 0x80}, {R, R, R}},
      {"encoded low surrogate", {0xED, 0xBF, 0xBF}, {R, R, R}},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {R, R, R, R}},
      {"lead F5", {0xF5, 0x80, 0x80, 0x80}, {R, R, R, R}},
      {"bytes FE FF", {0xFE, 0xFF, 0x41}, {R, R, 0x41}},
      {"lead F8", {0xF8, 0x88, 0x80, 0x80, 0x80}, {R, R, R, R, R}},
      {"cut by a letter", {0xE2, 0x82, 0x41}, {R, 0x41}},
      {"cut by a new lead", {0xE2, 0xC3, 0xA9}, {R, 0xE9}},
      {"four-byte cut by a letter", {0xF0, 0x9F, 0x98, 0x41}, {R, 0x41}},
      // Cut off by the end, a form used to leave a zero unit behind.
      {"two-byte cut by the end", {0x61, 0xC3}, {0x61, R}},
      {"three-byte cut by the end", {0x61, 0xE2, 0x82}, {0x61, R}},
      {"four-byte cut by the end", {0xF0, 0x9F, 0x98}, {R}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.units) << c.what;
}

TEST(DecodeUTF8, ReplacesTheOutputsContentOnItsOwnAllocator) {
  WString out(L"old content that is longer");
  Detail::Allocator* allocator = &out.GetAllocator();
  DecodeUTF8("new", out);
  // The comparison runs up to the zero, so it also shows that the new text is ended at its own,
  // shorter length.
  EXPECT_STREQ(out.GetData(), L"new");
  EXPECT_EQ(&out.GetAllocator(), allocator);
  // Empty input must still clear the output and leave it terminated, not return early with the old
  // text.
  DecodeUTF8(CStringView(), out);
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(out.GetData()[0], 0);
}

TEST(UTF8, EveryCharacterSurvivesARoundTrip) {
  WString characters;
  // Surrogates are left out because they can't come back: alone they turn into U+FFFD, and a high
  // one before a low one joins into another character.
  for (unsigned int c = 0; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) characters.Append(static_cast<wchar_t>(c));
  CString bytes;
  EncodeUTF8(characters, bytes);
  // 128 one-byte, 1920 two-byte, 61440 three-byte and 1048576 four-byte forms.
  EXPECT_EQ(bytes.GetSize(), 128u + 1920u * 2 + 61440u * 3 + 1048576u * 4);
  WString decoded;
  DecodeUTF8(bytes, decoded);
  EXPECT_TRUE(decoded == characters);
}

TEST(UTF8, DecodingAnyBytesGivesTextThatEncodesAndDecodesUnchanged) {
  // A fixed seed gives the same bytes on every run, so the round printed by a failure can be
  // repeated.
  unsigned int seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps by definition, which the generator depends on.
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a short cycle, so the byte is taken from
    // higher up.
    return static_cast<char>(seed >> 16);
  };
  for (int round = 0; round < 200; ++round) {
    CString noise;
    for (int i = 0; i < 64; ++i) noise.Append(next());
    WString decoded;
    DecodeUTF8(noise, decoded);
    // A unit uses up at least one byte, replacements included, so the text can't have more units
    // than the input had bytes.
    ASSERT_LE(decoded.GetSize(), noise.GetSize());
    for (wchar_t unit : decoded) {
      ASSERT_GE(unit, 0);
      ASSERT_LE(unit, 0x10FFFF);
      ASSERT_FALSE(unit >= 0xD800 && unit <= 0xDFFF);
    }
    CString encoded;
    EncodeUTF8(decoded, encoded);
    WString again;
    DecodeUTF8(encoded, again);
    // The texts are compared, not the bytes: a broken byte comes back as the three bytes of
    // U+FFFD, so encoded may differ from noise.
    ASSERT_TRUE(again == decoded) << round;
  }
}

}  // namespace
}  // namespace Vantor

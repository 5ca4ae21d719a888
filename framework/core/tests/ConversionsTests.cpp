/*
 * Pins down the exact text that numbers turn into and the numbers that text is read back as, in
 * narrow and wide strings. Most tests walk a table of cases, and ExpectText holds both string
 * widths to one expected text, so the two forms cannot drift apart unnoticed. The FloatToString
 * tests pass their own buffer and size, and look at the clamping, the terminator and the bytes
 * beyond the given size. The locale test changes process-wide state, so it copies the current
 * locale name before it starts.
 */
#include "framework/core/Conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

namespace Vantor {
namespace {

std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// The wide text as narrow characters; units that are not ASCII show as '?'.
std::string Text(WStringView text) {
  // The lower bound matters where wchar_t is signed: a widened byte 0xE4 is -28 there, which would
  // pass the test against 0x80 alone and be taken for ASCII.
  std::string narrow;
  for (wchar_t unit : text) narrow += unit >= 0 && unit < 0x80 ? static_cast<char>(unit) : '?';
  return narrow;
}

/// A number's narrow and wide texts, which must hold the same characters.
void ExpectText(const CString& narrow, const WString& wide, const std::string& expected) {
  EXPECT_EQ(Text(narrow), expected);
  EXPECT_EQ(Text(wide), expected);
  EXPECT_EQ(wide.GetSize(), narrow.GetSize());
}

TEST(Conversions, ResultsAreTerminatedStringsOnTheStandardAllocator) {
  CString narrow = ToCString(-1234);
  WString wide = ToWString(2.5, 3);
  // Addresses are compared, so the strings must use the very same allocator object, not merely one
  // of the same kind.
  EXPECT_EQ(&narrow.GetAllocator(), &Detail::GetGlobalAllocator());
  EXPECT_EQ(&wide.GetAllocator(), &Detail::GetGlobalAllocator());
  EXPECT_EQ(narrow.GetData()[narrow.GetSize()], 0);
  EXPECT_EQ(wide.GetData()[wide.GetSize()], 0);
  EXPECT_STREQ(narrow.GetData(), "-1234");
  EXPECT_STREQ(wide.GetData(), L"2.500");
}

// A unit survives when it lies between -128 and 255 and is stored as its low byte, so -28 and 0xE4
// both give the byte 0xE4. Anything else vanishes without a placeholder: the three units of the
// second case leave the two characters "ab".
TEST(Conversions, WideToNarrowKeepsBytesAndDropsLargerUnits) {
  struct Case {
    std::wstring wide;
    std::string narrow;
  };
  const Case cases[] = {
      {L"plain", "plain"},
      {L"a\u263Ab", "ab"},
      {std::wstring{L'x', wchar_t(0xE4), wchar_t(0xFF), wchar_t(0x100)}, "x\xE4\xFF"},
      {std::wstring{wchar_t(-28), wchar_t(-128), wchar_t(-1)}, "\xE4\x80\xFF"},
      // Only the negative units a widened byte can be come back; -129 used to
      // come out as 0x7F and 0x8000002F as a path separator.
      {std::wstring{wchar_t(-129), L'a', wchar_t(INT_MIN + 0x2F), wchar_t(0x1F600)}, "a"},
      {L"", ""},
  };
  for (const Case& c : cases) {
    // The view gets an explicit length, so the result depends on the size and not on where a zero
    // unit stands.
    CString narrow = ToCString(WStringView(c.wide.data(), static_cast<unsigned int>(c.wide.size())));
    EXPECT_EQ(Text(narrow), c.narrow);
    EXPECT_EQ(narrow.GetData()[narrow.GetSize()], 0);
  }
}

// Bytes from 0x80 up widen to negative units: 0xE4 is 228 and becomes 228 - 256 = -28. The way
// back accepts just these negative values, which is what makes the round trip lossless.
TEST(Conversions, NarrowToWideSignExtendsAndRoundTripsEveryByte) {
  char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  // The array starts with a zero byte and has no terminator, so the length is passed along, and
  // the comparison below uses memcmp rather than a string function.
  WString wide = ToWString(CStringView(bytes, 256));
  ASSERT_EQ(wide.GetSize(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(wide[i], i < 0x80 ? i : i - 256) << i;
  CString back = ToCString(wide);
  ASSERT_EQ(back.GetSize(), 256u);
  EXPECT_EQ(std::memcmp(back.GetData(), bytes, 256), 0);
}

TEST(Conversions, IntegersInDecimal) {
  ExpectText(ToCString(0u), ToWString(0u), "0");
  ExpectText(ToCString(4294967295u), ToWString(4294967295u), "4294967295");
  ExpectText(ToCString(18446744073709551615ull), ToWString(18446744073709551615ull), "18446744073709551615");
  ExpectText(ToCString(-7), ToWString(-7), "-7");
  // The smallest value of a signed type has no positive counterpart in that type, so code that
  // merely negates it before taking digits would overflow.
  ExpectText(ToCString(INT_MIN), ToWString(INT_MIN), "-2147483648");
  ExpectText(ToCString(INT_MAX), ToWString(INT_MAX), "2147483647");
  ExpectText(ToCString(LLONG_MIN), ToWString(LLONG_MIN), "-9223372036854775808");
  ExpectText(ToCString(0ll), ToWString(0ll), "0");
  // Sizes and 64-bit typedefs pick the 64-bit forms.
  ExpectText(ToCString(std::size_t{1} << 40), ToWString(std::size_t{1} << 40), "1099511627776");
  ExpectText(ToCString(std::int64_t{-5}), ToWString(std::int64_t{-5}), "-5");
}

// A count read "1 items".
TEST(Conversions, ACountOfOneTakesTheSingular) {
  // The singular belongs to the value one, not to numbers ending in one, hence the case of 11.
  const struct {
    unsigned int count;
    const wchar_t* text;
  } cases[] = {{0, L"0 items"}, {1, L"1 item"}, {2, L"2 items"}, {11, L"11 items"}, {4294967295u, L"4294967295 items"}};
  for (const auto& c : cases)
    EXPECT_TRUE(CountText(c.count, WStringView(L"item", 4), WStringView(L"items", 5)) == WStringView(c.text)) << c.count;
}

// The minimum counts digits and not the sign, so -5 with a minimum of 3 takes four characters,
// "-005". It is capped at 20 digits, which is why a minimum of 25 gives 5 as nineteen zeros and a
// five. A minimum below the number's own length cuts nothing, and zero still prints one digit when
// the minimum is 0.
TEST(Conversions, MinimumDigitsPadWithZerosAfterTheSign) {
  struct Case {
    long long value;
    unsigned int minimumDigits;
    const char* text;
  };
  const Case unsignedCases[] = {
      {7, 3, "007"},
      {5, 0, "5"},
      {5, 1, "5"},
      {123, 2, "123"},
      {0, 0, "0"},
      {0, 4, "0000"},
      {5, 25, "00000000000000000005"},
      {4294967295, 12, "004294967295"},
  };
  for (const Case& c : unsignedCases) {
    // The table holds long long so that 4294967295 fits. The casts then choose the 32-bit and the
    // 64-bit overload, which must agree.
    auto value = static_cast<unsigned int>(c.value);
    ExpectText(ToCString(value, c.minimumDigits), ToWString(value, c.minimumDigits), c.text);
    ExpectText(ToCString(static_cast<unsigned long long>(value), c.minimumDigits),
               ToWString(static_cast<unsigned long long>(value), c.minimumDigits), c.text);
  }
  const Case signedCases[] = {
      {-5, 3, "-005"},
      {-5, 0, "-5"},
      {42, 5, "00042"},
      {INT_MIN, 12, "-002147483648"},
      {-1, 25, "-00000000000000000001"},
      {0, 3, "000"},
  };
  for (const Case& c : signedCases) {
    auto value = static_cast<int>(c.value);
    ExpectText(ToCString(value, c.minimumDigits), ToWString(value, c.minimumDigits), c.text);
    // The uncast value goes to the signed 64-bit form, which must give the same padding as the int
    // form.
    EXPECT_EQ(Text(ToWString(c.value, c.minimumDigits)), c.text);
  }
  // LLONG_MIN has 19 digits, so the cap of 20 leaves room for one zero. The largest unsigned value
  // already has 20 and gets none.
  EXPECT_EQ(Text(ToWString(LLONG_MIN, 25)), "-09223372036854775808");
  EXPECT_EQ(Text(ToCString(18446744073709551615ull, 25)), "18446744073709551615");
}

TEST(Conversions, FixedPointRoundsToStepsOfTheDecimals) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    unsigned int decimals;
    const char* text;
  };
  // Exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value that rounds to zero
  // loses its sign, so -0.001 with two decimals is "0.00". Magnitudes stop at 999999999999 with a
  // zero fraction, NaN prints as zero, and at most eight decimals are written. Rounding can carry
  // into the integer part: 0.999 is 99.9 hundredths, which becomes 100 and prints as "1.00".
  const Case cases[] = {
      {3.14159, 2, "3.14"},
      {-2.5, 0, "-2"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.5, 0, "0"},
      {12, 3, "12.000"},
      {0.999, 2, "1.00"},
      {-0.001, 2, "0.00"},
      {-0.0, 3, "0.000"},
      {0.1, 8, "0.10000000"},
      {-123.4567, 1, "-123.5"},
      {1234567.891, 3, "1234567.891"},
      // 12 decimals round to hundredths and write eight digits; 10 to units.
      {1.23456, 12, "1.23000000"},
      {-0.004, 12, "0.00000000"},
      {7.5, 10, "8.00000000"},
      {7.4, 20, "7.00000000"},
      // Digits used to be taken from the rounded double afresh, which
      // printed 0.29 as 0.28 and, with 12 decimals, as 0.28009009.
      {0.29, 2, "0.29"},
      {0.29, 12, "0.29000000"},
      {9.03, 2, "9.03"},
      {16.31, 2, "16.31"},
      // Nine decimals round at the ninth and show eight.
      {0.123456789, 9, "0.12345678"},
      // Beyond 32 bits of steps the rounding still holds.
      {123.456789, 9, "123.45678900"},
      {1e15, 2, "999999999999.00"},
      {-1e15, 0, "-999999999999"},
      {999999999999.4, 0, "999999999999"},
      {std::nan(""), 2, "0.00"},
      {kInfinity, 1, "999999999999.0"},
      {-kInfinity, 0, "-999999999999"},
  };
  for (const Case& c : cases) {
    // ExpectText reports its own lines on failure, which are the same for each case; the trace
    // tells which case it was.
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
    ExpectText(ToCString(c.value, c.decimals), ToWString(c.value, c.decimals), c.text);
  }
}

TEST(Conversions, FloatsAreWidenedBeforeRounding) {
  struct Case {
    float value;
    unsigned int decimals;
    const char* text;
  };
  // -0.75f is exact in binary, so with one decimal it is a true tie: -7.5 tenths go to the even -8
  // and print as "-0.8".
  const Case cases[] = {
      {0.005f, 2, "0.00"},  // the float lies just below 0.005
      {3.14159f, 2, "3.14"}, {0.29f, 2, "0.29"}, {1.23456f, 12, "1.23000000"}, {-0.75f, 1, "-0.8"}, {100.0f, 0, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
    ExpectText(ToCString(c.value, c.decimals), ToWString(c.value, c.decimals), c.text);
  }
}

TEST(Conversions, FixedPointWritesEveryDecimalNumberExactly) {
  // Values meant as n / 10^d must print as the digits of n, whatever error
  // their nearest double carries.
  for (unsigned int decimals = 1; decimals <= 8; ++decimals) {
    for (long long n = -20000; n <= 20000; n += 7) {
      // The expected text is built from the integer alone, so no floating-point error can reach
      // it. For n = -8 and three decimals, "8" is padded to "0008", the point makes it "0.008" and
      // the sign "-0.008".
      std::string digits = std::to_string(n < 0 ? -n : n);
      while (digits.size() <= decimals) digits.insert(0, "0");
      digits.insert(digits.size() - decimals, ".");
      if (n < 0) digits.insert(0, "-");
      double value = static_cast<double>(n) / std::pow(10.0, decimals);
      // An ASSERT ends the test at the first mismatch, since one fault here could otherwise report
      // thousands of lines.
      ASSERT_EQ(Text(ToCString(value, decimals)), digits) << n << " with " << decimals << " decimals";
    }
  }
}

TEST(FloatToString, ClampsMagnitudeAndDecimalsToTheBuffer) {
  struct Case {
    unsigned int size;
    double value;
    unsigned int decimals;
    const char* text;
  };
  // Room for a minus sign is set aside even when the value is positive: four bytes show 123 as
  // "9", although "123" would fit. Decimals are cut before rounding, so -1.25 in five bytes keeps
  // one decimal, and the tie of -12.5 tenths gives "-1.2".
  const Case cases[] = {
      {2, -5.0, 2, "0"},          {3, -5.5, 2, "-6"},
      {4, 123.0, 0, "9"},         {5, 123.456, 3, "9.0"},
      {5, -1.25, 3, "-1.2"},      {8, 123.456, 3, "123.46"},
      {8, -5000.0, 2, "-999.00"}, {13, 3.14159, 9, "3.14159"},
      {32, 3.14159, 2, "3.14"},   {32, 1e20, 12, "999999999999.00000000"},
  };
  for (const Case& c : cases) {
    // The array is larger than each size in the table, so a write beyond the stated size still
    // lands in memory the test owns.
    char buffer[64];
    CStringView text = FloatToString(c.value, c.decimals, buffer, c.size);
    EXPECT_EQ(Text(text), c.text) << c.size;
    // The view must point at the start of the caller's buffer, not into storage of the function's
    // own or past an unused sign position.
    EXPECT_EQ(text.GetData(), buffer);
    EXPECT_EQ(buffer[text.GetSize()], 0);
  }
}

TEST(FloatToString, LargestTextOfEachSizeFillsItExactly) {
  // n, then the largest magnitude and the most decimals such a buffer shows.
  struct Row {
    unsigned int size;
    const char* magnitude;
    unsigned int decimals;
  };
  // From size 5 on, a row adds up as sign, digits, point, decimals and terminator: size 8 is 1 + 3
  // + 1 + 2 + 1. Further bytes go to a digit and a decimal in turn until eight decimals are
  // reached at size 19; after that each one adds a digit, up to twelve. Size 4 shows no more than
  // size 3.
  const Row rows[] = {
      {3, "9", 0},
      {4, "9", 0},
      {5, "9", 1},
      {6, "99", 1},
      {7, "99", 2},
      {8, "999", 2},
      {9, "999", 3},
      {10, "9999", 3},
      {11, "9999", 4},
      {12, "99999", 4},
      {13, "99999", 5},
      {14, "999999", 5},
      {15, "999999", 6},
      {16, "9999999", 6},
      {17, "9999999", 7},
      {18, "99999999", 7},
      {19, "99999999", 8},
      {20, "999999999", 8},
      {21, "9999999999", 8},
      {22, "99999999999", 8},
      {23, "999999999999", 8},
  };
  for (const Row& row : rows) {
    std::string expected = std::string("-") + row.magnitude;
    if (row.decimals) expected += "." + std::string(row.decimals, '0');
    char buffer[32];
    // Both the value and the decimals exceed what the largest row can show, so the size alone
    // decides the text.
    EXPECT_EQ(Text(FloatToString(-1e30, 12, buffer, row.size)), expected) << row.size;
  }
}

TEST(FloatToString, NeverWritesPastTheBuffer) {
  // Rounding can lengthen a number: -99.995 with one decimal becomes -100.0, a digit more than it
  // began with. Such a carry must not push the text beyond the limit either.
  const double values[] = {-1e30, 1e30, -99.995, 12345.678, -0.5, std::nan("")};
  for (unsigned int size = 0; size <= 30; ++size) {
    for (double value : values) {
      for (unsigned int decimals = 0; decimals <= 12; ++decimals) {
        char buffer[40];
        // The letter x does not occur in number text, so a changed byte at or after the given size
        // betrays a write there.
        std::memset(buffer, 'x', sizeof buffer);
        CStringView text = FloatToString(value, decimals, buffer, size);
        for (unsigned int i = size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'x') << size;
        // With size 0 there is no room even for a terminator, so none is looked for.
        if (size == 0) {
          EXPECT_EQ(text.GetSize(), 0u);
          continue;
        }
        // The length must be strictly smaller than the size to leave a byte for the terminator. It
        // is asserted first because the next line uses it as an index.
        ASSERT_LT(text.GetSize(), size);
        EXPECT_EQ(buffer[text.GetSize()], 0);
      }
    }
  }
  // A one-byte buffer used to receive "0" and its terminator: two bytes.
  char one[2] = {'x', 'x'};
  EXPECT_EQ(FloatToString(3.0, 0, one, 1).GetSize(), 0u);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], 'x');
}

TEST(Conversions, ToIntReadsTheDigitsBeforeTheFirstPoint) {
  struct Case {
    const char* text;
    int value;
  };
  // Characters that are not digits are skipped rather than ending the number, so "1e3" reads as 13
  // and "0x1F" as 01. The first point ends it. A minus counts at the front, while one after a
  // digit is skipped: "5-3" is 53.
  const Case cases[] = {
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {"0", 0},
      {"42", 42},
      {"-1.5", -1},
      {"12.7", 12},
      {"1.2.3", 1},
      {".5", 0},
      {"-.", 0},
      {"1,000", 1000},
      {" 42 ", 42},
      {"+5", 5},
      {"--5", -5},
      {"5-3", 53},
      {"1e3", 13},
      {"0x1F", 1},
      {"12abc34", 1234},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"000000000000000000000042", 42},
      // Beyond 32 bits the value used to wrap: 4294967297 came out as 1.
      {"4294967296", INT_MAX},
      {"4294967297", INT_MAX},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999.9", INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt(c.text), c.value) << c.text;
    // The same text is widened so that the wide overload faces the same cases.
    WString wide = ToWString(c.text);
    EXPECT_EQ(ToInt(wide), c.value) << c.text;
  }
}

TEST(Conversions, ToIntGivesTheBitPatternOfUnsignedThirtyTwoBitText) {
  // Keys and colours are stored unsigned and written as decimal; these used
  // to hold at INT_MAX, so every one above 2^31 - 1 read back as 0x7FFFFFFF.
  struct Case {
    const char* text;
    unsigned int pattern;
  };
  // Positive text from 2^31 to 2^32 - 1 keeps its 32 bits and so comes back as a negative int:
  // 4294967295 reads as -1. From 4294967296 on, the result is INT_MAX instead.
  const Case cases[] = {
      {"2147483648", 0x80000000u},
      {"3735928559", 0xDEADBEEFu},
      {"4278255360", 0xFF00FF00u},
      {"4294967295", 0xFFFFFFFFu},
      {"4294967295.9", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned int>(ToInt(c.text)), c.pattern) << c.text;
    EXPECT_EQ(static_cast<unsigned int>(ToInt(ToWString(c.text))), c.pattern) << c.text;
    EXPECT_EQ(ToInt(ToCString(c.pattern)), static_cast<int>(c.pattern)) << "written and read back";
  }
}

TEST(Conversions, ParsersSkipCharactersThatOnlyLookLikeDigits) {
  // Wide units are compared whole: U+10031 is not the digit 1, nor is the
  // narrow byte 0xB1.
  const wchar_t wide[] = {L'4', wchar_t(0x10031), L'2', wchar_t(0x1002E), L'5'};
  // The low 16 bits of 0x1002E are those of the point. A reader that compared only those would end
  // the integer at 42 and take the 5 as a fraction.
  EXPECT_EQ(ToInt(WStringView(wide, 5)), 425);
  EXPECT_EQ(ToFloat(WStringView(wide, 5)), 425.0f);
  // The literal is split because a hex escape swallows all hex digits after it; written in one
  // piece, the 2 would become part of the escape.
  EXPECT_EQ(ToInt("4\xB1"
                  "2"),
            42);
}

TEST(Conversions, ToFloatSumsIntegerAndFractionDigits) {
  struct Case {
    const char* text;
    float value;
  };
  // Only the first point separates the parts. Later points and other characters are skipped while
  // the digits go on counting, so "1.2.3" is 1.23 here, whereas ToInt stops at 1.
  const Case cases[] = {
      {"", 0.0f},       {"3.25", 3.25f},           {".5", 0.5f},  {"7.", 7.0f},  {"1.2.3", 1.23f}, {"1e3", 13.0f},
      {"12,5", 125.0f}, {"-0.75", -0.75f},         {"abc", 0.0f}, {"0.1", 0.1f}, {" 2.5 s", 2.5f}, {"-12", -12.0f},
      {"1.-5", 1.5f},   {"16777216", 16777216.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToFloat(c.text), c.value) << c.text;
    WString wide = ToWString(c.text);
    EXPECT_EQ(ToFloat(wide), c.value) << c.text;
  }
  // This sum may differ from the literal in its last bits, so it is compared within a few units in
  // the last place, unlike the exact cases above.
  EXPECT_FLOAT_EQ(ToFloat("123.456"), 123.456f);
  // Negative zero equals zero in a comparison, so the sign that a lone minus leaves behind needs
  // signbit to be seen.
  float loneMinus = ToFloat("-");
  EXPECT_EQ(loneMinus, 0.0f);
  EXPECT_TRUE(std::signbit(loneMinus));
  // An empty view without storage used to step its pointer back from null.
  EXPECT_EQ(ToFloat(CStringView()), 0.0f);
  EXPECT_EQ(ToFloat(WStringView()), 0.0f);
}

TEST(Conversions, ToFloatOfVeryLongNumbersStaysANumber) {
  // Forty and more digits made the weights infinite, and an infinite weight
  // times a zero digit, or over an infinite sum, gave NaN.
  std::string longFraction = "0.5" + std::string(60, '0');
  EXPECT_EQ(ToFloat(longFraction.c_str()), 0.5f);
  std::string tinyFraction = "0." + std::string(60, '3');
  EXPECT_FLOAT_EQ(ToFloat(tinyFraction.c_str()), 1.0f / 3.0f);
  std::string leadingZeros = std::string(60, '0') + "7.25";
  EXPECT_EQ(ToFloat(leadingZeros.c_str()), 7.25f);
  std::string huge = "1" + std::string(45, '0');
  // The value 10^45 lies beyond the range of float, so infinity is the right answer here, as
  // opposed to NaN.
  EXPECT_TRUE(std::isinf(ToFloat(huge.c_str())));
}

/// Makes a locale with a decimal comma: the installed one, or one compiled
/// into a folder of the test's own when the machine has none installed.
bool SetDecimalCommaLocale(std::string& madeFolder) {
  // A failed setlocale returns null and leaves the current locale as it was, so trying the
  // installed one first costs nothing.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/kerf-locale-XXXXXX";
  if (!mkdtemp(folder)) return false;
  // Handed to the caller before the steps that can still fail, so the folder can be removed in
  // those cases too.
  madeFolder = folder;
  const std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // The C library looks in LOCPATH when a locale is loaded, so it has to be set before the next
  // setlocale call.
  setenv("LOCPATH", folder, 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(Conversions, NumberTextIgnoresTheLocale) {
  // A null locale only asks for the current name. The returned text may be overwritten by later
  // setlocale calls, hence the copy into a string.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous ? previous : "C";
  std::string madeFolder;
  const bool set = SetDecimalCommaLocale(madeFolder);
  if (!set) {
    if (!madeFolder.empty()) std::filesystem::remove_all(madeFolder);
    GTEST_SKIP() << "no locale with a decimal comma can be made";
  }
  // Without a decimal comma really in force, the checks below would pass and prove nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(Text(ToCString(3.25, 2)), "3.25");
  EXPECT_EQ(Text(ToCString(1234567)), "1234567");
  EXPECT_EQ(ToFloat("3.25"), 3.25f);
  EXPECT_EQ(ToInt("1.5"), 1);
  // The locale belongs to the whole process, so the saved one is put back for tests that run
  // later.
  std::setlocale(LC_ALL, saved.c_str());
  if (!madeFolder.empty()) std::filesystem::remove_all(madeFolder);
}

}  // namespace
}  // namespace Vantor

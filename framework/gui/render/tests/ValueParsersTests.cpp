/*
 * Checks the parsers that turn layer text into margins, sizes, points, colours, scalars, table
 * indices and bindings, and ParseFunction, which splits a layer string into a name and a property
 * table. Most tests walk a list of cases, preset the output with a value no parser should give,
 * and compare afterwards, so an untouched output can be told from one set to zero. Several parsers
 * are tested twice: on a bare text, and through a PropertyTable built by the Table helper, where
 * the return value tells whether the key was there. The word tables are checked against hashes
 * computed in a separate python3 process, so that test needs python3 on the path.
 */
#include "framework/gui/render/ValueParsers.h"

#include "framework/gui/render/LayerProperties.h"
#include "framework/gui/render/ParseFunction.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Vantor::GLX::Detail {
namespace {

CStringView View(const char* text) { return CStringView(text); }

// Copies by the view's length and not up to a terminator, so a view into the middle of a longer
// string yields just its own characters.
std::string Text(CStringView view) { return std::string(view.GetData(), view.GetSize()); }

// Compares exactly, without a tolerance. The expected fractions, such as 2.5 and 0.5, have exact
// binary forms, so correct parsing gives equal floats.
bool Same(const Margin& a, const Margin& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult Near(const Colour& actual, const Colour& expected) {
  // Wide enough for rounding in n / 255, yet far below one colour step (1/255 is about 0.0039), so
  // neighbouring levels still differ. The comparison is strict, and a NaN channel fails it.
  const float tolerance = 1e-6f;
  if (std::abs(actual.red - expected.red) < tolerance && std::abs(actual.green - expected.green) < tolerance &&
      std::abs(actual.blue - expected.blue) < tolerance && std::abs(actual.alpha - expected.alpha) < tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.red << ", " << actual.green << ", " << actual.blue << ", "
                                       << actual.alpha << ")";
}

// Serves both as the preset of the output and as the expected value where the parser must not
// write. No parsed case yields -7, so even a stray 0 on one side shows up.
constexpr Margin kUnchanged{-7, -7, -7, -7};

struct MarginCase {
  const char* text;
  // A 0 is a marker that selects the overload without a scale; it is not passed on as a factor.
  float scale;
  Margin expected;
};

// One piece sets four sides; two give left and top, which right and bottom repeat; four go left,
// top, right, bottom. With scale 1.5, "@3" becomes 4.5 and rounds to 5, while the plain 3 in
// "@10,3" stays 3.
TEST(ParseMargin, TakesOneTwoOrFourPiecesAndLeavesOtherCountsAlone) {
  const MarginCase cases[] = {
      {"3", 0, {3, 3, 3, 3}},
      {"8,0", 0, {8, 0, 8, 0}},
      {"1,2,3,4", 0, {1, 2, 3, 4}},
      {"1,2,3", 0, kUnchanged},
      {"", 0, kUnchanged},
      {"1,2,3,4,5", 0, kUnchanged},
      // A trailing comma adds no piece.
      {"4,", 0, {4, 4, 4, 4}},
      // An empty piece in the middle is one, and reads 0.
      {"5,,6,7", 0, {5, 0, 6, 7}},
      {"-2.5, 1", 0, {-2.5f, 1, -2.5f, 1}},
      // Only "@" pieces follow the scale, rounded to whole units.
      {"@10,3", 1.5f, {15, 3, 15, 3}},
      {"@3", 1.5f, {5, 5, 5, 5}},
      {"@1,@2,@3,@4", 2.0f, {2, 4, 6, 8}},
      {"2.5", 2.0f, {2.5f, 2.5f, 2.5f, 2.5f}},
  };
  for (const MarginCase& c : cases) {
    // Preset anew for each case, so a case that leaves the margin alone cannot pass or fail on the
    // result of the one before.
    Margin margin = kUnchanged;
    if (c.scale == 0)
      ParseMargin(View(c.text), margin);
    else
      ParseMargin(c.scale, View(c.text), margin);
    EXPECT_TRUE(Same(margin, c.expected)) << '"' << c.text << "\" gives " << margin.left << ", " << margin.top << ", "
                                          << margin.right << ", " << margin.bottom;
  }
}

// The same text therefore reads in both overloads, but with different results: "@12" is 12 here,
// and would be 18 with a scale of 1.5.
TEST(ParseMargin, WithoutAScaleAnAtSignIsSkippedLikeAnyOtherCharacter) {
  Margin margin;
  ParseMargin(View("@12"), margin);
  EXPECT_TRUE(Same(margin, {12, 12, 12, 12}));
}

// Shared by the size and the point tests: first and second are width and height in one, x and y in
// the other. The point test does not read scale.
struct PairCase {
  const char* text;
  float scale;
  float first;
  float second;
};

// A wrong count gives the whole fallback, not the pieces that could be read: "1,2,3" returns -1,
// -2. With scale 0.5, "@7" is 3.5 and rounds to 4, while "7" stays 7. The two fallback values
// differ, so swapped axes would be noticed.
TEST(ParseSize, OnePieceForBothAxesTwoForEachAndOtherwiseTheDefault) {
  const Size fallback{-1, -2};
  const PairCase cases[] = {
      {"5", 0, 5, 5},          {"28,10", 0, 28, 10}, {"1,2,3", 0, -1, -2}, {"", 0, -1, -2},
      {"@32,@50", 2, 64, 100}, {"@7", 0.5f, 4, 4},   {"7", 0.5f, 7, 7},    {" 4", 0, 4, 4},
  };
  for (const PairCase& c : cases) {
    const Size size = c.scale == 0 ? ParseSize(View(c.text), fallback) : ParseSize(c.scale, View(c.text), fallback);
    EXPECT_EQ(size.width, c.first) << c.text;
    EXPECT_EQ(size.height, c.second) << c.text;
  }
}

// Here too a single piece serves both axes, and no piece or three pieces return the fallback.
TEST(ParsePoint, FollowsTheSizeRule) {
  const Point fallback{-1, -2};
  const PairCase cases[] = {{"3", 0, 3, 3}, {"1,-2", 0, 1, -2}, {"", 0, -1, -2}, {"1,2,3", 0, -1, -2}};
  for (const PairCase& c : cases) {
    const Point point = ParsePoint(View(c.text), fallback);
    EXPECT_EQ(point.x, c.first) << c.text;
    EXPECT_EQ(point.y, c.second) << c.text;
  }
}

// A width or height of -1 means that the parser must not have written that axis.
struct LayerSizeCase {
  const char* text;
  unsigned char flags;
  float width;
  float height;
};

// An axis is free when its flag is clear, and then its value is not written either: "auto,12" sets
// the height flag and 12, and the width keeps its preset. A lone "auto" frees both axes, and a
// wrong count has the same effect as no size.
TEST(ParseSize, IntoLayerPropertiesLeavesAnAutoAxisFree) {
  const LayerSizeCase cases[] = {
      {"6", LayerProperties::kWidthGiven | LayerProperties::kHeightGiven, 6, 6},
      {"auto", 0, -1, -1},
      {"auto,12", LayerProperties::kHeightGiven, -1, 12},
      {"7,auto", LayerProperties::kWidthGiven, 7, -1},
      {"auto,auto", 0, -1, -1},
      {"1,2,3", 0, -1, -1},
      {"", 0, -1, -1},
      // Pieces are not trimmed: " auto" is a number, 0.
      {"3, auto", LayerProperties::kWidthGiven | LayerProperties::kHeightGiven, 3, 0},
  };
  for (const LayerSizeCase& c : cases) {
    LayerProperties properties;
    // The preset makes an unwritten axis visible. The flags are left at their default, which the
    // cases expecting 0 rely on being 0.
    properties.width = properties.height = -1;
    ParseSize(View(c.text), properties);
    // Compares the whole flag byte, so a bit set for something other than the size fails as well.
    EXPECT_EQ(properties.flags, c.flags) << c.text;
    EXPECT_EQ(properties.width, c.width) << c.text;
    EXPECT_EQ(properties.height, c.height) << c.text;
  }
}

struct ColourCase {
  const char* text;
  Colour expected;
};

// One number is grey, two are grey and alpha, three are red, green and blue, four add alpha; alpha
// is 1 where not given. Each is divided by 255, so "0,32" is black with an alpha of about 0.125.
// The low 8 bits of 511 are 255, hence an alpha of 1, whereas a lone 510 is not masked and gives
// 2.
TEST(ParseColour, ReadsGreyGreyAlphaRgbAndRgbaAndWhiteOtherwise) {
  const ColourCase cases[] = {
      {"0,32", {0, 0, 0, 32 / 255.0f}},
      {"232", {232 / 255.0f, 232 / 255.0f, 232 / 255.0f, 1}},
      {"230,255,4", {230 / 255.0f, 1, 4 / 255.0f, 1}},
      {"255,128,0,64", {1, 128 / 255.0f, 0, 64 / 255.0f}},
      // Three or four numbers keep their low 8 bits: 300 is 44.
      {"300,0,0", {44 / 255.0f, 0, 0, 1}},
      {"0,0,0,511", {0, 0, 0, 1}},
      // One or two numbers are used as they are.
      {"510", {2, 2, 2, 1}},
      {"0,510", {0, 0, 0, 2}},
      {"", {1, 1, 1, 1}},
      {"1,2,3,4,5", {1, 1, 1, 1}},
      // Numbers are integers: the point ends them.
      {"12.9", {12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1}},
  };
  for (const ColourCase& c : cases) {
    // No case expects -1, so the empty text and the five numbers prove that white is written. That
    // differs from ParseMargin, which leaves its output alone on a wrong count.
    Colour colour{-1, -1, -1, -1};
    ParseColour(View(c.text), colour);
    EXPECT_TRUE(Near(colour, c.expected)) << '"' << c.text << '"';
  }
}

// The words are matched without trimming or case folding, so "true " and "Y" are false. ParseInt
// has no way to report failure: "abc" gives the same 0 as a real zero.
TEST(ParseScalars, ReadExactWordsAndWholeNumbers) {
  EXPECT_TRUE(ParseBool(View("true")));
  for (const char* text : {"True", "true ", "1", "", "yes"}) EXPECT_FALSE(ParseBool(View(text))) << text;
  EXPECT_TRUE(ParseAxis(View("y")));
  for (const char* text : {"Y", "x", "y ", ""}) EXPECT_FALSE(ParseAxis(View(text))) << text;
  // A list read as one number takes all its digits: a line width of "1,0" is 10.
  const std::pair<const char*, int> numbers[] = {{"1,0", 10}, {"-12", -12}, {"@4", 4}, {"abc", 0}, {"7.9", 7}};
  // A comma is passed over but a point stops the reading, which is why "1,0" gives 10 and "7.9"
  // gives 7.
  for (const auto& [text, value] : numbers) EXPECT_EQ(ParseInt(View(text)), value) << text;
}

// The result is the index of the match. "a" stands at 0 and 2 and gives 0; the default 9 lies
// outside the three indices, so it cannot be mistaken for a match.
TEST(ParseEnum, GivesTheFirstMatchOrTheDefault) {
  const Key32 keys[] = {"a", "b", "a"};
  const KeyTable table(keys, 3);
  EXPECT_EQ(ParseEnum(Key32("a"), table, 9), 0);
  EXPECT_EQ(ParseEnum(Key32("b"), table, 9), 1);
  EXPECT_EQ(ParseEnum(Key32("c"), table, 9), 9);
  EXPECT_EQ(ParseEnum(Key32("a"), KeyTable(), 9), 9) << "an empty table";
  // The default differs from the expected word, so kAlignBottom can come only from the table,
  // while "middle" falls back to kAlignRight.
  EXPECT_EQ(ParseAlignment(Key32("bottom"), kAlignRight, kAlignmentKeys), kAlignBottom);
  EXPECT_EQ(ParseAlignment(Key32("middle"), kAlignRight, kAlignmentKeys), kAlignRight);
}

// The default passed in is kOrientationFit, which is what "centre", "Far" and the empty text get
// for want of an exact match.
TEST(ParseOrientation, KnowsOnlyTheAmericanSpellingOfCenter) {
  const std::pair<const char*, Orientation> cases[] = {
      {"near", kOrientationNear},  {"center", kOrientationCenter}, {"far", kOrientationFar}, {"fit", kOrientationFit},
      {"centre", kOrientationFit}, {"Far", kOrientationFit},       {"", kOrientationFit}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseOrientation(View(text), kOrientationFit), expected) << text;
}

/// The keys of the word tables, computed by python3 from the words: djb2 over
/// the bytes taken as signed.
std::vector<unsigned int> PythonKeys(const std::vector<std::string>& words) {
  // The script sits in single quotes for the shell and so must not contain one itself; its line
  // breaks and indents are Python syntax. The mask imitates 32-bit unsigned wrap-around. As an
  // example, "a" gives 5381 * 33 + 97 = 177670.
  std::string command =
      "python3 -c '"
      "import sys\n"
      "for w in sys.argv[1:]:\n"
      " h = 5381\n"
      " for b in w.encode():\n"
      "  h = (h * 33 + (b - 256 if b > 127 else b)) & 0xFFFFFFFF\n"
      " print(h)\n"
      "'";
  // The words go to the shell unquoted, so they must be free of blanks and shell characters.
  // Letters and hyphens are fine.
  for (const std::string& word : words) command += " " + word;
  std::vector<unsigned int> keys;
  FILE* output = popen(command.c_str(), "r");
  // A failed popen gives an empty list. So does a missing python3, which leaves nothing to read;
  // the caller tells both by the size.
  if (!output) return keys;
  unsigned int key = 0;
  while (std::fscanf(output, "%u", &key) == 1) keys.push_back(key);
  // Reading stops at the end of the output or at text that is not a number; pclose then waits for
  // the process and releases the stream.
  pclose(output);
  return keys;
}

// Order matters as much as content, because ParseEnum returns a position: "center" must be at 4
// among the alignments but at 1 among the orientations.
TEST(WordTables, HoldTheKeysOfTheirWordsInOrder) {
  const std::vector<std::string> alignments = {"top-left", "top",         "top-right", "left",        "center",
                                               "right",    "bottom-left", "bottom",    "bottom-right"};
  const std::vector<std::string> orientations = {"near", "center", "far", "fit"};
  const std::vector<unsigned int> alignmentKeys = PythonKeys(alignments);
  const std::vector<unsigned int> orientationKeys = PythonKeys(orientations);
  // Must be an ASSERT: if python3 gave nothing, the loops below would index an empty vector.
  ASSERT_EQ(alignmentKeys.size(), 9u) << "python3 computes the keys";
  ASSERT_EQ(orientationKeys.size(), 4u);
  for (unsigned int i = 0; i < 9; ++i) EXPECT_EQ(kAlignmentKeys[i].GetValue(), alignmentKeys[i]) << alignments[i];
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(kOrientationKeys[i].GetValue(), orientationKeys[i]) << orientations[i];
}

/// A property table over literal texts.
PropertyTable Table(std::initializer_list<std::pair<const char*, const char*>> entries) {
  PropertyTable table;
  // The values are string literals, which live as long as the program, so the returned table can
  // be stored in a case without regard to their lifetime.
  for (const auto& [key, value] : entries) table.Insert(Key32(key), View(value));
  return table;
}

// The offset is added to left and top and taken from right and bottom, so the rectangle moves and
// keeps its size: "10,0" with offset "0,0.5" gives top 0.5 and bottom -0.5. A text with a wrong
// count contributes 0 but still counts as present.
TEST(ParseIndent, ReadsTheIndentThenMovesItByTheOffset) {
  struct Case {
    PropertyTable table;
    // True if the table has an indent or an offset, even an unreadable one. It decides both the
    // return value and the flag.
    bool present;
    Margin expected;
  };
  const Case cases[] = {
      {Table({{"indent", "10,0"}, {"offset", "0,0.5"}}), true, {10, 0.5f, 10, -0.5f}},
      {Table({{"indent", "8"}}), true, {8, 8, 8, 8}},
      {Table({{"offset", "3"}}), true, {3, 3, -3, -3}},
      {Table({{"offset", "1,2,3"}}), true, {0, 0, 0, 0}},
      {Table({{"indent", "1,2,3"}}), true, {0, 0, 0, 0}},
      {Table({{"size", "4"}}), false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    LayerProperties properties;
    EXPECT_EQ(ParseIndent(c.table, properties), c.present);
    EXPECT_TRUE(Same(properties.indent, c.expected)) << properties.indent.left << ", " << properties.indent.top << ", "
                                                     << properties.indent.right << ", " << properties.indent.bottom;
    EXPECT_EQ(properties.flags, c.present ? LayerProperties::kIndentGiven : 0);
  }
}

// Without a size the function returns false before the alignment has any effect, so "right" is
// ignored and the preset stays.
TEST(ParseSize, FromATableReadsTheAlignmentOnlyWithASize) {
  LayerProperties sized;
  EXPECT_TRUE(ParseSize(Table({{"size", "6"}, {"align", "right"}}), sized, kAlignmentKeys));
  EXPECT_EQ(sized.alignment, kAlignRight);
  EXPECT_EQ(sized.width, 6);

  LayerProperties unsized;
  unsized.alignment = kAlignBottom;
  EXPECT_FALSE(ParseSize(Table({{"align", "right"}}), unsized, kAlignmentKeys));
  EXPECT_EQ(unsized.alignment, kAlignBottom) << "a layer without a size fills its rectangle";
  EXPECT_EQ(unsized.flags, 0);
}

// An unknown or empty word overwrites the alignment with top left and still returns true. Just a
// missing key returns false and leaves the alignment as it was.
TEST(ParseAlign, GivesTopLeftForAWordNotInTheTable) {
  const std::pair<const char*, Alignment> cases[] = {
      {"centre", kAlignTopLeft}, {"center", kAlignCentre}, {"bottom-right", kAlignBottomRight}, {"", kAlignTopLeft}};
  for (const auto& [word, expected] : cases) {
    LayerProperties properties;
    // None of the cases expects kAlignBottom, so each one proves that the alignment was written.
    properties.alignment = kAlignBottom;
    EXPECT_TRUE(ParseAlign(Table({{"align", word}}), properties, kAlignmentKeys));
    EXPECT_EQ(properties.alignment, expected) << word;
  }
  LayerProperties untouched;
  untouched.alignment = kAlignBottom;
  EXPECT_FALSE(ParseAlign(PropertyTable(), untouched, kAlignmentKeys));
  EXPECT_EQ(untouched.alignment, kAlignBottom);
}

// For a binding, the name without its marks is hashed into colourKey, the flag is set and the
// colour stays white. A number sets the colour and leaves key and flag alone. A bare "&" or "{}"
// still binds, to the empty key.
TEST(ParseColour, FromATableBindsAmpersandAndBraceNamesAndWarnsOfBraces) {
  struct Case {
    const char* value;
    unsigned char flags;
    Key32 key;
    Colour colour;
    unsigned int warnings;
  };
  const Case cases[] = {
      {"&hover", LayerProperties::kColourBound, Key32("hover"), kWhite, 0},
      {"&", LayerProperties::kColourBound, Key32(), kWhite, 0},
      {"{bg}", LayerProperties::kColourBound, Key32("bg"), kWhite, 1},
      {"{}", LayerProperties::kColourBound, Key32(), kWhite, 1},
      // One brace is not a binding: the number it holds is 0.
      {"{", 0, Key32("unset"), {0, 0, 0, 1}, 0},
      {"0,32", 0, Key32("unset"), {0, 0, 0, 32 / 255.0f}, 0},
  };
  for (const Case& c : cases) {
    // Made anew for each case and before the parse, so the line count belongs to this case alone.
    Testing::LogCapture log;
    LayerProperties properties;
    properties.colourKey = Key32("unset");
    // True means that the table has the key, not that its text made sense: "{" returns true as
    // well.
    EXPECT_TRUE(ParseColour(Table({{"colour", c.value}}), properties));
    EXPECT_EQ(properties.flags, c.flags) << c.value;
    EXPECT_EQ(properties.colourKey, c.key) << c.value;
    EXPECT_TRUE(Near(properties.colour, c.colour)) << c.value;
    // An ASSERT, since the checks below read the first line and would run past an empty log.
    ASSERT_EQ(log.GetLines().size(), c.warnings) << c.value;
    if (c.warnings) {
      EXPECT_EQ(log.GetLines()[0], "{id} is deprecated");
      EXPECT_EQ(log.GetTypes()[0], Debug::kLogDeprecated);
    }
  }
  LayerProperties absent;
  EXPECT_FALSE(ParseColour(Table({{"size", "3"}}), absent));
  EXPECT_TRUE(Near(absent.colour, kWhite));
  EXPECT_EQ(absent.flags, 0);
}

// The mark counts only at the start, so "a&b" is no binding. A lone "{" cannot be opening and
// closing brace at once, and is none either.
TEST(ParseBinding, TakesAmpersandAndBraceNamesAndLeavesTheKeyOfAnyOtherText) {
  struct Case {
    const char* text;
    bool bound;
    Key32 key;
    unsigned int warnings;
  };
  const Case cases[] = {
      {"&value", true, Key32("value"), 0}, {"&", true, Key32(), 0},
      {"{id}", true, Key32("id"), 1},      {"{}", true, Key32(), 1},
      {"{", false, Key32("unset"), 0},     {"4", false, Key32("unset"), 0},
      {"", false, Key32("unset"), 0},      {"a&b", false, Key32("unset"), 0},
  };
  for (const Case& c : cases) {
    Testing::LogCapture log;
    Key32 key("unset");
    EXPECT_EQ(ParseBinding(View(c.text), key), c.bound) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(log.GetLines().size(), c.warnings) << c.text;
  }
}

/// A layer string's name and its table as (key text, value) in table order.
struct Parsed {
  std::string name;
  // The first member is the hash of the key, so a test has to hash a name to find it. Equal keys
  // are kept as separate entries.
  std::vector<std::pair<unsigned int, std::string>> properties;
};

Parsed Parse(const std::string& text) {
  PropertyTable table;
  const CStringView name = ParseFunction(CStringView(text.data(), static_cast<unsigned int>(text.size())), table);
  Parsed parsed{Text(name), {}};
  // Name and values are copied into strings, because the table ends with this function.
  for (const PropertyTable::Item& item : table) parsed.properties.emplace_back(item.key.GetValue(), Text(item.value));
  return parsed;
}

/// The value a lookup finds: the first of its key in table order.
std::string Value(const Parsed& parsed, const char* key) {
  for (const auto& [k, v] : parsed.properties)
    if (k == Key32(key).GetValue()) return v;
  // Keeps a missing key apart from a present one with an empty value, as in "Text(value: ; id:
  // x)".
  return "<absent>";
}

struct FunctionCase {
  const char* text;
  const char* name;
  // Counts entries, not distinct keys: the Line case has five, two of them "indent". Its lookup
  // finds "8,0", so the later entry must come before the earlier one in table order.
  unsigned int count;
  std::vector<std::pair<const char*, const char*>> values;
};

// Properties are written as "key: value" with semicolons between, or as "key='value'". Blanks
// around keys and values are dropped, as are those before the name, but one between name and
// parenthesis stays: "Fill ". A semicolon at the end adds no entry.
TEST(ParseFunction, ReadsTheNameAndBothFormsOfProperties) {
  const FunctionCase cases[] = {
      {"Fill(indent: 8; size: 18,10; align: right; colour: 255; corner: 4)",
       "Fill",
       5,
       {{"indent", "8"}, {"size", "18,10"}, {"align", "right"}, {"colour", "255"}, {"corner", "4"}}},
      {"Fill(colour='0,240,255')", "Fill", 1, {{"colour", "0,240,255"}}},
      {"Fill(colour='0,240,255', indent='8')", "Fill", 2, {{"colour", "0,240,255"}, {"indent", "8"}}},
      {"Fill(colour: 0,240,255;)", "Fill", 1, {{"colour", "0,240,255"}}},
      {"Shadow()", "Shadow", 0, {}},
      {"Fill", "", 0, {}},
      {"  \tCircle( size : 6 )", "Circle", 1, {{"size", "6"}}},
      {"Fill (size: 2)", "Fill ", 1, {{"size", "2"}}},
      {"Text(value: ; id: x)", "Text", 2, {{"value", ""}, {"id", "x"}}},
      // The last of two equal keys wins.
      {"Line(axis: y; position: far; indent: 0,-1; colour: 0,32; indent: 8,0)",
       "Line",
       5,
       {{"axis", "y"}, {"position", "far"}, {"indent", "8,0"}, {"colour", "0,32"}}},
      // The last character closes the arguments, whatever it is.
      {"Fill(size: 12]", "Fill", 1, {{"size", "12"}}},
      // An "=" pair without a closing quote ends the table.
      {"Fill(a='1', b='2)", "Fill", 1, {{"a", "1"}, {"b", "<absent>"}}},
      {"Fill(a=1)", "Fill", 0, {}},
      {"Fill(just words)", "Fill", 0, {}},
  };
  for (const FunctionCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.name, c.name) << c.text;
    EXPECT_EQ(parsed.properties.size(), c.count) << c.text;
    for (const auto& [key, value] : c.values) EXPECT_EQ(Value(parsed, key), value) << c.text << " " << key;
  }
}

// The parenthesis is here both the opening and the last character, so the argument text is empty.
// The name before it is still returned.
TEST(ParseFunction, AStringThatEndsAtItsParenthesisHasNoProperties) {
  // The argument text of "Fill(" used to end one character before it began,
  // a negative length read past the string.
  const std::pair<const char*, const char*> cases[] = {{"Fill(", "Fill"}, {"(", ""}, {"  X(", "X"}};
  for (const auto& [text, name] : cases) {
    PropertyTable table;
    table.Insert(Key32("kept"), View("1"));
    // A copy of exactly the string's bytes, so the sanitizer sees a read past it.
    const std::vector<char> bytes(text, text + std::strlen(text));
    EXPECT_EQ(Text(ParseFunction(CStringView(bytes.data(), static_cast<unsigned int>(bytes.size())), table)), name);
    EXPECT_EQ(table.GetSize(), 1u) << text << ": only what was there before";
  }
}

// The empty name is the sign that nothing was parsed; the colon alone does not make a property.
// The entry put in beforehand shows that the table is not cleared.
TEST(ParseFunction, WithoutAParenthesisLeavesTheTableAlone) {
  PropertyTable table;
  table.Insert(Key32("kept"), View("1"));
  EXPECT_TRUE(ParseFunction(View("Fill: 3"), table).Empty());
  EXPECT_EQ(table.GetSize(), 1u);
}

}  // namespace
}  // namespace Vantor::GLX::Detail

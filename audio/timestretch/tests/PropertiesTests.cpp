/*
 * Pins down the settings of the time-stretcher: their keys, ranges, defaults and display texts,
 * and how values are read from a property sequence. Reading looks a setting up by its key, falls
 * back to the default if it is absent, and holds the value to its range. The threshold takes one
 * more step, in which the held value picks an entry from a table. The last tests check the gain
 * constants and the type record of the analysis class.
 */
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/Properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The settings' definitions, their table and the start-up constants.

namespace Chrona::Testing {
namespace {

using namespace Chrona::Detail;

// Both overloads copy by length and so need no terminating null.
std::wstring Text(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }
std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

// The position in the table is part of what is checked, so inserting or moving a setting fails
// here even if its definition is unchanged.
TEST(PropertiesTest, TheTableListsTheElevenAnalysisSettingsInOrderWithoutLoop) {
  const auto table = GetPropertyDefs();
  const wchar_t* const names[] = {L"BlockSize",    L"HopSize",  L"Hor Avg",      L"Vert Avg +/-", L"Threshold", L"Snap",
                                  L"MonoFill Div", L"PolyFill", L"PolyFill Div", L"Desmear",      L"Ref"};
  // This stops the test on a wrong size, because the loop below indexes up to 10.
  ASSERT_EQ(table.GetSize(), 11u);
  for (unsigned int i = 0; i < 11; ++i) {
    EXPECT_EQ(Text(table[i].name), names[i]) << i;
    EXPECT_NE(table[i].key, kLoop.key);
  }
}

// One row of expected values. The definition is held by pointer, so its address can also tell
// which setting it is.
struct DefinitionCase {
  const PropertyDef* definition;
  const wchar_t* name;
  unsigned int key;
  int minimum, maximum, defaultValue;
  unsigned char flag;
  /// The key is the hash of the name; otherwise it must differ from it.
  bool hashed;
};

TEST(PropertiesTest, EveryDefinitionCarriesItsKeyRangeDefaultAndFlag) {
  const DefinitionCase cases[] = {
      {&kBlockSize, L"BlockSize", 0xF52619EB, 512, 8192, 2048, 1, true},
      {&kHopSize, L"HopSize", 0xB5275C27, 64, 512, 128, 1, true},
      {&kHorizontalAverage, L"Hor Avg", 0xB73F28CA, 1, 8, 4, 1, false},
      {&kVerticalAverageWidth, L"Vert Avg +/-", 0x75476D1A, 0, 16, 8, 1, false},
      {&kThreshold, L"Threshold", 0x61141FB2, 0, 6, 1, 0, true},
      {&kSnap, L"Snap", 0x7C8C73D7, 0, 8, 4, 1, true},
      {&kMonoFill, L"MonoFill Div", 0xF498EE05, 0, 32, 4, 1, false},
      {&kFill, L"PolyFill", 0x7C853F0C, 0, 512, 0, 1, false},
      {&kFillDiv, L"PolyFill Div", 0x0CF8A2CF, 1, 32, 4, 1, false},
      {&kEnhance, L"Desmear", 0x98ECF9E2, 0, 1, 1, 0, false},
      {&kReference, L"Ref", 0x0B881D22, 0, 1, 0, 0, true},
      {&kLoop, L"Loop", 0x7C88A33F, 0, 1, 1, 0, true},
      {&kPlayerHopSizeRatio, L"", 0x011D1206, 1, 4, 1, 0, false},
      {&kPlayerStride, L"", 0xD1EE9A90, 1, 4, 1, 0, false},
      {&kPlayerExpandMono, L"", 0x764F44BE, 0, 1, 1, 0, false},
  };
  for (const DefinitionCase& c : cases) {
    const PropertyDef& d = *c.definition;
    SCOPED_TRACE(std::wstring(L"definition ") + c.name);
    EXPECT_EQ(Text(d.name), c.name);
    EXPECT_EQ(d.key.GetValue(), c.key);
    // Checked in both directions. The key of HopSize must equal the hash of its name, while that
    // of Hor Avg must differ from it, so a key can't be replaced by the hash of the shown name
    // throughout.
    EXPECT_EQ(d.key == Vantor::Key32(c.name), c.hashed);
    EXPECT_EQ(d.minimum, c.minimum);
    EXPECT_EQ(d.maximum, c.maximum);
    EXPECT_EQ(d.defaultValue, c.defaultValue);
    EXPECT_EQ(d.flag, c.flag);
    // The threshold is the one setting here with a display function, and the others must leave the
    // pointer null.
    EXPECT_EQ(d.display != nullptr, &d == &kThreshold);
  }
}

TEST(PropertiesTest, AnEmptySequenceGivesTheDefaults) {
  const AnalysisProperties read = AnalysisProperties::Read(Properties());
  EXPECT_EQ(read.hopSize, 128u);
  EXPECT_EQ(read.horizontalAverage, 4u);
  EXPECT_EQ(read.verticalAverageWidth, 8u);
  // The default of 1 is an index, and entry 1 of the threshold table is 1.5.
  EXPECT_EQ(read.threshold, 1.5f);
  EXPECT_EQ(read.snap, 4u);
  EXPECT_EQ(read.monoFillDivisor, 4u);
  EXPECT_EQ(read.polyFill, 0u);
  EXPECT_EQ(read.polyFillDivisor, 4u);
  EXPECT_TRUE(read.desmear);
  EXPECT_TRUE(read.loop);
  EXPECT_EQ(ReadProperty(Properties(), kPlayerStride), 1);
}

TEST(PropertiesTest, ValuesAreReadByKeyAndHeldToTheirRange) {
  struct Case {
    const PropertyDef* definition;
    int given, read;
  };
  // Values outside the range go to the nearest end: a HopSize of 0 reads as 64, 4096 as 512, and a
  // stride of 7 as 4. A given 0 that lies in range, as for Snap, must not be taken for an absent
  // value.
  const Case cases[] = {
      {&kHopSize, 256, 256}, {&kHopSize, 0, 64},     {&kHopSize, 4096, 512}, {&kThreshold, 9, 6},
      {&kThreshold, -1, 0},  {&kSnap, 0, 0},         {&kLoop, 0, 0},         {&kMonoFill, 33, 32},
      {&kFillDiv, 0, 1},     {&kPlayerStride, 4, 4}, {&kPlayerStride, 7, 4},
  };
  for (const Case& c : cases) {
    Properties properties;
    // A neighbour under another key must not be taken for the value.
    properties.Insert(kBlockSize.key, DSP::Integral32(999));
    properties.Insert(c.definition->key, DSP::Integral32(c.given));
    // With this, the sought value has a neighbour on each side, so taking either the first or the
    // last entry would fail.
    properties.Insert(kEnhance.key, DSP::Integral32(0));
    EXPECT_EQ(ReadProperty(properties, *c.definition), c.read) << Text(c.definition->name) << " " << c.given;
  }
  Properties threshold;
  // Index 9 is held to 6, the last of the seven entries, which is 4.0.
  threshold.Insert(kThreshold.key, DSP::Integral32(9));
  EXPECT_EQ(AnalysisProperties::Read(threshold).threshold, 4.0f) << "the last table entry, not past it";
}

TEST(PropertiesTest, ThresholdsShowWithTwoDecimals) {
  const wchar_t* const shown[] = {L"1.35", L"1.50", L"2.00", L"2.50", L"3.00", L"3.50", L"4.00"};
  for (unsigned int i = 0; i < 7; ++i) {
    EXPECT_EQ(Text(GetThresholdDisplay(i)), shown[i]);
    // The definition's own pointer must give the same text as the direct call.
    EXPECT_EQ(Text(kThreshold.display(i)), shown[i]);
  }
  EXPECT_EQ(Text(GetThresholdDisplay(7)), L"4.00") << "past the table: its last entry";
}

TEST(PropertiesTest, TheGainCorrectionsAreTheGainsOfTheirDecibels) {
  const double exponents[] = {-0.12457379, -0.24914758, -0.49829516};
  const double decibels[] = {-0.75, -1.5, -3.0};
  for (unsigned int i = 0; i < 3; ++i) {
    // The exponents are powers of two, so the gains are about 0.917, 0.841 and 0.708.
    EXPECT_NEAR(FftPlayer::kGainCorrection[i], std::exp2(exponents[i]), 1e-6) << i;
    // The tolerance is wider here because the exponents are not exact decibel values. For -3 dB
    // the exact exponent is about -0.498289, not -0.498295, which shifts the gain by about 3e-6.
    EXPECT_NEAR(FftPlayer::kGainCorrection[i], std::pow(10.0, decibels[i] / 20.0), 1e-5) << i;
  }
}

TEST(PropertiesTest, TheAnalysisClassRecordIsFftAnalysis) {
  EXPECT_STREQ(FftAnalysis::kObjectType.GetName(), "FftAnalysis");
  EXPECT_EQ(FftAnalysis::kObjectType.GetKey().GetValue(), 0xC1C493C9u);
  // The type must be recognised as an Analysis as well as by its own name and key.
  EXPECT_TRUE(FftAnalysis::kObjectType.Is(Analysis::kObjectType));
}

}  // namespace
}  // namespace Chrona::Testing

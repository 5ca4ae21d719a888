/*
 * Checks how frequencies are written as text, read back from it, and turned into a position within
 * a range of notes.
 */
#include "instrument/engine/FrequencyText.h"

#include "audio/network/tests/DocumentTesting.h"

#include <cmath>

namespace Plexa::Engine {
namespace {

using Nodal::Testing::Text;

// 999.96 is below 1000 and stays in hertz, though rounding then shows it as 1000 and not as 1.0k.
TEST(FrequencyText, ShortAndLongFormsChooseTheirRangeBeforeRounding) {
  struct Case {
    float hz;
    const wchar_t* plain;
    const wchar_t* units;
  };
  const Case cases[] = {
      {440.0f, L"440", L"440.0 Hz"},      {1500.0f, L"1.5k", L"1.50 kHz"}, {999.96f, L"1000", L"1000.0 Hz"},
      {44100.0f, L"44.1k", L"44.10 kHz"}, {0.26f, L"0", L"0.3 Hz"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Text(FrequencyToString(test.hz, false).GetView()), test.plain) << test.hz;
    EXPECT_EQ(Text(FrequencyToString(test.hz, true).GetView()), test.units) << test.hz;
  }
}

// The suffix multiplies by 1000 with or without a space before it; without digits the result is 0.
TEST(FrequencyText, KiloSuffixesOfAnyCaseMultiplyAndOnTheirOwnReadNothing) {
  struct Case {
    const wchar_t* text;
    float hz;
  };
  const Case cases[] = {{L"1.5k", 1500.0f},  {L"1.5 KHZ", 1500.0f}, {L"2kHz", 2000.0f}, {L"k", 0.0f},
                        {L"440 Hz", 440.0f}, {L"440", 440.0f},      {L"kHz", 0.0f}};
  for (const Case& test : cases)
    EXPECT_EQ(StringToFrequency(Vantor::WStringView(test.text)), test.hz) << Text(test.text);
}

// 440 Hz is 9 semitones above middle C and 880 Hz is 21, so the second case is 57 / 112, about
// 0.509. The first gives 9, so results are not limited to 1.
TEST(FrequencyText, NormalisedFrequencyIsTheNoteAboveMiddleCLessBaseOverRange) {
  EXPECT_NEAR(StringToNormalisedFrequency(L"440", 0.0f, 1.0f), 9.0f, 1e-4f);
  EXPECT_NEAR(StringToNormalisedFrequency(L"880 Hz", -36.0f, 112.0f), (21.0f + 36.0f) / 112.0f, 1e-5f);
}

}  // namespace
}  // namespace Plexa::Engine

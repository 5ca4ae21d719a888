/*
 * Checks the texts that parameters show and read back. The conversions run over tables of cases,
 * and the last two tests build whole parameter descriptions and ask them for range, flags and
 * labels. Volumes are positions from 0 to 1, not amplitudes: 0.75 is 0 dB and 1.0 is 6 dB, with
 * AmplitudeToNormal leading from one scale to the other. The volume, time and frequency readers
 * take a text that holds only a unit as the number zero, not as a failure.
 */
#include "instrument/engine/ParamFactories.h"

#include "instrument/engine/FrequencyText.h"

#include "audio/network/tests/DocumentTesting.h"

#include <cmath>
#include <string>

namespace Plexa::Engine {
namespace {

using Nodal::Testing::Text;

// Takes a position on the volume scale and copies the text out as a std::wstring, which the test
// macros can compare and print.
std::wstring Volume(float value) {
  Vantor::WString text;
  VolumeToString(DSP::Integral32(value), text);
  return Text(text.GetView());
}

TEST(ParamFactories, VolumesShowTheirLevelInDecibelsAndSilenceAsMinusInfinity) {
  struct Case {
    float value;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0.0f, L"-inf dB"}, {0.5f, L"-6.80 dB"}, {0.75f, L"0.00 dB"}, {1.0f, L"6.00 dB"}, {1e-6f, L"-inf dB"},  // about -126 dB
  };
  for (const Case& test : cases) EXPECT_EQ(Volume(test.value), test.text) << test.value;
  // -6 dB is an amplitude of 10^(-6/20), about 0.501; reading the text must land on the position
  // that amplitude maps to.
  EXPECT_NEAR(StringToVolume(L"-6 dB").GetFloat(), AmplitudeToNormal(std::pow(10.0f, -6.0f / 20.0f)), 1e-5f);
  EXPECT_NEAR(AmplitudeToNormal(1.0f), 0.75f, 0.001f);
  // With no digits the number is 0, so a bare unit means 0 dB (position 0.75) and not silence.
  EXPECT_EQ(StringToVolume(L"dB").GetFloat(), StringToVolume(L"0 dB").GetFloat());
}

TEST(ParamFactories, MillisecondsTakeASecondSuffixOfAnyCaseOnTextOfFourOrMore) {
  struct Case {
    const wchar_t* text;
    float milliseconds;
  };
  // "2sec" is just long enough for the suffix to count. "sec" and "2 s" have three characters, so
  // only their leading number is read, as milliseconds: 0 and 2.
  const Case cases[] = {{L"2 sec", 2000.0f}, {L"2sec", 2000.0f}, {L"1.5 SEC", 1500.0f},
                        {L"sec", 0.0f},      {L"2 s", 2.0f},     {L"250 ms", 250.0f}};
  for (const Case& test : cases) EXPECT_EQ(StringToMilliseconds(test.text), test.milliseconds) << Text(test.text);
}

TEST(ParamFactories, MinusInfinityReadsBackAsSilence) {
  // "-inf dB" used to read as 0 dB: silence typed back came out at full level.
  EXPECT_EQ(StringToVolume(L"-inf dB").GetFloat(), 0.0f);
  EXPECT_EQ(StringToVolume(Volume(0.0f).c_str()).GetFloat(), 0.0f);
  EXPECT_EQ(StringToVolume(L"-INF").GetFloat(), 0.0f);
  EXPECT_NEAR(StringToVolume(L"-6.80 dB").GetFloat(), 0.5f, 1e-3f) << "the text rounds to 0.01 dB";
}

TEST(ParamFactories, MillisecondsShowAsSecondsOnlyAboveOneSecond) {
  struct Case {
    float milliseconds;
    const wchar_t* text;
  };
  // Exactly 1000 still shows in milliseconds. 1000.5 is above it and becomes 1.0005, cut to two
  // decimals in the text.
  const Case cases[] = {{1000.0f, L"1000.0 ms"}, {1000.5f, L"1.00 sec"}, {1500.0f, L"1.50 sec"},
                        {12.34f, L"12.3 ms"},    {0.0f, L"0.0 ms"}};
  for (const Case& test : cases)
    EXPECT_EQ(Text(MillisecondsToString(test.milliseconds).GetView()), test.text) << test.milliseconds;
}

TEST(FrequencyText, ShortAndUnitFormsRoundAfterChoosingTheirRange) {
  struct Case {
    float hz;
    const wchar_t* brief;
    const wchar_t* units;
  };
  // The brief form has no decimals below 1000 and one above, the unit form one and two: 12345.6
  // becomes 12.3k and 12.35 kHz.
  const Case cases[] = {
      {440.0f, L"440", L"440.0 Hz"},
      {1500.0f, L"1.5k", L"1.50 kHz"},
      {999.96f, L"1000", L"1000.0 Hz"},  // below 1000 when the form is chosen
      {1000.0f, L"1.0k", L"1.00 kHz"},
      {20.04f, L"20", L"20.0 Hz"},
      {12345.6f, L"12.3k", L"12.35 kHz"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Text(FrequencyToString(test.hz, false).GetView()), test.brief) << test.hz;
    EXPECT_EQ(Text(FrequencyToString(test.hz, true).GetView()), test.units) << test.hz;
  }
}

TEST(FrequencyText, AKiloSuffixOfAnyCaseNeedsANumberBeforeIt) {
  struct Case {
    const wchar_t* text;
    float hz;
  };
  const Case cases[] = {{L"1.5k", 1500.0f}, {L"1.5 KHZ", 1500.0f}, {L"2kHz", 2000.0f}, {L"k", 0.0f},
                        {L"440", 440.0f},   {L"440 Hz", 440.0f},   {L"kHz", 0.0f}};
  for (const Case& test : cases) EXPECT_EQ(StringToFrequency(test.text), test.hz) << Text(test.text);
}

TEST(FrequencyText, ANoteScaleCountsSemitonesAboveMiddleC) {
  // 440 Hz lies nine semitones above middle C. The result is (semitones - first argument) / second
  // argument, so 880 Hz gives (21 - 9) / 12 = 1 and 220 Hz gives (-3 + 3) / 24 = 0.
  EXPECT_NEAR(StringToNormalisedFrequency(L"440", 0.0f, 1.0f), 9.0f, 1e-4f);
  EXPECT_NEAR(StringToNormalisedFrequency(L"880 Hz", 9.0f, 12.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(StringToNormalisedFrequency(L"0.22k", -3.0f, 24.0f), 0.0f, 1e-5f);
}

// A suite name of its own, since GoogleTest does not let TEST and TEST_F share one.
class Factories : public Nodal::Testing::DocumentTest {};

TEST_F(Factories, SpeedShowsItsRateAndIgnoresWhatIsTyped) {
  const Vantor::Reference<Nodal::Param::Properties> speed(&CreateSpeedParam());
  EXPECT_EQ(Text(speed->GetName().GetView()), L"Speed");
  EXPECT_EQ(speed->GetMin().GetFloat(), 0.0f);
  EXPECT_EQ(speed->GetMax().GetFloat(), 1.0f);
  EXPECT_EQ(speed->GetDefault().GetFloat(), 0.5f);
  EXPECT_EQ(speed->GetFlags(), 3u);
  // The scale mirrors around 0.5, which is 100 %: a quarter of the way up or down doubles or
  // halves the speed, while the full way multiplies or divides it by 16.
  struct Case {
    float value;
    const wchar_t* text;
  };
  // 6.25 % shows as 6.2: 6.25 / 0.1 falls just below 62.5 in double precision.
  const Case cases[] = {{0.0f, L"6.2%"}, {0.5f, L"100.0%"}, {0.75f, L"200.0%"}, {1.0f, L"1600.0%"}, {0.25f, L"50.0%"}};
  for (const Case& test : cases)
    EXPECT_EQ(Text(speed->GetValueLabel(DSP::Integral32(test.value)).GetView()), test.text) << test.value;
  // A text that names another speed and an empty one both give 0.5, the default.
  EXPECT_EQ(speed->FromValueLabel(L"400%").GetFloat(), 0.5f);
  EXPECT_EQ(speed->FromValueLabel(L"").GetFloat(), 0.5f);
}

TEST_F(Factories, PitchAndGainDescriptionsCarryTheirRangesFlagsAndTexts) {
  const Vantor::Reference<Nodal::Param::Properties> pitch(&CreatePitchParam(36.0f));
  EXPECT_EQ(Text(pitch->GetName().GetView()), L"Pitch");
  EXPECT_EQ(pitch->GetMin().GetFloat(), -36.0f);
  EXPECT_EQ(pitch->GetMax().GetFloat(), 36.0f);
  EXPECT_EQ(pitch->GetStep().GetFloat(), 1.0f);
  EXPECT_EQ(pitch->GetFlags(), 3u);
  // The label keeps the fraction although the step is 1; it does not snap the value.
  EXPECT_EQ(Text(pitch->GetValueLabel(DSP::Integral32(-12.5f)).GetView()), L"-12.50");
  EXPECT_EQ(pitch->FromValueLabel(L"7 st").GetFloat(), 7.0f);

  // The default is passed as a position, so unity amplitude has to go through AmplitudeToNormal
  // first to show as 0.00 dB.
  const Vantor::Reference<Nodal::Param::Properties> gain(&CreateGainParam2(L"Gain", AmplitudeToNormal(1.0f)));
  EXPECT_EQ(Text(gain->GetName().GetView()), L"Gain");
  EXPECT_EQ(gain->GetMax().GetFloat(), 1.0f);
  EXPECT_EQ(gain->GetStep().GetFloat(), Nodal::Param::Properties::kMinimumStep);
  EXPECT_EQ(gain->GetDefault().GetFloat(), AmplitudeToNormal(1.0f));
  EXPECT_EQ(Text(gain->GetValueLabel(gain->GetDefault()).GetView()), L"0.00 dB");
}

}  // namespace
}  // namespace Plexa::Engine

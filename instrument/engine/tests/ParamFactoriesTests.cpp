#include "instrument/engine/ParamFactories.h"

#include "audio/network/tests/DocumentTesting.h"

#include <cmath>
#include <string>

namespace Plexa::Engine {
namespace {

using Nodal::Testing::Text;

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
  EXPECT_NEAR(StringToVolume(L"-6 dB").GetFloat(), AmplitudeToNormal(std::pow(10.0f, -6.0f / 20.0f)), 1e-5f);
  EXPECT_NEAR(AmplitudeToNormal(1.0f), 0.75f, 0.001f);
  EXPECT_EQ(StringToVolume(L"dB").GetFloat(), StringToVolume(L"0 dB").GetFloat());
}

TEST(ParamFactories, MillisecondsTakeASecondSuffixOfAnyCaseOnTextOfFourOrMore) {
  struct Case {
    const wchar_t* text;
    float milliseconds;
  };
  const Case cases[] = {{L"2 sec", 2000.0f}, {L"2sec", 2000.0f}, {L"1.5 SEC", 1500.0f},
                        {L"sec", 0.0f},      {L"2 s", 2.0f},     {L"250 ms", 250.0f}};
  for (const Case& test : cases) EXPECT_EQ(StringToMilliseconds(test.text), test.milliseconds) << Text(test.text);
}

class Factories : public Nodal::Testing::DocumentTest {};

TEST_F(Factories, PitchAndGainDescriptionsCarryTheirRangesFlagsAndTexts) {
  const Vantor::Reference<Nodal::Param::Properties> pitch(&CreatePitchParam(36.0f));
  EXPECT_EQ(Text(pitch->GetName().GetView()), L"Pitch");
  EXPECT_EQ(pitch->GetMin().GetFloat(), -36.0f);
  EXPECT_EQ(pitch->GetMax().GetFloat(), 36.0f);
  EXPECT_EQ(pitch->GetStep().GetFloat(), 1.0f);
  EXPECT_EQ(pitch->GetFlags(), 3u);
  EXPECT_EQ(Text(pitch->GetValueLabel(DSP::Integral32(-12.5f)).GetView()), L"-12.50");
  EXPECT_EQ(pitch->FromValueLabel(L"7 st").GetFloat(), 7.0f);

  const Vantor::Reference<Nodal::Param::Properties> gain(&CreateGainParam2(L"Gain", AmplitudeToNormal(1.0f)));
  EXPECT_EQ(Text(gain->GetName().GetView()), L"Gain");
  EXPECT_EQ(gain->GetMax().GetFloat(), 1.0f);
  EXPECT_EQ(gain->GetStep().GetFloat(), Nodal::Param::Properties::kMinimumStep);
  EXPECT_EQ(gain->GetDefault().GetFloat(), AmplitudeToNormal(1.0f));
  EXPECT_EQ(Text(gain->GetValueLabel(gain->GetDefault()).GetView()), L"0.00 dB");
}

}  // namespace
}  // namespace Plexa::Engine

/*
 * Checks that GetShortName abbreviates the parameter names it knows and returns others unchanged,
 * and that its table is keyed by a hash of the full name. The match is exact, so the lower-case
 * "attack" stays whole.
 */
#include "instrument/ui/ShortNames.h"

#include "audio/network/ParamProperties.h"
#include "instrument/ui/tests/ControlTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa {
namespace {

class ShortNamesTest : public Testing::ControlTest {};

TEST_F(ShortNamesTest, KnownNamesShortenAndOthersStayWhole) {
  const struct {
    const wchar_t* name;
    const wchar_t* label;
  } cases[] = {
      {L"Attack", L"A"},
      {L"Hold", L"H"},
      {L"Decay", L"D"},
      {L"Sustain", L"S"},
      {L"Release", L"R"},
      {L"Velocity", L"Vel"},
      {L"Cutoff", L"Cut"},
      {L"Resonance", L"Res"},
      {L"Frequency", L"Freq"},
      {L"Compress", L"Comp"},
      {L"attack", L"attack"},
      {L"Gain", L"Gain"},
      {L"", L""},
  };
  for (const auto& test : cases) {
    // Only the name matters to the result; the range and the other values are the same for every
    // case.
    const Vantor::Reference<Nodal::Param::Properties> description(
        new (Vantor::Heap{}) Nodal::Param::Properties(test.name, 0.0f, 1.0f, 0.0f, 0.0f, *Nodal::kAsReal, 1));
    const Vantor::WString label = GetShortName(*description);
    EXPECT_EQ(std::wstring(label.GetData(), label.GetSize()), test.label) << test.name;
  }
}

TEST_F(ShortNamesTest, TheTableIsKeyedByTheHashOfThirtyTwoBitCharacters) {
  // The hash starts at 5381 and takes 33 times itself plus each character, wrapping at 32 bits:
  // after 'C', 67, it is 5381 * 33 + 67 = 177640. Entry 9 must stay Compress for this check.
  unsigned int hash = 5381;
  for (const wchar_t c : std::wstring(L"Compress")) hash = hash * 33u + static_cast<unsigned int>(c);
  EXPECT_EQ(kShortNames[9].name.GetValue(), hash);
}

}  // namespace
}  // namespace Plexa

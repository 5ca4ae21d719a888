/*
 * Pins down how a parameter description turns cells into text, text back into cells, and
 * constructor arguments into type, range, step, default, flags and formatter. The first test
 * drives two tables through GetValueLabel and FromValueLabel, so a new conversion case is one more
 * row. The second builds descriptions on the stack and reads their getters back. Bounds and values
 * travel as Integral32, which can be read as an integer or a float, so a check must use the
 * reading that fits the type.
 */
#include "audio/network/ParamProperties.h"

#include "audio/network/Library.h"
#include "audio/network/tests/ParamTesting.h"

#include <cmath>
#include <limits>
#include <string>

namespace Nodal::Testing {
namespace {

using DSP::Integral32;
using Param::Properties;
using Vantor::Reference;

using ParamPropertiesTest = DocumentTest;

TEST_F(ParamPropertiesTest, TextFormsOfTheStandardPairsBothWays) {
  const Reference<Properties> real(new (Vantor::Heap{}) Properties(L"Real", -1.0f, 1.0f, 0.0f, 0.0f, *kAsReal, 0));
  const Reference<Properties> percent(new (Vantor::Heap{}) Properties(L"Mix", 0.0f, 1.0f, 0.0f, 0.0f, *kAsPercent, 0));
  const Reference<Properties> integer(new (Vantor::Heap{}) Properties(L"Count", -10, 10, 0, 0));
  const Reference<Properties> toggle(new (Vantor::Heap{}) Properties(L"Loop", false, 0));
  const Reference<Properties> choice(new (Vantor::Heap{})
                                         Properties(L"Mode", Labels({L"Slice", L"Phrase", L"Gate"}), 0u, 0));

  // The description is held by reference, so the objects owned by the References above must
  // outlive the table.
  struct Shown {
    const Properties& description;
    Integral32 value;
    std::wstring text;
  };
  // Reals show three decimals; percentages are scaled by 100 and show one, so 0.25 reads 25.0%.
  // The choice has three labels, so 5 wraps to 5 % 3 = 2, the index of Gate.
  const Shown shown[] = {
      {*real, Integral32(0.5f), L"0.500"},
      {*real, Integral32(-1.25f), L"-1.250"},
      {*real, Integral32(-0.0004f), L"0.000"},  // rounds to zero: no minus sign
      {*percent, Integral32(0.25f), L"25.0%"},
      {*percent, Integral32(1.0f), L"100.0%"},
      {*integer, Integral32(-7), L"-7"},
      {*toggle, Integral32(1), L"On"},
      {*toggle, Integral32(0x100), L"Off"},     // only the low byte counts
      {*choice, Integral32(1), L"Phrase"},
      {*choice, Integral32(5), L"Gate"},        // modulo the label count
  };

  for (const Shown& test : shown) EXPECT_EQ(Text(test.description.GetValueLabel(test.value)), test.text) << test.text;

  struct Parsed {
    const Properties& description;
    const wchar_t* text;
    Integral32 value;
  };
  // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. A toggle accepts "on" in
  // mixed case but not with a trailing space. Phrase has index 1, yet its text parses to 0.
  const Parsed parsed[] = {
      {*real, L"0.25", Integral32(0.25f)},
      {*percent, L"100.0%", Integral32(1.0f)},
      {*percent, L"25.0%", Integral32(0.25f)},
      {*integer, L"2.5", Integral32(2)},        // halves to even
      {*integer, L"3.5", Integral32(4)},
      {*integer, L"-2.5", Integral32(-2)},
      {*integer, L"7.5", Integral32(8)},
      {*integer, L"99999999999", Integral32(2147483647)},  // held at the 32-bit limit
      {*toggle, L"ON", Integral32(1)},
      {*toggle, L"oN", Integral32(1)},
      {*toggle, L"On ", Integral32(0)},
      {*toggle, L"1", Integral32(0)},
      {*toggle, L"true", Integral32(0)},
      {*choice, L"Phrase", Integral32(0)},      // only a number parses
      {*choice, L"2", Integral32(2)},
  };

  // Comparing bits also catches the right number in the wrong reading: Integral32(1) and
  // Integral32(1.0f) are different cells.
  for (const Parsed& test : parsed)
    EXPECT_EQ(test.description.FromValueLabel(test.text).GetBits(), test.value.GetBits()) << Text(test.text);
}

TEST_F(ParamPropertiesTest, ConstructorsSetTypeRangeStepAndFormatter) {
  const Properties plain;
  EXPECT_EQ(plain.GetType(), Properties::kReal);
  EXPECT_EQ(plain.GetMax().GetFloat(), 1.0f);
  EXPECT_EQ(plain.GetStep().GetFloat(), Properties::kMinimumStep);
  EXPECT_EQ(&plain.GetFormatter(), kAsReal);

  // NaN compares false with every number, so a lone test for a step below the minimum would let it
  // through.
  for (float step : {0.0f, -1.0f, 1e-7f, std::numeric_limits<float>::quiet_NaN()}) {
    const Properties real(L"Real", 0.0f, 1.0f, step, 0.0f, *kAsReal, 0);
    EXPECT_EQ(real.GetStep().GetFloat(), Properties::kMinimumStep) << step;
  }
  EXPECT_EQ(Properties(L"Real", 0.0f, 1.0f, 0.5f, 0.0f, *kAsReal, 0).GetStep().GetFloat(), 0.5f);

  // The arguments are minimum, maximum, default and flags; no step is passed, and it comes out as
  // 1.
  const Properties integer(L"Count", -3, 9, 2, 7);
  EXPECT_EQ(integer.GetType(), Properties::kInteger);
  EXPECT_EQ(integer.GetMin().GetInt(), -3);
  EXPECT_EQ(integer.GetStep().GetInt(), 1);
  EXPECT_EQ(integer.GetDefault().GetInt(), 2);
  EXPECT_EQ(integer.GetFlags(), 7u);

  const Properties empty(L"Mode", Vantor::Array<Vantor::WString>(), 0u, 0);
  EXPECT_EQ(empty.GetType(), Properties::kEnumeration);
  // The maximum is the label count minus one, so no labels give -1. With nothing to index, the
  // value is shown as a plain integer instead.
  EXPECT_EQ(empty.GetMax().GetInt(), -1);
  EXPECT_EQ(&empty.GetFormatter(), Detail::kAsInteger);
  EXPECT_EQ(Text(empty.GetValueLabel(Integral32(4))), L"4");

  // The labels used to be moved into the formatter before their count was
  // read, which left every enumeration with the maximum -1.
  Vantor::Array<Vantor::WString> labels;
  for (const wchar_t* label : {L"A", L"B", L"C"}) labels.Append(Vantor::WString(label));
  const Properties three(L"Mode", std::move(labels), 1u, 0);
  EXPECT_EQ(three.GetMax().GetInt(), 2);
  EXPECT_EQ(Text(three.GetValueLabel(Integral32(2))), L"C");

  const Properties toggle(L"Loop", true, 0);
  EXPECT_EQ(toggle.GetType(), Properties::kBool);
  EXPECT_EQ(toggle.GetDefault().GetInt(), 1);

  // Name and flags come from the arguments, so 3 replaces 7, while the range stays that of the
  // source.
  const Properties copy(integer, Vantor::WString(L"Renamed"), 3);
  EXPECT_EQ(Text(copy.GetName()), L"Renamed");
  EXPECT_EQ(copy.GetFlags(), 3u);
  EXPECT_EQ(copy.GetMax().GetInt(), 9);
  EXPECT_EQ(&copy.GetFormatter(), &integer.GetFormatter()) << "the pair is shared";
}

}  // namespace
}  // namespace Nodal::Testing

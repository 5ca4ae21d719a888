/*
 * Checks how a packed version number turns into text, first through GetVersionString itself and
 * then through the views that the application registers. The second test changes the registered
 * views for the whole process and puts the earlier ones back at its end.
 */
#include "instrument/ui/VersionString.h"

#include "instrument/app/Views.h"
#include "instrument/ui/ApplicationViews.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

std::string Text(unsigned int version) {
  const Vantor::CString text = GetVersionString(version);
  return std::string(text.GetData(), text.GetSize());
}

// Build takes the low 14 bits, minor the next 10 and major the top 8, so Pack(1, 3, 7) is 16777216
// + 49152 + 7. Nothing is masked: a minor above 1023 would spill into major.
constexpr unsigned int Pack(unsigned int major, unsigned int minor, unsigned int build) {
  return major << 24 | minor << 14 | build;
}

// The build is padded with zeros to three digits but never cut: 7 gives "007" and 1234 stays
// whole. The largest value of each field is covered too.
TEST(VersionStringTest, MajorMinorAndABuildOfAtLeastThreeDigits) {
  const struct {
    unsigned int version;
    const char* text;
  } cases[] = {
      {Pack(2, 0, 51), "2.0.051"},   {Pack(1, 3, 7), "1.3.007"},         {Pack(10, 20, 1234), "10.20.1234"},
      {0, "0.0.000"},                {Pack(255, 1023, 16383), "255.1023.16383"}, {Pack(0, 1, 0), "0.1.000"},
      {Pack(1, 0, 100), "1.0.100"},
  };
  for (const auto& test : cases) EXPECT_EQ(Text(test.version), test.text) << std::hex << test.version;
}

TEST(VersionStringTest, TheRegisteredViewsAnswerTheInstanceWithIt) {
  const Plexa::Views& before = Plexa::GetViews();
  EXPECT_EQ(before.GetVersionString(Pack(2, 0, 51)).GetSize(), 0u) << "the null views until registered";
  Plexa::ApplicationViews::Register();
  const Vantor::CString text = Plexa::GetViews().GetVersionString(Pack(2, 0, 51));
  EXPECT_EQ(std::string(text.GetData(), text.GetSize()), "2.0.051");
  // The checks above are EXPECTs, so a failed one still reaches this line and later tests find the
  // earlier views again.
  Plexa::RegisterViews(before);
}

}  // namespace
}  // namespace ORV

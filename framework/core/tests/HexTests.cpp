#include "framework/core/Hex.h"

#include <gtest/gtest.h>

namespace Vantor::Data {
namespace {

using Bytes = Array<unsigned char>;

TEST(Hex, BytesBecomeTwoDigitsHighNibbleFirst) {
  const Bytes bytes = {0x00, 0xAB, 0x5F, 0xF0};
  EXPECT_EQ(BytesToHex(bytes, false), CString("00ab5ff0"));
  EXPECT_EQ(BytesToHex(bytes, true), CString("00AB5FF0"));
  EXPECT_TRUE(BytesToHex({}, false).Empty());
}

TEST(Hex, EveryByteSurvivesARoundTripInEitherCase) {
  Bytes all(256);
  for (unsigned int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  for (bool upperCase : {false, true}) {
    CString text = BytesToHex(all, upperCase);
    EXPECT_EQ(text.GetSize(), 512u);
    EXPECT_EQ(HexToBytes(text), all);
  }
}

TEST(Hex, MixedCaseAndALastOddDigitAreAccepted) {
  EXPECT_EQ(HexToBytes("00aB1"), Bytes({0x00, 0xAB}));
  EXPECT_EQ(HexToBytes("Ff"), Bytes({0xFF}));
  EXPECT_TRUE(HexToBytes("").Empty());
  EXPECT_TRUE(HexToBytes("a").Empty());
}

// A non-digit has no value; decoding it from its distance to '0' or 'a', as a
// bare lookup would, turns bad text into plausible bytes.
TEST(Hex, TextWithANonDigitGivesNothing) {
  const char* texts[] = {"0g", "zz", "12 4", "-1", "0x12", "\xC1\xC1", "ab:cd"};
  for (const char* text : texts) EXPECT_TRUE(HexToBytes(text).Empty()) << text;
}

}  // namespace
}  // namespace Vantor::Data

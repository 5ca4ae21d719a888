/*
 * Stores raw bytes under kFeaturesKey in the global settings and checks what CheckFeature answers
 * for them. Words builds such a set: a 32-bit count, then that many 32-bit keys. Without a whole
 * stored set the defaults given to SetDefaultFeatures decide. SetFeature writes a new set, which
 * Stored reads back.
 */
#include "instrument/app/CheckFeature.h"

#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The process's optional features, as the global settings hold them.

namespace Plexa {
namespace {

constexpr Vantor::Key32 kPlayer{"Player"};
constexpr Vantor::Key32 kScreenCapture{"ScreenCapture"};
static_assert(kPlayer == kPlayerFeature && kScreenCapture == kScreenCaptureFeature);

/// Little-endian words as bytes.
std::vector<unsigned char> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<unsigned char> bytes;
  // Lowest byte first: the word 0x04BD82B1 becomes B1 82 BD 04.
  for (std::uint32_t word : words)
    for (unsigned int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
  return bytes;
}

/// A stored set and what CheckFeature says of both features with it.
struct Case {
  const char* what;
  std::vector<unsigned char> stored;
  bool player;
  bool screenCapture;
};

class CheckFeatureTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
  }
  void TearDown() override {
    // Defaults left in place could still be in force in the next test, and the first test expects
    // none.
    SetDefaultFeatures({});
    ShellTest::TearDown();
  }
  static void Store(const std::vector<unsigned char>& bytes) {
    ORV::StoreSetting(ORV::global->GetSettings(), kFeaturesKey,
                      Vantor::Array<unsigned char>({bytes.data(), static_cast<unsigned int>(bytes.size())}));
  }
  static std::vector<unsigned char> Stored() {
    const ORV::Bytes* stored = ORV::FindSetting(ORV::global->GetSettings(), kFeaturesKey);
    // A missing setting and one stored with no bytes both come back empty.
    if (!stored) return {};
    return {stored->GetValue().begin(), stored->GetValue().end()};
  }
  static void ExpectFeatures(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      // Each case replaces the set before it, while the defaults stay as the test left them.
      Store(c.stored);
      EXPECT_EQ(CheckFeature(kPlayer), c.player) << c.what;
      EXPECT_EQ(CheckFeature(kScreenCapture), c.screenCapture) << c.what;
    }
  }
  static void DefaultToBoth() {
    const Vantor::Key32 both[] = {kPlayer, kScreenCapture};
    SetDefaultFeatures({both, 2});
  }
};

TEST_F(CheckFeatureTest, WithoutDefaultsOrAStoredSetEveryFeatureIsOff) {
  EXPECT_FALSE(CheckFeature(kPlayer));
  EXPECT_FALSE(CheckFeature(kScreenCapture));
  CloseAll();
  EXPECT_FALSE(CheckFeature(kPlayer)) << "without a shell library";
}

TEST_F(CheckFeatureTest, AFeatureIsOnOnlyWhenItsKeyIsInAWholeSet) {
  // The count must match the keys exactly. 0x3FFFFFFF keys would take 4 + 4 * 0x3FFFFFFF bytes,
  // which is 0 in 32 bits, so a wrapped size must not pass for one that fits. The torn key has 6
  // bytes where one key needs 8.
  ExpectFeatures({
      {"the empty set", Words({0}), false, false},
      {"no bytes", {}, false, false},
      {"Player alone", Words({1, kPlayer.GetValue()}), true, false},
      {"both", Words({2, kPlayer.GetValue(), kScreenCapture.GetValue()}), true, true},
      {"another feature", Words({1, 0x04BD82B1u}), false, false},
      {"a count past the keys", Words({2, kPlayer.GetValue()}), false, false},
      {"a count short of the keys", Words({1, kScreenCapture.GetValue(), kPlayer.GetValue()}), false, false},
      {"a count that wraps", Words({0x3FFFFFFFu, kPlayer.GetValue()}), false, false},
      {"a torn key", {1, 0, 0, 0, 0x72, 0x4E}, false, false},
  });
}

TEST_F(CheckFeatureTest, WithoutAWholeStoredSetTheDefaultsAreOn) {
  DefaultToBoth();
  EXPECT_TRUE(CheckFeature(kPlayer)) << "nothing stored";
  EXPECT_TRUE(CheckFeature(kScreenCapture)) << "nothing stored";
  // A whole set wins even when it is empty, so both features go off despite the defaults; only the
  // torn set falls back to them.
  ExpectFeatures({
      {"a torn set", {1, 0, 0, 0, 0x72, 0x4E}, true, true},
      {"the empty set", Words({0}), false, false},
      {"Player alone", Words({1, kPlayer.GetValue()}), true, false},
  });
}

TEST_F(CheckFeatureTest, SwitchingAFeatureStoresTheSetInForceWithItAddedOrTakenOut) {
  DefaultToBoth();
  SetFeature(kScreenCapture, false);
  EXPECT_EQ(Stored(), Words({1, kPlayer.GetValue()})) << "from the defaults";
  SetFeature(kScreenCapture, false);
  EXPECT_EQ(Stored(), Words({1, kPlayer.GetValue()})) << "off stays off";
  SetFeature(kScreenCapture, true);
  EXPECT_EQ(Stored(), Words({2, kPlayer.GetValue(), kScreenCapture.GetValue()}));
  // Player is first in the stored set and ends up last: switching on takes the key out and appends
  // it, so the count stays 2.
  SetFeature(kPlayer, true);
  EXPECT_EQ(Stored(), Words({2, kScreenCapture.GetValue(), kPlayer.GetValue()})) << "listed once";
  SetDefaultFeatures({});
  EXPECT_TRUE(CheckFeature(kPlayer)) << "a stored set outlives the defaults";
}

}  // namespace
}  // namespace Plexa

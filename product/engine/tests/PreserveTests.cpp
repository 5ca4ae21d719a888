#include "product/engine/tests/EngineTesting.h"

#include "audio/network/ParamTransaction.h"
#include "shell/GlobalSettings.h"
#include "product/engine/tests/ShellBeside.h"

#include <memory>

namespace Kerf::Testing {
namespace {

/// The slice engine beside a shell library of its own, whose global
/// settings hold the preserve switch, in a home inside the test's folder.
class Preserve : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    shell = std::make_unique<ShellBeside>(Native("home/"));
  }
  void TearDown() override {
    shell.reset();
    EngineTest::TearDown();
  }

  /// Four detected slices, the third with a gain of 0.25, then a split into
  /// eight: the gain of the new slice at 33075, whose next old slice is that third.
  float GainOfNewSlice() {
    engine.SetSample(*Bursts("bursts.wav"), false);
    engine.Detect(0.75f);
    Nodal::SetReal(engine.GetSlices().slices[2].value.group->GetParameters(), 2, 0.25f);
    engine.Split(5, true);
    return Nodal::GetReal(engine.GetSlices().slices[3].value.group->GetParameters(), 2);
  }

  std::unique_ptr<ShellBeside> shell;
};

TEST_F(Preserve, AnAbsentSwitchCountsAsOn) {
  ORV::RemoveSetting(shell->GetShell().GetSettings(), kPreserveSettings);
  EXPECT_EQ(GainOfNewSlice(), 0.25f);
}

TEST_F(Preserve, OffNewSlicesStartFromTheGroupDefaults) {
  ORV::StoreSetting(shell->GetShell().GetSettings(), kPreserveSettings, Vantor::Array<unsigned char>{0xFE});
  const float defaultGain = Nodal::GetReal(engine.GetComponent().GetGroups().GetFirstGroup()->GetParameters(), 2);
  EXPECT_EQ(GainOfNewSlice(), defaultGain);
  EXPECT_NE(defaultGain, 0.25f);
}

}  // namespace
}  // namespace Kerf::Testing

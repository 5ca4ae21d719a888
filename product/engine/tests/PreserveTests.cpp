#include "product/engine/tests/EngineTesting.h"

#include "audio/network/ParamTransaction.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <stdlib.h>

namespace Kerf::Testing {
namespace {

/// The slice engine beside a shell library of its own, whose global
/// settings hold the preserve switch, in a home inside the test's folder.
class Preserve : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_DESKTOP", "KERF_FOLDER_CACHES"})
      setenv(name, Native(std::string("home/") + name).c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    mApp = &Vantor::System::Linux::App::Aquire();
    mApp->Retain();
    mShell = &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"));
  }
  void TearDown() override {
    mShell = nullptr;
    mApp->Release();
    for (const char* name : {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_DESKTOP", "KERF_FOLDER_CACHES"}) unsetenv(name);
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

  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::System::Linux::App* mApp = nullptr;
  Vantor::Reference<ORV::Library, false> mShell;
};

TEST_F(Preserve, AnAbsentSwitchCountsAsOn) {
  ORV::RemoveSetting(mShell->GetSettings(), kPreserveSettings);
  EXPECT_EQ(GainOfNewSlice(), 0.25f);
}

TEST_F(Preserve, OffNewSlicesStartFromTheGroupDefaults) {
  ORV::StoreSetting(mShell->GetSettings(), kPreserveSettings, Vantor::Array<unsigned char>{0xFE});
  const float defaultGain = Nodal::GetReal(engine.GetComponent().GetGroups().GetLast()->GetParameters(), 2);
  EXPECT_EQ(GainOfNewSlice(), defaultGain);
  EXPECT_NE(defaultGain, 0.25f);
}

}  // namespace
}  // namespace Kerf::Testing

#include "audio/dsp/Sample.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "product/engine/Engine.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace Kerf {
namespace {

/// A framework instance of the product itself: its construction asks the
/// product's callback for its engine (key 7).
class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

class ProductInstance : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
  }
  void TearDown() override {
    mHosts.clear();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    ShellTest::TearDown();
  }
  KerfInstance& OpenKerf() {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& instance = *new (Vantor::Heap{}) KerfInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }

  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

/// How often the sample formats list extension, in any case.
unsigned int CountFormat(const std::wstring& extension) {
  unsigned int count = 0;
  for (const Vantor::WString& format : DSP::Sample::GetFormats()) {
    std::wstring lower(format.GetData(), format.GetSize());
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    count += lower == extension;
  }
  return count;
}

TEST_F(ProductInstance, TwoInstancesGetAnEngineEachAndTheLoadersAreRegisteredOnce) {
  KerfInstance& first = OpenKerf();
  KerfInstance& second = OpenKerf();
  ASSERT_TRUE(first.GetEngine().IsA<Engine>());
  ASSERT_TRUE(second.GetEngine().IsA<Engine>());
  EXPECT_NE(&first.GetEngine(), &second.GetEngine());
  EXPECT_EQ(&first.GetEngine().GetNetwork(), &first.GetNetwork()) << "each engine lives in its own instance's network";
  EXPECT_EQ(&second.GetEngine().GetNetwork(), &second.GetNetwork());
  for (const std::wstring extension : {L"mp3", L"rex", L"rx2"})
    EXPECT_EQ(CountFormat(extension), 1u) << std::string(extension.begin(), extension.end());
}

}  // namespace
}  // namespace Kerf

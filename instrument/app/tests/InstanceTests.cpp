#include "instrument/app/Instance.h"

#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/Module.h"
#include "services/quarry/MetaData.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa {
namespace {

using InstanceTest = Testing::AppTest;

TEST_F(InstanceTest, AnInstanceAnswersItsNetworkAndItsModulesSaveTheirMetadata) {
  Testing::TestInstance& instance = OpenInstance();
  Nodal::Network* network = nullptr;
  instance.OnGetProperty2(Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty), &network);
  EXPECT_EQ(network, &instance.GetNetwork());

  Engine::Module& module = *new (Vantor::Heap{}) Engine::Module(instance.GetNetwork(), Testing::kTestClass);
  const Vantor::Reference<Engine::Module> held(module);
  const std::string path = mHome + "/preset.kf";
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), wide);
  ASSERT_TRUE(module.Save(wide, false));
  EXPECT_NE(Vantor::Data::Detail::Setter<Quarry::Field>::Get(module.GetPropertySet(), Quarry::kMetaData), nullptr)
      << "the process-wide state registered the content client's metadata";
}

}  // namespace
}  // namespace Plexa

/*
 * Opens test instances and checks what they answer from outside: property queries yield the
 * addresses of the instance's own network and engine module, and a module made in that network can
 * save itself with the content client's metadata. The last test follows the state that instances
 * share, from no session, through two instances using one, to none after closing.
 */
#include "instrument/app/Instance.h"

#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/Module.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"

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
  // Holds the heap-made module through the save and the lookup in its property set below.
  const Vantor::Reference<Engine::Module> held(module);
  const std::string path = mHome + "/preset.kf";
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), wide);
  ASSERT_TRUE(module.Save(wide, false));
  EXPECT_NE(Vantor::Data::Detail::Setter<Quarry::Field>::Get(module.GetPropertySet(), Quarry::kMetaData), nullptr)
      << "the process-wide state registered the content client's metadata";
}

TEST_F(InstanceTest, AnInstanceAnswersItsEngineModule) {
  Testing::TestInstance& instance = OpenInstance();
  Nodal::Module* module = nullptr;
  instance.OnGetProperty2(Vantor::Address::Of<Nodal::Module>(kInstanceModuleProperty), &module);
  EXPECT_EQ(module, &instance.GetEngine());
}

TEST_F(InstanceTest, TheFirstInstanceStartsTheContentClientAndTheLastEndsItsSession) {
  ASSERT_FALSE(Quarry::Session::IsAwake());
  OpenInstance();
  ASSERT_TRUE(Quarry::Session::IsAwake());
  EXPECT_NE(Quarry::session->GetNamespaces().SearchValue(Vantor::Key32(Nimbus::kNamespace), nullptr), nullptr);
  // Kept for comparing addresses only. The session it points to has ended once CloseInstances
  // returns, so it must not be used after that.
  Quarry::Session* const first = Quarry::session;
  OpenInstance();
  EXPECT_EQ(Quarry::session, first) << "one session for the process";
  CloseInstances();
  EXPECT_FALSE(Quarry::Session::IsAwake()) << "the process-wide state held it";
}

}  // namespace
}  // namespace Plexa

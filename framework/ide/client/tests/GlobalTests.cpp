/*
 * Follows the Global from Enable to the release of its last client: when it exists, which
 * settings, pool and log file it keeps, and in what order it lists its clients. The clients are
 * locals of each test, so the Global is gone before TearDown releases the platform. The log tests
 * print through the debug library, flush, and then read the file back from disk.
 */
#include "framework/ide/client/Global.h"

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/tests/DiskTest.h"
#include "framework/ide/client/Client.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::IDE {
namespace {

// The 7 is the length of IDETest; the log puts the name in brackets before the message, which the
// tests search for.
Debug::Namespace gTestLog(CStringView("IDETest", 7), Debug::kAllOutputs);

/// The debug log belongs to the platform library, which the IDE binds it for.
class GlobalTest : public File::Testing::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    mApp.Retain();
  }
  void TearDown() override {
    mApp.Release();
    DiskTest::TearDown();
  }

  System::Linux::App& mApp = System::Linux::App::Aquire();
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Test", *File::FileSystem::Create(true))};
  Data::Dynamic mSettings;
  Data::Dynamic mOtherSettings;
};

TEST_F(GlobalTest, TheLastClientToGoSwitchesTheIDEOff) {
  EXPECT_FALSE(Global::IsEnabled());
  Global& global = Global::Enable(mSettings, *mPool, WStringView());
  EXPECT_TRUE(Global::IsEnabled());
  // Until here nothing retained the Global; this client brings its first reference.
  Reference<Client> first = Client::Create(global, WStringView());
  Reference<Client> second = Client::Create(global, WStringView(L"Scripts"));
  first = Reference<Client>();
  EXPECT_TRUE(Global::IsEnabled());
  second = Reference<Client>();
  EXPECT_FALSE(Global::IsEnabled());
}

TEST_F(GlobalTest, ASecondEnableKeepsTheFirstSettingsAndLogFile) {
  Global& global = Global::Enable(mSettings, *mPool, Path("first.txt"));
  Reference<Client> client = Client::Create(global, WStringView());
  // The second path is ignored along with the settings, so second.txt is not even created, as
  // checked below.
  EXPECT_EQ(&Global::Enable(mOtherSettings, *mPool, Path("second.txt")), &global);
  EXPECT_EQ(&global.GetSettings(), &mSettings);
  EXPECT_EQ(&global.GetResourcePool(), mPool.Get());

  Debug::Detail::Print(gTestLog, Debug::kLogTrace, "bound to the first file");
  // The text has to reach the disk before the file is read back.
  Debug::FlushFileOutput();
  EXPECT_NE(ReadNative(Native("first.txt")).find("[IDETest]bound to the first file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Native("second.txt")));
}

TEST_F(GlobalTest, ANewGlobalAfterTheLastClientBindsItsOwnLogFile) {
  Reference<Client> client = Client::Create(Global::Enable(mSettings, *mPool, Path("first.txt")), WStringView());
  // Needs its own statement: on the next line Enable runs before the assignment lets go of the old
  // client, and would return the old Global with first.txt still bound.
  client = Reference<Client>();
  client = Client::Create(Global::Enable(mOtherSettings, *mPool, Path("second.txt")), WStringView());
  Debug::Detail::Print(gTestLog, Debug::kLogTrace, "after the restart");
  Debug::FlushFileOutput();
  EXPECT_NE(ReadNative(Native("second.txt")).find("[IDETest]after the restart"), std::string::npos);
  EXPECT_EQ(ReadNative(Native("first.txt")).find("after the restart"), std::string::npos);
}

TEST_F(GlobalTest, ClientsAreVisitedInCreationOrder) {
  Global& global = Global::Enable(mSettings, *mPool, WStringView());
  Reference<Client> b = Client::Create(global, WStringView(L"b"));
  Reference<Client> a = Client::Create(global, WStringView(L"a"));
  Reference<Client> c = Client::Create(global, WStringView(L"c"));
  b = Reference<Client>();
  std::wstring order;
  global.EnumerateClients([&](Client& client) {
    const WStringView group = client.GetGroup();
    order.append(group.GetData(), group.GetSize());
  });
  // Created as b, a, c; with b released the other two keep their order.
  EXPECT_EQ(order, L"ac");
}

}  // namespace
}  // namespace Vantor::IDE

#include "framework/ide/Console.h"

#include "framework/core/ObjectOf.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/ide/client/Client.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::IDE {
namespace {

/// The IDE switched on, and the GUI library the console's windows need.
class ConsoleTest : public GLX::Testing::LibraryTest {
 protected:
  void SetUp() override { mApp.Retain(); }
  void TearDown() override {
    mClient = Reference<Client>();
    mGui = nullptr;
    mApp.Release();
  }

  static bool ConsoleExists() { return Vantor::Detail::The<Console>::IsAwake(); }

  System::Linux::App& mApp = System::Linux::App::Aquire();
  Reference<GLX::Library, false> mGui{&Aquire()};
  Data::Dynamic mSettings;
  Reference<Client> mClient{Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView())};
  Reference<Vantor::Object> mOwner{new (Heap{}) ObjectOf<int>(1)};
};

TEST_F(ConsoleTest, LaterCallsGetTheFirstConsoleAndTheirArgumentsAreNotUsed) {
  std::vector<std::string> closed;
  Data::Dynamic otherSettings;
  Reference<Vantor::Object> otherOwner(new (Heap{}) ObjectOf<int>(2));
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("first"); }));
  EXPECT_EQ(&AquireDebugConsole(otherSettings, *otherOwner, [&] { closed.push_back("second"); }), console.Get());
  EXPECT_EQ(&console->GetSettings(), &mSettings);
  EXPECT_EQ(&console->GetOwner(), mOwner.Get());
  console->OnClose();
  EXPECT_EQ(closed, (std::vector<std::string>{"first"}));
}

TEST_F(ConsoleTest, TheConsoleHoldsTheIDEAndItsOwnerUntilItsLastReferenceGoes) {
  const unsigned int owners = mOwner->GetRetainCount();
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [] {}));
  EXPECT_EQ(mOwner->GetRetainCount(), owners + 1);
  mClient = Reference<Client>();
  EXPECT_TRUE(Global::IsEnabled()) << "the console keeps the IDE on";
  console = nullptr;
  EXPECT_FALSE(ConsoleExists());
  EXPECT_FALSE(Global::IsEnabled());
  EXPECT_EQ(mOwner->GetRetainCount(), owners);
}

TEST_F(ConsoleTest, AConsoleAfterTheLastOneIsBuiltAnewWithItsOwnCallback) {
  std::vector<std::string> closed;
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("first"); }));
  console = nullptr;
  console = &AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("second"); });
  console->OnClose();
  EXPECT_EQ(closed, (std::vector<std::string>{"second"}));
}

TEST_F(ConsoleTest, TheConsoleIsBuiltInsideAGraphicsAccess) {
  renderer.events.clear();
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [] {}));
  EXPECT_EQ(renderer.events, (std::vector<std::string>{"BeginAccess", "EndAccess"}));
}

}  // namespace
}  // namespace Vantor::IDE

#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "audio/network/Pin.h"
#include "audio/network/tests/HostTesting.h"
#include "framework/system/Platform.h"
#include "instrument/engine/EmulatedClock.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/tests/EngineNetwork.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/Library.h"
#include "shell/tests/TestInstance.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <optional>

// What the tests of the engine's host-facing parts share: an engine module
// on a network with the host modules, inside the shell tests' temporary
// home, so that the shell library and the main timer are there.

namespace Plexa::Engine::Testing {

/// A test engine with one event input, which can enable an emulated clock.
class ClockedEngine final : public TestEngine {
  VANTOR_OBJECT_CLASS(ClockedEngine, TestEngine, "Plexa::Engine::Testing::ClockedEngine")
 public:

  explicit ClockedEngine(Nodal::Network& network) : TestEngine(network) {
    mInput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), true);
  }

  Nodal::Component& OnCreateComponent(Vantor::Key32 component, Vantor::Key32 instance) override {
    if (component == Vantor::Key32("EmulatedClock")) return Detail::CreateEmulatedClock(Edit());
    return TestEngine::OnCreateComponent(component, instance);
  }

  Nodal::PinOf<Nodal::EventStream>& GetInput() const noexcept { return *mInput; }

 private:
  Nodal::PinOf<Nodal::EventStream>* mInput;
};

/// The host input, an engine and the host output on one network; the
/// host input's first event pin feeds the engine.
struct HostedEngine {
  HostedEngine() {
    in.SetIO(root, 2);
    out.SetIO(root, 2);
    in.GetEventPin(0).AddDestination(root, engine.GetInput());
    engine.ForceActive(true);
    net.network->Refresh();
  }

  template <class T>
  T& Attach(T* module) {
    module->Attach(root);
    return *module;
  }

  EngineNetwork net;
  Nodal::Core::Access root{net.network->GetRoot()};
  Nodal::ExtIn& in = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtIn>(*net.network));
  ClockedEngine& engine = Attach(new (Vantor::Heap{}) ClockedEngine(*net.network));
  Nodal::ExtOut& out = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtOut>(*net.network));
};

/// The deliverable a test plays, for its lifetime.
class ApplicationType {
 public:
  explicit ApplicationType(unsigned char type) noexcept : mOld(Vantor::System::kApplicationType) {
    Vantor::System::kApplicationType = type;
  }
  ~ApplicationType() { Vantor::System::kApplicationType = mOld; }
  ApplicationType(const ApplicationType&) = delete;
  ApplicationType& operator=(const ApplicationType&) = delete;

 private:
  unsigned char mOld;
};

/// A test in a temporary home (the user's data folder, where the shell
/// keeps its settings, lies in a folder of its own) with a shell instance,
/// whose library holds the global settings, made at set-up and gone before
/// the main timer ends.
class EngineShellTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("KERF_FOLDER_USER_DATA", (mHome + "/data").c_str(), 1);
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    AppTest::SetUp();
    Open();
  }
  void TearDown() override {
    CloseAll();
    AppTest::TearDown();
    unsetenv("KERF_FOLDER_USER_DATA");
    unsetenv("KERF_FOLDER_DESKTOP");
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

  /// A shell instance on host; the first builds the shell library.
  ORV::Instance& Open(Vantor::System::Instance& host) {
    mInstance = &ORV::Testing::MakeInstance(host);
    return *mInstance;
  }
  ORV::Instance& Open() { return Open(mBareHost); }
  /// Drops the instance, and with it the shell library, which saves its settings.
  void CloseAll() { mInstance = Vantor::Reference<ORV::Instance, false>(); }
  /// Ticks the main timer count times.
  void Tick(unsigned int count = 1) {
    for (unsigned int i = 0; i < count; ++i) mApp->OnTimer();
  }

 private:
  std::string mHome;
  ORV::Testing::BareHost mBareHost;
  Vantor::Reference<ORV::Instance, false> mInstance;
};

/// The same with a hosted engine, made after the shell and gone before it.
class HostedEngineTest : public EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    rig.emplace();
  }
  void TearDown() override {
    rig.reset();
    EngineShellTest::TearDown();
  }

  std::optional<HostedEngine> rig;
};

}  // namespace Plexa::Engine::Testing

#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "framework/system/Platform.h"
#include "instrument/engine/EmulatedClock.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "shell/tests/ShellFixture.h"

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

/// The host modules and an engine on one network; the host input's first
/// event pin feeds the engine.
struct HostedEngine : HostedNetwork {
  HostedEngine() {
    in.GetEventPin(0).AddDestination(access, engine.GetInput());
    engine.ForceActive(true);
    network->Refresh();
  }

  ClockedEngine& engine = Attach(new (Vantor::Heap{}) ClockedEngine(*network));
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

/// A test in the shell tests' temporary home with a shell instance, whose
/// library holds the global settings, and what the test builds on top
/// (Rig), made after the shell and gone before it and the main timer.
template <class Rig>
class ShellRigTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    rig.emplace();
  }
  void TearDown() override {
    rig.reset();
    ShellTest::TearDown();
  }

  using ShellTest::Open;
  /// A shell instance on host (the bare host of Open is no plug-in host).
  ORV::Instance& Open(Vantor::System::Instance& host) {
    mInstances.emplace_back(&ORV::Testing::MakeInstance(host));
    return *mInstances.back();
  }

  std::optional<Rig> rig;
};

using HostedEngineTest = ShellRigTest<HostedEngine>;

}  // namespace Plexa::Engine::Testing

#pragma once

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Conversions.h"
#include "instrument/engine/AssignmentManagerImpl.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedEngine.h"
#include "instrument/engine/tests/RecordingHost.h"

#include <initializer_list>
#include <string>
#include <vector>

// What the tests and benchmarks of the assignment manager share: the
// recording host, parameter components made to order, and a hosted engine
// with its manager.

namespace Plexa::Engine::Testing {

/// The kind of a parameter a test makes.
enum class Kind { kReal, kInteger, kBool };

/// A parameter component of module under key: the parameters of kinds in
/// order, real ones -24 to 24 named "P<i>", integer ones 0 to 10, keys
/// Key32(i + 1).
inline Nodal::Param::Component& AddParameters(TestEngine& module, Vantor::Key32 key, const std::vector<Kind>& kinds) {
  auto& set = *new (Vantor::Heap{}) Nodal::Param::Component(module.Edit(), key);
  Vantor::Reference<Nodal::Param::Allocation> allocation(
      new (Vantor::Heap{}) Nodal::Param::Allocation(static_cast<unsigned int>(kinds.size())));
  for (unsigned int i = 0; i < kinds.size(); ++i) {
    Vantor::WString name(L"P");
    name.Append(Vantor::ToWString(i).GetView());
    Nodal::Param::Properties* properties = nullptr;
    switch (kinds[i]) {
      case Kind::kReal:
        properties = new (Vantor::Heap{}) Nodal::Param::Properties(std::move(name), -24.0f, 24.0f, 0.0f, 0.0f,
                                                                   *Nodal::kAsReal, 0);
        break;
      case Kind::kInteger:
        properties = new (Vantor::Heap{}) Nodal::Param::Properties(std::move(name), 0, 10, 0, 0);
        break;
      case Kind::kBool:
        properties = new (Vantor::Heap{}) Nodal::Param::Properties(std::move(name), false, 0);
        break;
    }
    allocation->AddParam(module.Edit(), 1, Vantor::Key32(i + 1), *properties);
  }
  set.Populate(module.Edit(), *allocation);
  return set;
}

inline std::vector<Kind> Reals(unsigned int count) { return std::vector<Kind>(count, Kind::kReal); }

/// A hosted engine and its manager for 128 slots, on a recording host's
/// shell instance; the engine's own parameters are those the test adds.
class AssignmentTest : public HostedEngineTest {
 protected:
  using Source = AssignmentManager::Source;
  using EventBuffer = AssignmentManager::EventBuffer;

  void SetUp() override {
    HostedEngineTest::SetUp();
    instance = &Open(host);
    manager = AssignmentManager::Create(*instance, rig->engine.Edit(), 128);
  }
  void TearDown() override {
    manager = Vantor::Reference<AssignmentManager>();
    HostedEngineTest::TearDown();
  }

  AssignmentManagerImpl& Impl() { return static_cast<AssignmentManagerImpl&>(*manager); }
  TestEngine& Engine() { return rig->engine; }
  Vantor::Reference<ParamAddress> Address(const Nodal::Param::Component& component, unsigned int index) {
    return ParamAddress::Create(Engine(), component, index);
  }
  /// One block with these host events; the events it sends back.
  std::vector<std::uint64_t> Block(const std::vector<std::uint64_t>& events) {
    EventBuffer in;
    in.events = events.data();
    in.count = static_cast<unsigned int>(events.size());
    rig->in.GetHostEvents() = in;
    EventBuffer out;
    rig->out.SetHostEvents(out);
    rig->network->Refresh();
    manager->ProcessNetwork(*rig->network, 128, in, out);
    return {out.events, out.events + out.count};
  }
  static std::uint64_t ControlChange(unsigned int channel, unsigned int controller, unsigned int value) {
    return EventBuffer::MakeMidiEvent(0, 0, static_cast<unsigned char>(0xB0 | channel),
                                      static_cast<unsigned char>(controller), static_cast<unsigned char>(value));
  }

  RecordingHost host;
  ORV::Instance* instance = nullptr;
  Vantor::Reference<AssignmentManager> manager;
};

}  // namespace Plexa::Engine::Testing

#pragma once

#include "audio/network/tests/DocumentTesting.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Plexa::Engine::Testing {

using Nodal::Testing::Make;
using Nodal::Testing::Text;

/// A component of one 32-bit value that can process: its function adds its
/// id to a shared log each block.
class Part : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Part, Nodal::Component, "Plexa::Engine::Testing::Part")

  Part(Nodal::Core::Access& access, Vantor::Key32 key, std::uint32_t priority, std::vector<int>* log)
      : DynamicComponentOf(access, key, kPersistent), mPriority(priority), mLog(log) {}

  Vantor::WString GetClassName() const override { return L"Part"; }
  std::uint32_t GetPriority() const override { return mPriority; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    ++refreshes;
    if (!processes) return;
    function = &Process;
    data = this;
  }
  Vantor::Object& operator()(Vantor::Key32 key, Vantor::Object& argument) override {
    if (key == Module::kSetVariableMessage) {
      const auto& variable = static_cast<Module::Variable&>(argument).GetValue();
      variables.emplace_back(variable.Get<0>().GetValue(), variable.Get<1>().GetBits());
    }
    return DynamicComponentOf::operator()(key, argument);
  }

  void OnReset() override { value = 0; }
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) override {
    decodedVersion = version;
    Vantor::Data::Decode(decoder, value);
  }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, value);
    return 1;
  }

  /// Logs its key's value; after the first block its second function runs.
  static void Process(ProcessInfo& info) noexcept {
    auto& part = info.GetData<Part>();
    part.mLog->push_back(static_cast<int>(part.GetKey().GetValue()));
    part.frames = info.frames;
    if (part.switches) info.function = &Again;
  }
  static void Again(ProcessInfo& info) noexcept {
    auto& part = info.GetData<Part>();
    part.mLog->push_back(-static_cast<int>(part.GetKey().GetValue()));
  }

  std::int32_t value = 0;
  std::uint16_t decodedVersion = 0xFFFF;
  bool processes = true;
  bool switches = false;
  unsigned int refreshes = 0;
  unsigned int frames = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> variables;

 private:
  std::uint32_t mPriority;
  std::vector<int>* mLog;
};

inline const Class kTestClass(77, L"Test Engine", Vantor::Key32("TestEngine"), 3, 0x3000000, L"tst");

/// An engine module whose components the test adds.
class TestEngine : public Module {
  VANTOR_OBJECT_CLASS(TestEngine, Module, "Plexa::Engine::Testing::TestEngine")

  explicit TestEngine(Nodal::Network& network, const Class& engineClass = kTestClass) : Module(network, engineClass) {}

  Part& AddPart(std::uint32_t key, std::uint32_t priority) {
    Part& part = Make<Part>(GetAccess(), Vantor::Key32(key), priority, &log);
    RegisterStaticComponent_(part);
    return part;
  }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

  std::vector<int> log;
};

/// A document network holding one attached test engine.
class EngineTest : public Nodal::Testing::DocumentTest {
 protected:
  EngineTest() { engine.Attach(network->GetRoot().GetAccess(engine.Edit())); }

  TestEngine& engine = Make<TestEngine>(*network);
};

}  // namespace Plexa::Engine::Testing

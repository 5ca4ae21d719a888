#pragma once

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Conversions.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Library.h"
#include "instrument/engine/AssignmentManagerImpl.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedEngine.h"

#include <initializer_list>
#include <string>
#include <vector>

// What the tests and benchmarks of the assignment manager share: a plug-in
// host that records what it is told, parameter components made to order,
// and a hosted engine with its manager.

namespace Plexa::Engine::Testing {

/// A plug-in host that does nothing but note the automation gestures and
/// parameter reports it hears ("begin 3", "set 3 0.5", "end 3").
class RecordingHost final : public Vantor::System::AudioPlugin {
 public:
  Vantor::Object& GetLibrary() override { return Vantor::System::GetLibrary(); }
  Client& GetClient() override { return *Vantor::Detail::NullInstance<Client>::instance; }
  void OpenEditor() override {}
  void CloseEditor() override {}
  Vantor::Array<Vantor::WString> GetMidiPorts(bool) override { return {}; }
  void EnableMidiPort(bool, unsigned int, bool) override {}
  bool MidiPortEnabled(bool, unsigned int) override { return false; }
  Vantor::Array<Vantor::WString> GetAudioDevices() override { return {}; }
  void SetAudioDevice(Vantor::WStringView) override {}
  Vantor::WString GetAudioDevice() override { return {}; }
  Vantor::Array<unsigned int> GetBufferSizes() override { return {}; }
  void SetBufferSize(unsigned int) override {}
  unsigned int GetBufferSize() override { return 128; }
  Vantor::Array<float> GetSampleRates() override { return {}; }
  void SetSampleRate(float) override {}
  float GetSampleRate() override { return 44100.0f; }
  Vantor::Array<Vantor::WString> GetAudioChannels(bool) override { return {}; }
  void EnableAudioChannel(bool, unsigned int, bool) override {}
  bool AudioChannelEnabled(bool, unsigned int) override { return false; }
  void ReportProcessingDelay(unsigned int) override {}
  void ReportParametersChanged() override { ++reports; }
  void BeginAutomation(unsigned int parameter) override { gestures.push_back("begin " + std::to_string(parameter)); }
  void Automate(unsigned int parameter, float value) override {
    gestures.push_back("set " + std::to_string(parameter) + " " + std::to_string(value));
  }
  void EndAutomation(unsigned int parameter) override { gestures.push_back("end " + std::to_string(parameter)); }

  unsigned int reports = 0;
  std::vector<std::string> gestures;
};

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

#pragma once

#include "audio/network/Access.h"
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/EngineNetwork.h"
#include "instrument/script/VantorVMImpl.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A network for the script component's processing, for tests and
// benchmarks: an event source feeding an engine module (one event input,
// two event outputs) whose script component the test's host serves, and
// a component of the module that runs after it and keeps what it hears.

namespace Plexa::Engine::Testing {


/// The module's script host: the test's default program, allowed folders
/// and the program the user named.
class TestHost final : public VantorVM::iHost {
 public:
  Vantor::WString GetDefaultProgram() override { return program; }
  Vantor::Array<Vantor::WString> GetAllowedFolders() override { return folders; }
  Vantor::WString GetNamedProgram() override { return named; }

  Vantor::WString program;
  Vantor::Array<Vantor::WString> folders;
  Vantor::WString named;
};

/// A static component that runs after the module's dynamic ones (a
/// sampler's place) and copies the first event input its block hands it
/// into a stream of its own, within its room.
class Listener final : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Listener, Nodal::Component, "Plexa::Engine::Testing::Listener")
 public:
  explicit Listener(Nodal::Core::Access& access)
      : DynamicComponentOf(access, Vantor::Key32("Listener"), kNotPersistent),
        heard(new (Vantor::Heap{}) Nodal::EventStream()) {}

  Vantor::WString GetClassName() const override { return L"Listener"; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    function = &Hear;
    data = this;
  }
  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }

  static void Hear(ProcessInfo& info) noexcept {
    Nodal::EventStream& heard = *info.GetData<Listener>().heard;
    heard.OnClear();
    for (std::uint64_t i = 0; i < info.inputCount; ++i) {
      if (!info.inputs[i]->IsA<Nodal::EventStream>()) continue;
      const auto& input = static_cast<const Nodal::EventStream&>(*info.inputs[i]);
      for (unsigned int e = 0; e < input.GetCount(); ++e) heard.InsertWithinRoom(input.GetEvent(e));
      return;
    }
  }

  Vantor::Reference<Nodal::EventStream, false> heard;
};

/// An engine module with one event input and two event outputs (unless
/// told otherwise) and a listener; with a host, its store keeps it where the
/// script component looks.
inline const Class kProcessingClass(78, L"Processing", Vantor::Key32("Processing"), 1, 0x3000000, L"prc");

class ProcessingEngine final : public Module {
  VANTOR_OBJECT_CLASS(ProcessingEngine, Module, "Plexa::Engine::Testing::ProcessingEngine")
 public:

  ProcessingEngine(Nodal::Network& network, VantorVM::iHost* host, bool eventInput = true, bool eventOutputs = true)
      : Module(network, kProcessingClass) {
    if (eventInput) input = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), true);
    if (eventOutputs)
      for (auto*& output : outputs) output = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), false);
    if (host) Vantor::Data::Detail::Setter<VantorVM::iHost*>::Set(*this, VantorVM::kHostKey, host);
    RegisterStaticComponent_(mListener);
  }

  /// The script component, made (and reset) through the module's component request.
  VantorVMImpl& Component(Vantor::Key32 key = Vantor::Key32("VM")) {
    return static_cast<VantorVMImpl&>(EnableComponent2(VantorVM::kClassID, key));
  }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
  const Nodal::EventStream& Output(unsigned int i) const {
    return static_cast<const Nodal::EventStream&>(outputs[i]->GetStream());
  }
  /// The events the listener heard in the last block.
  const Nodal::EventStream& Heard() const { return *mListener.heard; }

  Nodal::Core::Pin* input = nullptr;
  Nodal::Core::Pin* outputs[2] = {};

 private:
  Listener& mListener = *new (Vantor::Heap{}) Listener(Edit());
};

/// A module whose event output carries the events the test gives it, every block.
class EventSource final : public Nodal::Core::Module {
 public:
  explicit EventSource(Nodal::Core::Network& network) : Nodal::Core::Module(network) {
    mOutput = new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), false);
  }

  void OnSetMainThread() override {}
  void OnConnect(ConnectFlags, TProcessInfo<true>& info) override {
    info.SetProcessData(*mData);
    info.SetBlockFunction(&Produce);
  }

  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
  Nodal::Core::Pin& GetOutput() const noexcept { return *mOutput; }
  /// The events of the following blocks (between blocks).
  void Send(std::vector<Nodal::ControlEvent> events) { mData->events = std::move(events); }

 private:
  struct Data : Vantor::Object {
    std::vector<Nodal::ControlEvent> events;
  };

  static void Produce(unsigned int, const TProcessInfo<false>& info) noexcept {
    auto& stream = info.GetOutput<Nodal::EventStream>(0);
    stream.OnClear();
    for (const Nodal::ControlEvent& event : info.GetProcessData<Data>().events) stream.Insert(event);
  }

  Nodal::Core::Pin* mOutput;
  Vantor::Reference<Data, false> mData{new (Vantor::Heap{}) Data};
};

/// One control record as the tests compare them.
struct Seen {
  unsigned int type;
  unsigned int offset;
  unsigned int number;

  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{type " << seen.type << " @" << seen.offset << " note " << seen.number << "}";
}

inline std::vector<Seen> Records(const Nodal::EventStream& stream) {
  std::vector<Seen> seen;
  for (unsigned int i = 0; i < stream.GetCount(); ++i) {
    const auto& event = static_cast<const Nodal::ControlEvent&>(stream.GetEvent(i));
    seen.push_back({event.type, event.offset, event.number});
  }
  return seen;
}

inline Nodal::ControlEvent Trigger(std::uint16_t offset, std::uint16_t note) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, offset, 0x8000u | note, note, 1.0f);
}
inline Nodal::ControlEvent Release(std::uint16_t offset, std::uint16_t note) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, offset, 0x8000u | note, note, 0.0f);
}

/// The program of the processing tests: its processor is the file named,
/// its update handler hands it the shift as the length of a table (a type
/// that crosses into the processor's context, as a copy).
inline std::string Program(const std::string& processor, int shift) {
  return "void OnInitalise() { SetProcessor(self, \"" + processor + "\", \"Prepare\", \"Block\"); }\n"
         "Object OnUpdate() { Nodal::Table t; t.SetLength(" + std::to_string(shift) + "); return t; }\n";
}

/// A processor that forwards every input event of the first input to the
/// first output, the note moved by the state's shift.
inline constexpr const char* kTransposer =
    "Nodal::EventStream gIn; Nodal::EventStream gOut; Int32 gShift = 0;\n"
    "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {\n"
    "  gIn = cast@Nodal::EventStream(d.inputs[0]); gOut = cast@Nodal::EventStream(d.outputs[0]);\n"
    "  gShift = cast@Nodal::Table(state).GetLength();\n"
    "}\n"
    "void Block(Nodal::Access a, Int32 frames) {\n"
    "  foreach (e : gIn) { e.ivalue = e.ivalue + gShift; gOut.Insert(a, e); }\n"
    "}\n";

/// The source and the engine on a network of their own; the engine is kept
/// active, so its outputs are what the tests read.
struct ScriptRig {
  explicit ScriptRig(VantorVM::iHost* engineHost) : engine(network.Add<ProcessingEngine>(engineHost)) {
    source.GetOutput().AddDestination(access, *engine.input);
    engine.ForceActive(true);
  }

  /// The pending update, then one block as the audio thread runs it.
  void Block(unsigned int frames = 128) {
    network.network->Refresh();
    ProcessNetwork(*network.network, frames);
  }

  EngineNetwork network;
  Nodal::Core::Access access{network.network->GetRoot()};
  EventSource& source = network.Add<EventSource>();
  ProcessingEngine& engine;
};

}  // namespace Plexa::Engine::Testing

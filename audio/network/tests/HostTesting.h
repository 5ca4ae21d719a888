#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Library.h"
#include "audio/network/ExtOut.h"
#include "audio/network/Module.h"
#include "audio/network/PacketId.h"
#include "audio/network/Pin.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/system/AudioPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

// What the tests of the host input and output modules share: a document
// network as an owner builds it, host MIDI words, and the events of a
// stream in a form a test compares.

namespace Nodal::Testing {

using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

/// A host module made whole for the network's own tests, as the engine's
/// wrapper type does for the product.
template <class T>
class Hosted final : public T {
 public:
  using T::T;
  Vantor::WStringView OnGetFileExtension() const override { return {}; }
};

/// A host MIDI event; port is the source port index.
inline std::uint64_t Midi(unsigned int offset, unsigned int status, unsigned int first, unsigned int second = 0,
                          unsigned int port = 0) {
  return HostEvents::MakeMidiEvent(offset, port, static_cast<unsigned char>(status), static_cast<unsigned char>(first),
                                   static_cast<unsigned char>(second));
}

/// One event of a stream: a control event, or a clock tick (type 1, with
/// its tick number and its tempo as the value).
struct Seen {
  unsigned int type = 0;
  unsigned int offset = 0;
  unsigned int id = 0;
  unsigned int number = 0;
  float value = 0;
  std::uint32_t tick = 0;

  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{type " << seen.type << " @" << seen.offset << " id " << std::hex << seen.id << std::dec << " number "
       << seen.number << " value " << seen.value << " tick " << seen.tick << "}";
}

/// The single-precision value a 7-bit MIDI value becomes.
inline float Scaled(unsigned int value) { return static_cast<float>(value) * static_cast<float>(1.0 / 127.0); }

inline Seen Trigger(unsigned int offset, unsigned int id, unsigned int note, unsigned int velocity) {
  return {kEventTypeControlTrigger, offset, id, note, Scaled(velocity)};
}
inline Seen Release(unsigned int offset, unsigned int id, unsigned int note) {
  return {kEventTypeControlRelease, offset, id, note, 0.0f};
}
inline Seen AfterTouch(unsigned int offset, unsigned int id, unsigned int note, unsigned int pressure) {
  return {kEventTypeControlAfterTouch, offset, id, note, Scaled(pressure)};
}
inline Seen Controller(unsigned int offset, unsigned int controller, float value) {
  return {kEventTypeControlController, offset, 0, controller, value};
}
inline Seen Program(unsigned int offset, unsigned int program) {
  return {kEventTypeControlProgramChange, offset, 0, program, 0.0f};
}
inline Seen Clock(unsigned int offset, std::uint32_t tick, float tempo) {
  return {kEventTypeClock, offset, 0, 0, tempo, tick};
}

/// The stream's events in time order.
inline std::vector<Seen> Collect(const Core::Stream& stream) {
  const auto& events = static_cast<const EventStream&>(stream);
  std::vector<Seen> seen;
  for (unsigned int i = 0; i < events.GetCount(); ++i) {
    const Event& event = events.GetEvent(i);
    if (event.type == kEventTypeClock) {
      const auto& clock = static_cast<const ClockEvent&>(event);
      EXPECT_EQ(clock.source, Vantor::Key32().GetValue());
      seen.push_back(Clock(event.offset, clock.tick, clock.tempo));
      continue;
    }
    const auto& control = static_cast<const ControlEvent&>(event);
    seen.push_back({event.type, event.offset, control.id, control.number, control.value});
  }
  return seen;
}

/// Only the clock ticks of a stream.
inline std::vector<Seen> Ticks(const Core::Stream& stream) {
  std::vector<Seen> ticks;
  for (const Seen& seen : Collect(stream))
    if (seen.type == kEventTypeClock) ticks.push_back(seen);
  return ticks;
}

/// A force-active module with event inputs, so that the network runs what
/// feeds them; it processes nothing itself.
class Sink final : public Core::Module {
 public:
  explicit Sink(Core::Network& network) : Core::Module(network) { ForceActive(true); }

  void OnSetMainThread() override {}

  /// A new event input fed by source.
  void Listen(Core::Pin& source) {
    auto& input = *new (Vantor::Heap{}) PinOf<EventStream>(GetAccess(), true);
    source.AddDestination(GetAccess(), input);
  }
};

/// A module producing the events a test sets on its one event output, every block.
class Producer final : public Core::Module {
 public:
  explicit Producer(Core::Network& network) : Core::Module(network) {
    mOutput = new (Vantor::Heap{}) PinOf<EventStream>(GetAccess(), false);
  }

  void OnSetMainThread() override {}
  void OnConnect(ConnectFlags, TProcessInfo<true>& info) override {
    info.SetProcessData(*mData);
    info.SetBlockFunction(&Produce);
  }

  Core::Pin& GetOutput() const noexcept { return *mOutput; }
  /// The events of every following block.
  std::vector<ControlEvent>& Events() noexcept { return mData->events; }

 private:
  struct Data : Vantor::Object {
    std::vector<ControlEvent> events;
  };

  static void Produce(unsigned int, const TProcessInfo<false>& info) noexcept {
    auto& stream = info.GetOutput<EventStream>(0);
    stream.OnClear();
    for (const ControlEvent& event : info.GetProcessData<Data>().events) stream.Insert(event);
  }

  Core::Pin* mOutput;
  // On the heap: the module's process data reference outlives its members.
  Vantor::Reference<Data, false> mData{new (Vantor::Heap{}) Data};
};

/// A document network over a file system of its own, as an owner builds it,
/// with the edit handle of its root.
struct HostNetwork {
  HostNetwork() { Detail::g_packetid = 0; }

  /// module, attached under the root.
  template <class T>
  T& Attach(T* module) {
    module->Attach(access);
    return *module;
  }

  /// One block the way the owner runs it, after the pending update.
  void RunBlock(unsigned int frames = 128) {
    network->Refresh();
    const Core::Network::Processors::Retained processor(network->GetProcessors());
    processor->Process(frames);
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *fileSystem);
  Vantor::Reference<Library> library{&AquireLibrary(*pool)};
  Vantor::Reference<Network, false> network{new (Vantor::Heap{}) Network(*pool)};
  Core::Access access{network->GetRoot()};
};

/// A host input with one stereo pair, its first event pin feeding a sink.
class HostInputTest : public ::testing::Test {
 protected:
  HostInputTest() {
    in.SetIO(host.access, 2);
    sink.Listen(in.GetEventPin(0));
  }

  /// Runs one block with these host events.
  void Run(std::vector<std::uint64_t> events, unsigned int frames = 128) {
    mEvents = std::move(events);
    HostEvents& input = in.GetHostEvents();
    input.events = mEvents.data();
    input.count = static_cast<unsigned int>(mEvents.size());
    host.RunBlock(frames);
  }
  /// What event pin index carried in the last block.
  std::vector<Seen> Out(unsigned int index = 0) { return Collect(in.GetEventPin(index).GetStream()); }
  /// The same without the clock ticks.
  std::vector<Seen> Notes(unsigned int index) {
    std::vector<Seen> notes = Out(index);
    std::erase_if(notes, [](const Seen& seen) { return seen.type == kEventTypeClock; });
    return notes;
  }

  HostNetwork host;
  ExtIn& in = host.Attach(new (Vantor::Heap{}) Hosted<ExtIn>(*host.network));
  Sink& sink = host.Attach(new (Vantor::Heap{}) Sink(*host.network));

 private:
  std::vector<std::uint64_t> mEvents;
};

}  // namespace Nodal::Testing

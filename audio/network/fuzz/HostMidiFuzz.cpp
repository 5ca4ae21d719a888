// libFuzzer target: host event buffers of any content through the host
// input and back out of the host output, in every clock mode, with and
// without filtered pins, with blocks up to twice the streams' length. The
// modules must never read or write past their buffers, never hand the host
// more than 64 events, and only ever write MIDI data bytes below 0x80 (but
// for note numbers, which keep their low byte) with bit 15 clear.

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Library.h"
#include "audio/network/ExtOut.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/system/Platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

template <class T>
class Hosted final : public T {
 public:
  using T::T;
  Vantor::WStringView OnGetFileExtension() const override { return {}; }
};

/// Host input feeding host output (events and one stereo pair), and a second,
/// filterable event pin; built once for the run.
struct World {
  World() {
    in.Attach(access);
    out.Attach(access);
    in.SetIO(access, 2);
    out.SetIO(access, 2);
    in.AddEventPin();
    in.GetEventPin(0).AddDestination(access, out.GetEventPin());
    in.GetAudioPin(0).AddDestination(access, out.GetAudioPin(0));
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> files{&Vantor::File::AquireLibrary(*core)};
  Vantor::Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *fileSystem);
  Vantor::Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Nodal::Core::Access access{network->GetRoot()};
  Nodal::ExtIn& in = *new (Vantor::Heap{}) Hosted<Nodal::ExtIn>(*network);
  Nodal::ExtOut& out = *new (Vantor::Heap{}) Hosted<Nodal::ExtOut>(*network);
  std::vector<float> channels[4] = {std::vector<float>(256), std::vector<float>(256), std::vector<float>(256),
                                    std::vector<float>(256)};
};

void Check(bool condition) {
  if (!condition) std::abort();
}

/// The host events of one block must be MIDI a host can send on.
void CheckOutgoing(const HostEvents& outgoing) {
  Check(outgoing.count <= Nodal::ExtOut::kMaxEvents);
  for (unsigned int i = 0; i < outgoing.count; ++i) {
    const std::uint64_t event = outgoing.events[i];
    Check((event & 0x8001u) == 0);
    const std::uint32_t bytes = HostEvents::GetMidiBytes(event);
    const unsigned int status = bytes & 0xF0u;
    Check(status == 0x80 || status == 0x90 || status == 0xB0 || status == 0xD0 || status == 0xE0);
    // Notes come from the host input as 7-bit numbers.
    Check((bytes & 0x8000u) == 0 && (bytes & 0x800000u) == 0);
  }
}

}  // namespace

/// Byte 0: mode (bit 0 play, bit 1 external sync, bit 2 plug-in build, bit 3
/// filter pin 1 by channel, bit 4 also by port); byte 1: the filter's port
/// and channel; byte 2: the tempo; then blocks: a length byte (frames / 2),
/// a count byte, and that many 8-byte host events.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size < 3) return 0;
  const std::uint8_t mode = data[0];
  Vantor::System::kApplicationType = (mode & 4) ? Vantor::System::kApplicationVST : Vantor::System::kApplicationStandalone;
  world.in.EnableExternalSync((mode & 2) != 0);
  world.in.Play((mode & 1) != 0);
  world.in.SetBPS(static_cast<double>(static_cast<std::int8_t>(data[2])) / 16.0);
  world.in.SetEventPinFilter(1, (mode & 16) != 0, data[1] >> 4, (mode & 8) != 0, data[1] & 0x0F);
  world.network->Refresh();

  HostEvents outgoing;
  std::vector<std::uint64_t> events;
  for (std::size_t at = 3; at + 2 <= size;) {
    const unsigned int frames = 2u * data[at];
    const std::size_t count = data[at + 1];
    at += 2;
    events.assign(count, 0);
    const std::size_t bytes = std::min(count * 8, size - at);
    if (bytes != 0) std::memcpy(events.data(), data + at, bytes);
    at += bytes;

    HostEvents& incoming = world.in.GetHostEvents();
    incoming = HostEvents();
    incoming.events = events.data();
    incoming.count = static_cast<unsigned int>(count);
    incoming.playing = (frames & 2) != 0;
    incoming.position = static_cast<double>(at) / 7.0;
    world.in.GetInputChannels()[0] = world.channels[0].data();
    world.in.GetInputChannels()[1] = world.channels[1].data();
    world.out.GetOutputChannels()[0] = world.channels[2].data();
    world.out.GetOutputChannels()[1] = world.channels[3].data();
    world.out.SetHostEvents(outgoing);
    const Nodal::Core::Network::Processors::Retained processor(world.network->GetProcessors());
    processor->Process(frames);
    CheckOutgoing(outgoing);
  }
  return 0;
}

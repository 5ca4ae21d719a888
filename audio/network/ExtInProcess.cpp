#include "audio/network/ExtInPrivate.h"

#include <algorithm>
#include <cstring>

namespace Nodal {

template <bool kPlaying, bool kSync, bool kHostSync, bool kMonitor, bool kFilter>
void ExtIn::Private::OnProcess(unsigned int frames, const Info& info) noexcept {
  ExtIn& module = static_cast<ExtIn&>(*info.module);
  Data& data = info.GetProcessData<Data>();
  const unsigned int eventPins = data.filters.GetSize();
  const Targets all{info.outputs, eventPins};
  for (unsigned int i = 0; i < eventPins; ++i) info.GetOutput<EventStream>(i).OnClear();
  module.mDefaultEvents->OnClear();

  if constexpr (kSync && kHostSync)
    SyncToHost(module, frames, all);
  else if constexpr (kSync)
    SyncToMidiClock(module, frames, all);
  else if constexpr (kPlaying)
    RunInternalClock(module, frames, all);

  const HostEvents& host = module.mHostEvents;
  for (unsigned int i = 0; i < host.count; ++i) {
    const std::uint64_t event = host.events[i];
    if (HostEvents::IsParameter(event)) continue;
    const std::uint32_t bytes = HostEvents::GetMidiBytes(event);
    const unsigned int status = bytes & 0xFFu;
    const unsigned int channel = status & 0x0Fu;
    if constexpr (kFilter)
      kMidiToEvent[status >> 4](module, event, channel, Select(data, all, event, channel));
    else
      kMidiToEvent[status >> 4](module, event, channel, all);
    if constexpr (kMonitor) PushMidi(module, bytes);
  }

  CopyAudio(module, frames, info, eventPins);
}

void ExtIn::Private::OnPrepare(unsigned int frames, const Info& info) noexcept {
  ExtIn& module = static_cast<ExtIn&>(*info.module);
  const Data& data = info.GetProcessData<Data>();
  module.mMidiReads.store(module.mMidiWrites.load(std::memory_order_acquire), std::memory_order_relaxed);
  // The record belongs to this module's slot of the processor; from now on it calls the chosen routine.
  const_cast<Info&>(info).blockFunction = data.selected;
  data.selected(frames, info);
}

Core::Module::BlockFunction ExtIn::Private::SelectProcess(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessBinder, 5>::kFunctions[index];
}

ExtIn::Private::Targets ExtIn::Private::Select(Data& data, const Targets& all, std::uint64_t event,
                                               unsigned int channel) noexcept {
  // The event's port bit in 16 bits (ports 16-31 have none and pass every
  // port mask) and its channel bit; a pin takes it when its filter has both.
  const unsigned int port = HostEvents::GetIndex(event) & 0xFFu;
  const std::uint32_t wanted = ((1u << (port % 32)) & 0xFFFFu) | (0x10000u << channel);
  unsigned int count = 0;
  for (unsigned int i = 0; i < all.count; ++i)
    if ((data.filters[i] & wanted) == wanted) data.scratch[count++] = all.streams[i];
  return {data.scratch.GetData(), count};
}

void ExtIn::Private::PushMidi(ExtIn& module, std::uint32_t word) noexcept {
  const std::uint32_t at = module.mMidiWrites.load(std::memory_order_relaxed);
  // Claimed before the slot is filled, so a reader can tell a slot refilled under its read.
  module.mMidiClaims.store(at + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  module.mMidiRing[at % kMidiRingSize].store(word, std::memory_order_relaxed);
  module.mMidiWrites.store(at + 1, std::memory_order_release);
}

void ExtIn::Private::CopyAudio(ExtIn& module, unsigned int frames, const Info& info, unsigned int eventPins) noexcept {
  const unsigned int pins = std::min(static_cast<unsigned int>(info.outputCount) - eventPins,
                                     module.mInputChannels.GetSize() / 2);
  const float* const* inputs = module.mInputChannels.GetData();
  for (unsigned int pin = 0; pin < pins; ++pin) {
    const StereoStream& stream = info.GetOutput<StereoStream>(eventPins + pin);
    // A host block longer than the streams is the owner's to split: only the streams' frames are copied.
    const std::size_t bytes = std::min(frames, stream.GetFrames()) * sizeof(float);
    if (bytes == 0) continue;
    std::memcpy(stream.GetChannel(0), inputs[2 * pin], bytes);
    std::memcpy(stream.GetChannel(1), inputs[2 * pin + 1], bytes);
  }
}

}  // namespace Nodal

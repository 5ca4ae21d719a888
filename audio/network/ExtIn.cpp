/*
 * Manages a module's event and audio pins and passes transport and MIDI news to main-thread
 * listeners. Pin filters, sync mode and listeners are frozen into process data when OnConnect
 * runs, so the methods that change event pins, filters or listeners mark the module for
 * recompiling. MIDI words reach the main thread through a ring of atomics, which a tick listener
 * empties into the MIDI signal.
 */
#include "audio/network/ExtIn.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtInPrivate.h"
#include "framework/core/Constants.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "framework/system/primitives/Thread.h"

namespace Nodal {

namespace {

constexpr std::uint16_t kPassAll = 0xFFFF;

// The result of the lookup is used unchecked, so the event stream class must be registered with
// the network before an ExtIn is built.
EventStream* DefaultEventStream(Network& network) {
  return static_cast<EventStream*>(network.FindStreamClass(EventStream::kObjectType)->Get<2>().Get());
}

/// A filter mask: the bit of value mod 32, in 16 bits.
std::uint16_t FilterMask(bool filter, std::uint8_t value) {
  // Value 3 gives 0x0008, and so does 35; values 16 to 31 give 0, their bit lying above the 16
  // kept.
  return filter ? static_cast<std::uint16_t>((1u << (value % 32)) & 0xFFFFu) : kPassAll;
}

}  // namespace

ExtIn::ExtIn(Network& network) : Module(network, kClassKey), mDefaultEvents(DefaultEventStream(network)) {
  mNotes.Reserve(kReservedNotes);
  AddEventPin();
}

ExtIn::~ExtIn() = default;

ExtIn::EventPin& ExtIn::AddEventPin() {
  EventPin& pin = *new (Vantor::Heap{}) EventPin(GetAccess(), false);
  mEventPins.Append({&pin, kPassAll, kPassAll});
  // Each pin to the front, the last first: the event pins then lead in array order.
  for (unsigned int i = mEventPins.GetSize(); i-- > 0;) mEventPins[i].pin->SetIndex(GetAccess(), 0);
  MarkRecompile();
  return pin;
}

void ExtIn::RemoveEventPin() {
  if (mEventPins.GetSize() == 0) return;
  // Removed before the entry is popped, since the entry holds the pointer to the pin.
  RemovePin(*mEventPins.GetLast().pin);
  mEventPins.Pop();
  MarkRecompile();
}

void ExtIn::SetEventPinFilter(unsigned int index, bool filterPort, std::uint8_t port, bool filterChannel,
                              std::uint8_t channel) {
  EventPinEntry& entry = mEventPins[index];
  entry.portMask = FilterMask(filterPort, port);
  entry.channelMask = FilterMask(filterChannel, channel);
  // OnConnect copies the masks into the process data, so a new filter takes effect only after the
  // module is connected again.
  MarkRecompile();
}

void ExtIn::SetIO(Core::Access&, unsigned int channels) {
  // Two channels make one pin and an odd one is dropped: 5 channels give 2 pins and 4 channel
  // pointers.
  const unsigned int pins = channels / 2;
  while (mAudioPins.GetSize() < pins) mAudioPins.Append(new (Vantor::Heap{}) AudioPin(GetAccess(), false));
  for (; mAudioPins.GetSize() > pins; mAudioPins.Pop()) RemovePin(*mAudioPins.GetLast());
  mInputChannels.SetSize(pins * 2);
  // Every input starts on the silence buffer, so no pointer is left unset.
  for (const float*& channel : mInputChannels) channel = mSilence.GetData();
}

void ExtIn::AttachTransportListener(TransportListener& listener) {
  mTransportSignal.Add(listener);
  // The tick listener is created in OnConnect, and only for signals that have listeners by then.
  MarkRecompile();
}

void ExtIn::AttachMidiListener(MidiListener& listener) {
  mMidiSignal.Add(listener);
  MarkRecompile();
}

void ExtIn::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  if (key == Core::kSampleRate) {
    mSampleRate = value.GetFloat();
    Private::RecalculateTempo(*this);
  } else if (key == Core::kPPQ) {
    mPPQ = static_cast<std::uint32_t>(value.GetInt());
    mPPQd = mPPQ;
    mOneOverPPQ = 1.0 / mPPQd;
    Private::RecalculateTempo(*this);
  } else if (key == Core::kBufferSize) {
    mSilence.SetSize(static_cast<unsigned int>(value.GetInt()));
    mSilence.Wipe();
    // Resizing may move the silence buffer, so the channel pointers are set again; the channel
    // count stays the same.
    SetIO(GetAccess(), mInputChannels.GetSize());
  }
}

void ExtIn::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  const bool transportHeard = !mTransportSignal.IsEmpty();
  const bool midiHeard = !mMidiSignal.IsEmpty();
  const bool listening = Vantor::IsMainThread() && (transportHeard || midiHeard);
  mMainThreadListener = nullptr;
  if (listening) {
    // Bit 0 stands for transport and bit 1 for MIDI, so both together pick routine 3. Routine 0 is
    // never picked, as listening needs at least one of them.
    const unsigned int routine = (transportHeard ? 1u : 0u) | (midiHeard ? 2u : 0u);
    mMainThreadListener = Vantor::System::CreateListener(
        Vantor::System::kNotifyTick, this, Vantor::Detail::TBinder<Private::OnClockBinder, 2>::kFunctions[routine]);
  }

  auto& data = *new (Vantor::Heap{}) Private::Data(mEventPins.GetSize());
  std::uint32_t common = 0xFFFFFFFFu;
  for (unsigned int i = 0; i < mEventPins.GetSize(); ++i) {
    // Port mask in the low half, channel mask in the high half.
    data.filters[i] = mEventPins[i].portMask | static_cast<std::uint32_t>(mEventPins[i].channelMask) << 16;
    common &= data.filters[i];
  }
  unsigned int index = 0;
  if (GetTransport().playing) index |= Private::kPlayingBit;
  if (mExternalSync) index |= Private::kSyncBit;
  if (Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone) index |= Private::kHostSyncBit;
  if (listening) index |= Private::kMonitorBit;
  // The AND of all filters keeps every bit only if each pin passes everything. One pin limited to
  // channel 3 gives 0x0008FFFF, which turns filtering on; with no event pins it stays off.
  if (common != 0xFFFFFFFFu) index |= Private::kFilterBit;
  data.selected = Private::SelectProcess(index);
  info.SetProcessData(data);
  info.SetBlockFunction(&Private::OnPrepare);
}

template <bool kTransport, bool kMidi>
void ExtIn::Private::OnClock(void* user) {
  ExtIn& module = *static_cast<ExtIn*>(user);
  const bool heard = (kTransport && !module.mTransportSignal.IsEmpty()) || (kMidi && !module.mMidiSignal.IsEmpty());
  if (!heard) {
    // The next update connects the module again, which drops or rebuilds this listener.
    module.MarkRecompile();
    return;
  }
  if constexpr (kTransport) ReportTransport(module);
  if constexpr (kMidi) ReportMidi(module);
}

// Hands unread ring words to the MIDI signal in order. The counters run on without being reduced
// to the ring size, and their unsigned differences stay right when they wrap past 32 bits.
void ExtIn::Private::ReportMidi(ExtIn& module) {
  std::uint32_t read = module.mMidiReads.load(std::memory_order_relaxed);
  for (;;) {
    const std::uint32_t written = module.mMidiWrites.load(std::memory_order_acquire);
    // Words the block routines have overwritten are lost; the reader skips
    // them rather than read the newer words in their slots a second time.
    if (written - read > kMidiRingSize) read = written - kMidiRingSize;
    if (read == written) break;
    const std::uint32_t word = module.mMidiRing[read % kMidiRingSize].load(std::memory_order_relaxed);
    // Keeps the load of the claims behind the load of the word; the check proves nothing about the
    // word if it runs first.
    std::atomic_thread_fence(std::memory_order_acquire);
    // A writer that claimed the slot's next turn may have refilled it under the read.
    const std::uint32_t claimed = module.mMidiClaims.load(std::memory_order_relaxed);
    if (claimed - read > kMidiRingSize) {
      read = claimed - kMidiRingSize;
      continue;
    }
    // Reached only by a word that passed the claims check. The new position is stored before the
    // listeners run.
    module.mMidiReads.store(++read, std::memory_order_relaxed);
    module.mMidiSignal.Notify(word);
  }
}

}  // namespace Nodal

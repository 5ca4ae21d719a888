/*
 * Feeds a module's event input with generated clock ticks while the transport is stopped. The
 * transport listener stores tempo and tick spacing in atomics and, when the play state flips,
 * marks the module for recompiling; OnRefresh then installs Process with a new Connection, or
 * leaves the block function unset. Process copies the input's events into the clock's own stream,
 * adds the ticks and points the input list at that stream. Phase and tick counter live in the
 * clock, not in the Connection, so they carry on across reconnections.
 */
#include "instrument/engine/EmulatedClock.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Event.h"
#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "framework/core/Array.h"

#include <algorithm>
#include <cmath>

namespace Plexa::Engine {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr float kFallbackRate = 44100.0f;
constexpr std::int32_t kFallbackPPQ = 384;

}  // namespace

/// What one connection's blocks use: the input list with the event input
/// replaced. Made anew at every connection, so that the blocks of the
/// previous processor keep theirs until it is gone.
class EmulatedClock::Connection final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Connection, Vantor::Object, "Plexa::Engine::EmulatedClock::Connection")
 public:
  Connection(EmulatedClock& clock, unsigned int inputCount, unsigned int eventInput)
      : clock(&clock), eventInput(eventInput) {
    inputs.SetSize(inputCount);
  }

  Vantor::Reference<EmulatedClock> clock;
  Vantor::Array<Nodal::Core::Stream*> inputs;
  unsigned int eventInput;
};

EmulatedClock::EmulatedClock(Nodal::Core::Access& access)
    : DynamicComponentOf(access, Vantor::Key32(), kNotPersistent),
      mListener(mUnattached, [this](bool playing, float tempo) { OnTransport(playing, tempo); }),
      mStream(new (Vantor::Heap{}) Nodal::EventStream()),
      mSamplesPerTick(kFallbackRate / (kFallbackPPQ * double{Nodal::ExtIn::TransportState{}.tempo})),
      mTempo(Nodal::ExtIn::TransportState{}.tempo) {
  float tempo = Nodal::ExtIn::TransportState{}.tempo;
  if (Nodal::ExtIn* in = Nodal::RetrieveModule<Nodal::ExtIn>(GetModule().GetNetwork())) {
    in->AttachTransportListener(mListener);
    tempo = in->GetTransport().tempo;
  }
  mTempo.store(tempo, kRelaxed);
  // SpacingFor may fall back on mSamplesPerTick, so the initializer list has to give it a usable
  // value first.
  mSamplesPerTick.store(SpacingFor(tempo), kRelaxed);
}

EmulatedClock::~EmulatedClock() = default;

// Tempo counts quarter notes per second here: at 44100 frames per second, 384 ticks per quarter
// and a tempo of 2 the spacing is 44100 / 768, about 57.42 frames.
double EmulatedClock::SpacingFor(float tempo) const {
  const Nodal::Core::Network& network = GetModule().GetNetwork();
  const double rate = network.GetVariable(Nodal::Core::kSampleRate, DSP::Integral32(kFallbackRate)).GetFloat();
  const double ppq = network.GetVariable(Nodal::Core::kPPQ, DSP::Integral32(kFallbackPPQ)).GetInt();
  const double spacing = rate / (ppq * tempo);
  // A tempo of 0 divides to infinity; a negative or NaN one fails the first test.
  if (!(spacing > 0.0) || std::isinf(spacing)) return mSamplesPerTick.load(kRelaxed);
  return std::max(spacing, kMinSamplesPerTick);
}

void EmulatedClock::OnTransport(bool playing, float tempo) {
  // A component that outlived its module reaches nothing.
  if (!IsConnected()) return;
  // Stored even while playing, so that the next stop starts from the latest tempo.
  mSamplesPerTick.store(SpacingFor(tempo), kRelaxed);
  mTempo.store(tempo, kRelaxed);
  if (playing == mPlaying) return;
  mPlaying = playing;
  GetModule().MarkRecompile();
}

void EmulatedClock::OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) {
  if (mPlaying) return;
  const Nodal::Core::Module::PinList& inputs = GetModule().GetInputs();
  unsigned int count = 0, eventInput = 0;
  bool found = false;
  for (const Nodal::Core::Pin& pin : inputs) {
    // Compared by class address, so a pin of a derived stream class does not match. Counting goes
    // on after the hit because Connection needs the size of the whole list.
    if (!found && pin.GetStreamClass().Get<0>() == &Nodal::EventStream::kObjectType) {
      eventInput = count;
      found = true;
    }
    ++count;
  }
  if (!found) return;
  data = new (Vantor::Heap{}) Connection(*this, count, eventInput);
  function = &Process<true>;
}

template <bool kFirst>
void EmulatedClock::Process(ProcessInfo& info) noexcept {
  if constexpr (kFirst) info.function = &Process<false>;
  Connection& connection = info.GetData<Connection>();
  EmulatedClock& clock = *connection.clock;
  const unsigned int count = connection.inputs.GetSize();
  // The copy below has room for exactly count pointers; a block with another number of inputs
  // keeps its own list.
  if (info.inputCount != count) return;
  std::copy(info.inputs, info.inputs + count, connection.inputs.GetData());

  const auto& events = static_cast<const Nodal::EventStream&>(*info.inputs[connection.eventInput]);
  Nodal::EventStream& own = *clock.mStream;
  own.OnClear();
  bool hostClock = false;
  for (unsigned int i = 0; i < events.GetCount(); ++i) {
    const Nodal::Event& event = events.GetEvent(i);
    own.Insert(event);
    hostClock |= event.type == Nodal::kEventTypeClock;
  }
  if (hostClock) return;

  const double spacing = clock.mSamplesPerTick.load(kRelaxed);
  const float tempo = clock.mTempo.load(kRelaxed);
  double phase = clock.mPhase;
  // With a spacing of 57.42 and 128 frames the ticks fall at 0, 57 and 114, and phase ends at
  // 172.27, which leaves 44.27 for the next block. Only the offset is truncated; phase keeps its
  // fraction, so rounding does not add up.
  for (; phase < info.frames; phase += spacing)
    own.Insert(Nodal::ClockEvent::Make(static_cast<std::uint16_t>(phase), kEmulatedClockSourceKey, tempo,
                                       clock.mTickCounter++));
  clock.mPhase = phase - info.frames;

  connection.inputs[connection.eventInput] = &own;
  info.inputs = connection.inputs.GetData();
}

namespace Detail {

Nodal::Component& CreateEmulatedClock(Nodal::Core::Access& access) {
  return *new (Vantor::Heap{}) EmulatedClock(access);
}

}  // namespace Detail

}  // namespace Plexa::Engine

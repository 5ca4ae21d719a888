/*
 * Prepares a module to run each time the network connects it. OnConnect settles the delay
 * compensation, collects the components that want to process into new process data and picks the
 * block function that fits. When the connection changed, the module's delay and its event inputs
 * are also compared with the last published values in mDelays and mEventInputHash, and output
 * streams are reconnected only where something differs.
 */
#include "instrument/engine/ModulePrivate.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Pin.h"
#include "audio/network/EventStream.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"

namespace Plexa::Engine {

namespace {

using ProcessData = Module::Private::ProcessData;

/// The process data the module ran with before this connection, or null.
const ProcessData* PreviousData(const Nodal::Core::Module::TProcessInfo<true>& info) noexcept {
  const Vantor::Object* data = info.processData;
  return data && data->IsA<ProcessData>() ? static_cast<const ProcessData*>(data) : nullptr;
}

}  // namespace

// Compensate has to run before SetProcessData, because it reads the previous connection's data out
// of info.
void Module::OnConnect(ConnectFlags flags, TProcessInfo<true>& info) {
  const Vantor::Reference<PDC> compensation = Compensate(flags, info);
  // Unretained until the network takes it from info, as every module's process data.
  ProcessData& data = *new (Vantor::Heap{}) ProcessData(*compensation);
  // Clearing entry first means a component whose OnRefresh sets no function is left out of the
  // list. The list holds a ComponentRef of its own, so entry, data and current must be final
  // before Insert.
  const auto refresh = [&data](ComponentRef& ref) {
    ref.entry = nullptr;
    ref.interface->OnRefresh(ref.entry, ref.data);
    ref.current = ref.entry;
    // An equal priority goes before those already listed: the last inserted runs first.
    if (ref.entry) data.priorities.Insert(static_cast<std::int32_t>(ref.interface->GetPriority()), ref);
  };
  for (ComponentRef& ref : mStatic) refresh(ref);
  for (auto& entry : mDynamic) refresh(entry.value);
  info.SetProcessData(data);

  const bool compensate = compensation->IsEnabled();
  // With nothing to run, the module gets no block function at all.
  if (data.priorities.Empty() && !compensate) {
    info.SetBlockFunction(nullptr);
    return;
  }
  // Starts with the first-block variant. Two components with compensation give 1 + 2 + 4 = 7,
  // which OnProcess replaces by 6 after one block; a single component without compensation gives
  // 1, then 0.
  const unsigned int variant = Private::kFirstBit | (compensate ? Private::kCompensateBit : 0) |
                               (data.priorities.GetSize() > 1 ? Private::kSeveralBit : 0);
  info.SetBlockFunction(Private::BlockFunctions::kFunctions[variant]);
}

Vantor::Reference<PDC> Module::Compensate(ConnectFlags flags, TProcessInfo<true>& info) {
  const ProcessData* previous = PreviousData(info);
  // The streams are those of the last connection: so is their compensation.
  if (!flags.Has(kConnectionChanged))
    return previous ? previous->compensation : Vantor::Reference<PDC>(new (Vantor::Heap{}) PDC());
  // Stands in for the predecessor when there is none, since Create takes one by reference.
  const PDC none;
  // A missing or negative buffer size counts as 0 instead of wrapping to a huge unsigned capacity.
  const int capacity = GetNetwork().GetVariable(Nodal::Core::kBufferSize, DSP::Integral32(0)).GetInt();
  Vantor::Reference<PDC> compensation = PDC::Create(info.inputs, info.inputCount,
                                                    capacity > 0 ? static_cast<unsigned int>(capacity) : 0,
                                                    previous ? *previous->compensation : none);
  PublishDelays(compensation->GetMaxDelay());
  PublishEventInputs(info);
  return compensation;
}

void Module::PublishDelays(std::uint32_t maxInputDelay) {
  // Stays 0 if the property query leaves it untouched.
  std::uint32_t own = 0;
  OnGetProperty2(Vantor::Address::Of<std::uint32_t>(kProcessingDelayProperty), &own);
  const std::uint32_t total = own + maxInputDelay;
  // Total in the high word, own delay in the low one, so one comparison covers both. An own delay
  // of 64 behind inputs delayed by 100 gives 164 and 64, or 0x000000A400000040.
  const std::uint64_t delays = (std::uint64_t{total} << 32) | own;
  if (delays == mDelays) return;
  mDelays = delays;
  for (Nodal::Core::Pin& pin : GetOutputs(GetAccess())) {
    Nodal::Core::Stream& stream = pin.GetStream();
    if (!stream.IsA<Nodal::StereoStream>()) continue;
    auto& stereo = static_cast<Nodal::StereoStream&>(stream);
    // A stream that already carries this delay is spared the reconnection.
    if (stereo.GetDelay() == total) continue;
    stereo.SetDelay(total);
    stereo.Reconnect(GetAccess());
  }
  Nodal::Module::Notify(*this, kChanged);
}

void Module::PublishEventInputs(TProcessInfo<true>& info) {
  std::uint64_t hash = 0;
  for (std::uint64_t i = 0; i < info.inputCount; ++i)
    if (!info.inputs[i]->IsA<Nodal::StereoStream>()) hash = hash * 33 + info.inputs[i]->GetUid();
  if (hash == mEventInputHash) return;
  mEventInputHash = hash;
  for (Nodal::Core::Pin& pin : GetOutputs(GetAccess()))
    if (pin.GetStream().IsA<Nodal::EventStream>()) pin.GetStream().Reconnect(GetAccess());
}

// Notifies without touching the streams. It shares mDelays with PublishDelays, so both must pack
// the pair in the same way.
void Module::ReportProcessingDelay(std::uint32_t own, std::uint32_t total) {
  const std::uint64_t delays = (std::uint64_t{total} << 32) | own;
  if (delays == mDelays) return;
  mDelays = delays;
  Nodal::Module::Notify(*this, kChanged);
}

}  // namespace Plexa::Engine

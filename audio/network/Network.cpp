/*
 * Gathers edits to the module graph as dirty bits and applies them in Update, which picks one of
 * four update variants from those bits. Refresh and the outermost Lock both lead there and then
 * collect superseded processors. Variable and profiling changes are made under a Lock and mark the
 * network dirty before it ends, so the release of the outermost Lock compiles them.
 */
#include "audio/network/Network.h"

#include "audio/network/Log.h"
#include "audio/network/Module.h"
#include "audio/network/NetworkPrivate.h"
#include "audio/network/Pin.h"
#include "audio/network/Stream.h"
#include "framework/core/TBinder.h"
#include "framework/system/primitives/Atomic.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Thread.h"

namespace Nodal::Core {

namespace {

/// Calls visit for every module of a token list, holding each during its
/// visit; the next token is read before the hold ends, so a visit may end
/// its own module.
template <class Visit>
void ForEachModule(const Token<Module>::TokenList& list, Visit visit) {
  for (Token<Module>* token = list.GetLast(); token;) {
    const Vantor::Reference<Module, false> held(&token->GetOwner());
    visit(*held);
    token = token->GetPrevious();
  }
}

}  // namespace

Network::Network() : mProcessors(*Private::CreateProcessor(*this)) {}

Network::~Network() {
  mAutoRefresh = Vantor::Reference<Vantor::Object>();
  for (Token<Module>& token : mKnownModules) token.GetOwner().mProcessData = Vantor::Reference<Vantor::Object>();
}

void Network::Refresh() {
  // Updating first lets Collect also free the processor this update has just superseded, if the
  // audio thread no longer holds it.
  Update();
  mProcessors.Collect();
}

void Network::EnableAutoRefresh(bool on) {
  if (!on) {
    mAutoRefresh = Vantor::Reference<Vantor::Object>();
    return;
  }
  mAutoRefresh = Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &Private::OnClock);
}

void Network::EnableProfiling(bool on) {
  const Lock lock(*this);
  if (on) {
    mProcessingFlags |= kProfiling;
  } else {
    // Records hold their own references to the profilers, so the current processor can keep using
    // them until it is freed.
    for (Token<Module>& token : mKnownModules) token.GetOwner().OnRemoveObject(Private::GetProfilerAddress());
    mProcessingFlags &= static_cast<std::uint8_t>(~kProfiling);
  }
  MarkDirty(kReparse);
}

void Network::SetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  const Lock lock(*this);
  mVariables.Retrieve(key) = value;
  for (auto& entry : mRegistry) entry.value.Get<2>()->OnSetVariable(key, value);
  const auto apply = [key, value](Module& module) {
    module.OnSetVariable(key, value);
    for (const Module::PinList* pins : {&module.mInputs, &module.mOutputs})
      for (Pin& pin : *pins)
        if (&pin.GetStream() != pin.GetStreamClass().Get<2>().Get()) pin.GetStream().OnSetVariable(key, value);
    module.mConnectionHash = 0;
    module.Mark();
  };
  ForEachModule(mNewModules, apply);
  ForEachModule(mKnownModules, apply);
  MarkDirty(kReparse);
}

DSP::Integral32 Network::GetVariable(Vantor::Key32 key, DSP::Integral32 fallback) const {
  return *mVariables.SearchValue(key, &fallback);
}

void Network::SetMainThread() {
  for (Token<Module>& token : mNewModules) token.GetOwner().OnSetMainThread();
  for (Token<Module>& token : mKnownModules) token.GetOwner().OnSetMainThread();
  // Calls can repeat: a known module with records in two live processors gets three.
  for (unsigned int i = 0; i < mProcessors.GetCount(); ++i)
    static_cast<const Private::ProcessorImpl&>(mProcessors[i]).ForEachRecord(
        [](const Module::TProcessInfo<true>& info, Private::Profiler*) { info.module->OnSetMainThread(); });
}

void Network::RegisterStream(const Vantor::ObjectClass* streamClass, CreateFunction create) {
  const Vantor::Reference<Stream> stream(create());
  mRegistry.Retrieve(streamClass) = StreamClass(streamClass, create, stream);
}

const Network::StreamClass* Network::FindStreamClass(const Vantor::ObjectClass& streamClass) const noexcept {
  return mRegistry.SearchValue(&streamClass, nullptr);
}

void Network::MarkDirty(std::uint8_t bits) noexcept {
  mDirty |= bits;
  CountChange();
}

// With kReparse 1 and kRecompile 2, the index runs from 0 for a clean network to 3 for both.
void Network::Update() { Vantor::Detail::TBinder<Private::OnUpdateBinder, 2>::kFunctions[mDirty & 3](*this); }

void Network::ApplyVariables(Stream& stream) const {
  for (const auto& variable : mVariables) stream.OnSetVariable(variable.key, variable.value);
}

Network::Lock::Lock(Network& network) : mNetwork(network) {
  if (network.mLockCount++ != 0) return;
  Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, "Network::Lock");
  network.Update();
  // The mask is cleared before mInBlock is polled; the other way round, a block could start
  // between the check and the store and run callbacks during the caller's edits.
  network.mEnabledMask.store(0);
  Vantor::System::SynchroniseThread();
  while (network.mInBlock.load() != 0) {
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, "*** Blocking ***");
    Vantor::System::SuspendThread(10);
  }
  network.mPerformance.Clear();
}

Network::Lock::~Lock() {
  if (--mNetwork.mLockCount != 0) return;
  mNetwork.Update();
  mNetwork.mProcessors.Collect();
  // Enabled last, once the edits made under the lock have been through the update.
  mNetwork.mEnabledMask.store(kAllEnabled);
}

}  // namespace Nodal::Core

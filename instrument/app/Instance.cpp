/*
 * Builds one plug-in instance around a document network, tears it down again and passes the host's
 * calls on to it. The constructor creates the modules and has the engine built and attached; the
 * host then sets channels, buffer size and sample rate before blocks arrive in OnProcess. The
 * buffer size and sample rate go both to the network and to atomics, which the audio thread reads
 * to cut long blocks into pieces. Wiring, session storage and history steps are left to Private,
 * which works on the same members. Destruction undoes the construction in reverse.
 */
#include "instrument/app/Instance.h"

#include "audio/network/EventStream.h"
#include "audio/network/Log.h"
#include "audio/network/StereoStream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Node.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Platform.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/app/Views.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/iComponent.h"
#include "shell/Analytics.h"
#include "shell/Library.h"

#include <algorithm>
#include <cstring>

namespace Plexa {

using HostEvents = Instance::HostEvents;
using Vantor::System::AudioPlugin;

namespace {

Vantor::Array<unsigned char> Ask(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  return Callback(id, argument);
}

/// The first byte of an answer; 0 when it is empty.
std::uint8_t FirstByte(const Vantor::Array<unsigned char>& answer) noexcept {
  return answer.Empty() ? 0 : answer[0];
}

}  // namespace

// The count is one byte of the answer, so it is at most 255. A null instance sends no bytes at
// all, not a null address.
std::uint8_t Instance::Private::AskParameterCount(const Instance* instance) {
  if (!instance) return FirstByte(Ask(kParameterCountRequest, {}));
  return FirstByte(Ask(kParameterCountRequest, WriteAddress(instance).GetView()));
}

// Members initialise in the order the class declares them, whatever the order here. The shared
// state must come before the network, and the network before the modules, which are constructed on
// it.
Instance::Instance(Vantor::System::Instance& host, const Engine::Class& engineClass, Vantor::WStringView vendor)
    : ORV::Instance(host, engineClass.GetRoot().GetID(), vendor, engineClass.GetName(), true),
      mPluginMode(Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone),
      mGlobal(&GlobalImpl::Aquire()),
      mNetwork(new (Vantor::Heap{}) Nodal::Network(GetLibrary().GetResourcePool())),
      mHostInput(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Nodal::ExtIn>(*mNetwork)),
      mHostOutput(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Nodal::ExtOut>(*mNetwork)),
      mAudition(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*mNetwork)),
      mSessionListener(GetSettings(), [this](unsigned int notification) {
        Private::OnPropertySetNotification(notification, *this);
      }) {
  // Must run first: it sets mEngine, which the lines below dereference.
  Private::CreateEngine(*this);
  Nodal::Core::Access engine(*mEngine);
  mAssignments = Engine::AssignmentManager::Create(*this, engine, Private::AskParameterCount(this));
  // One less than the current count makes the first Connect see a change and report the delay,
  // even if nothing has moved since. A count of 0 wraps to 0xFFFFFFFF, which still differs.
  mLastNetworkChange = mNetwork->GetChangeCount() - 1;
  // Both event buffers get their full size here because ProcessInPieces fills them on the audio
  // thread, where it must not allocate.
  mPieceEvents.SetSize(kMaxPieceEvents);
  mBlockOutEvents.SetSize(kMaxPieceEvents);
  GetLibrary().GetAnalytics().SetProperty(kVersionProperty,
                                          GetViews().GetVersionString(engineClass.GetVersion()).GetView());
  // With the flag set, the engine's notifications lead to Connect. Without it mWiringListener
  // stays null, and wiring follows from OnSetIO and SetRecorder alone.
  if (kIsPlexa) {
    mWiringListener = new (Vantor::Heap{}) Vantor::SignalListener<unsigned int>(
        mEngine->GetPropertySet(), [this](unsigned int notification) { Private::Connect(notification, *this); });
  } else {
    mHostInput->Play(true);
  }
  mNetwork->EnableAutoRefresh(true);
  mNetwork->Refresh();
}

void Instance::OnDeinit() {
  // Held apart: a component that closes may add or remove others.
  Vantor::Array<Vantor::Reference<Nodal::Component>> components;
  // The references keep a component alive for the second loop even if closing another one takes it
  // out of the engine.
  for (Nodal::Component& component : mEngine->GetComponents()) components.Append(Vantor::Reference<Nodal::Component>(&component));
  for (const Vantor::Reference<Nodal::Component>& component : components) Engine::iComponent::Of(*component).OnClose();
  ORV::Instance::OnDeinit();
}

Instance::~Instance() {
  Notify(kClosing);
  {
    // The modules leave in the reverse of the order they joined: recorder, engine, audition, host
    // output, host input. The block ends the transaction and the access before the network
    // refreshes.
    Nodal::Core::Access root(mNetwork->GetRoot());
    const Nodal::Transaction transaction(*mNetwork);
    if (mRecorder.Get()) mRecorder->Detach(root);
    mEngine->Detach(root);
    mAudition->Detach(root);
    mHostOutput->Detach(root);
    mHostInput->Detach(root);
  }
  mNetwork->Refresh();
  // The listener goes before the engine whose property set it listens to, and the assignments,
  // created on the engine, go before it too.
  mWiringListener = nullptr;
  mAssignments = nullptr;
  mEngine = nullptr;
  mAudition = nullptr;
  mRecorder = nullptr;
  mHostOutput = nullptr;
  mHostInput = nullptr;
  // The network needs the network library, which the state keeps.
  mNetwork = nullptr;
  mGlobal = nullptr;
}

void Instance::OnSetIO(unsigned int inputs, unsigned int outputs) {
  const Nodal::Core::Network::Lock lock(*mNetwork);
  Nodal::Core::Access root(mNetwork->GetRoot());
  mHostInput->SetIO(root, inputs);
  mHostOutput->SetIO(root, outputs);
  // The sizes are read back from the host modules, not taken from the arguments, since
  // ProcessInPieces hands these arrays to ProcessPiece, which copies as many pointers as the
  // modules have channels.
  mPieceInputs.SetSize(mHostInput->GetNumInputChannel());
  mPieceOutputs.SetSize(mHostOutput->GetNumOutputChannel());
  Private::Connect(Nodal::Module::kChanged, *this);
}

void Instance::OnSetBufferSize(unsigned int frames) {
  mNetwork->SetVariable(Nodal::Core::kBufferSize, static_cast<std::int32_t>(frames));
  // At least 1, because ProcessInPieces advances by this value: with 0, a block of 64 frames would
  // never end.
  mBufferSize.store(std::max(frames, 1u), std::memory_order_relaxed);
}

void Instance::OnSetSampleRate(float rate) {
  mNetwork->SetVariable(Nodal::Core::kSampleRate, rate);
  // The audio thread needs this copy to turn a frame offset into beats. Relaxed order is enough,
  // as no other data depends on it.
  mSampleRate.store(rate, std::memory_order_relaxed);
}

void Instance::OnGetParameterInfo(unsigned int index, Vantor::CString& name) const {
  // For an index that is no slot, name keeps what the caller put in it.
  if (index >= mAssignments->GetNumParameter()) return;
  mAssignments->GetParameterInfo(static_cast<std::uint8_t>(index), name);
}

float Instance::OnGetParameterValue(unsigned int index) const {
  // An index past the slots used to answer for slot index & 0xFF.
  if (index >= mAssignments->GetNumParameter()) return 0.0f;
  return mAssignments->GetParameterValue(static_cast<std::uint8_t>(index));
}

void Instance::OnSetParameterValue(unsigned int index, float value) {
  if (index >= mAssignments->GetNumParameter()) return;
  mAssignments->SetParameterFromHost(static_cast<std::uint8_t>(index), value);
}

void Instance::OnProcess(unsigned int frames, const HostEvents& input, HostEvents& output, const float* const* inputs,
                         float* const* outputs) noexcept {
  // Read once, so a size change from the main thread cannot alter the split halfway through a
  // block. With 512, a block of 512 runs directly on the host's pointers and one of 513 runs as
  // 512 and 1.
  const unsigned int piece = mBufferSize.load(std::memory_order_relaxed);
  if (frames <= piece) {
    Private::ProcessPiece(*this, frames, input, output, inputs, outputs);
    return;
  }
  // The host modules copy at most their streams' length: a longer block
  // used to leave the rest of the output unwritten.
  Private::ProcessInPieces(*this, frames, piece, input, output, inputs, outputs);
}

Vantor::Reference<Vantor::GLX::Object> Instance::OnCreateEditor() { return GetViews().CreateMainView(*this, GetEngine()); }

void Instance::Undo() { Private::StepHistory(*this, false); }

void Instance::Redo() { Private::StepHistory(*this, true); }

void Instance::SetRecorder(Nodal::Module* module) {
  {
    Nodal::Core::Access root(mNetwork->GetRoot());
    const Nodal::Transaction transaction(*mNetwork);
    if (module) {
      mRecorder = module;
      module->Attach(root);
    } else if (mRecorder.Get()) {
      mRecorder->Detach(root);
      mRecorder = nullptr;
    }
  }
  // A recorder adds nothing to the counted pins, so the signature would match and Connect would
  // skip the wiring. A computed signature has bit 32 set, so 0 never matches.
  mSignature = 0;
  Private::Connect(Nodal::Module::kChanged, *this);
}

// The address decides the type: value must point to a pointer of that module or network class. The
// answer is a raw pointer with no reference taken for the caller.
void Instance::OnGetProperty2(Vantor::Address address, void* value) {
  if (address == Vantor::Address::Of<Nodal::Network>(kInstanceNetworkProperty)) {
    *static_cast<Nodal::Network**>(value) = mNetwork.Get();
    return;
  }
  if (address == Vantor::Address::Of<Nodal::Module>(kInstanceModuleProperty)) {
    *static_cast<Nodal::Module**>(value) = mEngine.Get();
    return;
  }
  ORV::Instance::OnGetProperty2(address, value);
}

}  // namespace Plexa

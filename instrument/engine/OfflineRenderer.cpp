/*
 * Renders a list of jobs through one module in a private network, away from the calling thread.
 * Render connects the module between the renderer's own input and output, starts a low-priority
 * worker on ProcessRT and starts a clock. The worker and the clock's thread meet through two
 * atomics: mDecodeRequest asks for a state to be decoded into the module, and mDone ends the
 * render and lets OnClock deliver the completion. No lock guards the job list; the methods that
 * use it here wait for the worker first.
 */
#include "instrument/engine/OfflineRenderer.h"

#include "audio/network/Log.h"
#include "audio/network/Network.h"
#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/primitives/Atomic.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/OfflineRendererImpl.h"
#include "shell/Library.h"

#include <utility>

namespace Plexa::Engine {

namespace {

using Vantor::Data::Detail::Setter;

template <class T>
T Read(Vantor::Data::Dynamic& settings, Vantor::Key32 key, const T& fallback) {
  return Setter<T>::Get(settings, key, fallback);
}

}  // namespace

// Settings are looked up under these keys, so a changed value stops the build instead of making
// lookups miss.
static_assert(OfflineRenderer::kBeatsKey.GetValue() == 0x0CE25FB4u && OfflineRenderer::kNoteKey.GetValue() == 0x7C89BC9Bu &&
              OfflineRenderer::kVelocityKey.GetValue() == 0x3C88A134u &&
              OfflineRenderer::kLoopKey.GetValue() == 0x7C88A33Fu);

// The library must exist before the call, since its resource pool feeds the network that each
// renderer gets for itself.
Vantor::Reference<OfflineRenderer> OfflineRenderer::Create(Vantor::WStringView name) {
  VANTOR_ASSERT(ORV::Library::Exists());
  auto& network = *new (Vantor::Heap{}) Nodal::Network(ORV::global->GetResourcePool());
  return Vantor::Reference<OfflineRenderer>(*new (Vantor::Heap{}) OfflineRendererImpl(name, network));
}

// note and velocity spell out their type because the literals 60 and 127 would otherwise make T an
// int and the lookup one for a different type.
OfflineRendererImpl::Settings::Settings(Vantor::Data::Dynamic& settings)
    : tempo(Read(settings, kRenderTempoKey, 2.0)),
      beats(Read(settings, kBeatsKey, 4.0)),
      tail(Read(settings, kRenderTailKey, false)),
      note(Read<std::uint8_t>(settings, kNoteKey, 60)),
      velocity(Read<std::uint8_t>(settings, kVelocityKey, 127)) {
  // Without a stored loop the member keeps its initial value.
  if (const auto* box = Setter<Loop>::Find(settings, Setter<Loop>::AddressOf(kLoopKey))) loop = box->GetValue();
}

OfflineRendererImpl::OfflineRendererImpl(Vantor::WStringView name, Nodal::Network& network)
    : OfflineRenderer(network), mName(name), mRoot(network.GetRoot()) {
  mHostInput = new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtIn>(network);
  mInput = new (Vantor::Heap{}) Input(network);
  mOutput = new (Vantor::Heap{}) Output(network);
  // Module::Compensate reads this variable as its buffer capacity, so it is set before anything is
  // attached.
  network.SetVariable(Nodal::Core::kBufferSize, static_cast<std::int32_t>(kBlockSize));
  const Nodal::Transaction transaction(network);
  mHostInput->Attach(mRoot);
  mInput->Attach(mRoot);
  mOutput->Attach(mRoot);
  mHostInput->GetEventPin(0).AddDestination(mRoot, mInput->GetInput());
  mHostInput->Play(true);
}

OfflineRendererImpl::~OfflineRendererImpl() {
  mDone.store(true, std::memory_order_release);
  // Worker and clock have to be finished before the modules are detached, or a render or a tick
  // could still reach them.
  mWorker->Wait();
  mClock.Stop();
  mHostInput->Detach(mRoot);
  mInput->Detach(mRoot);
  mOutput->Detach(mRoot);
  mHostInput = nullptr;
  mInput = nullptr;
  mOutput = nullptr;
  GetNetwork().Refresh();
}

void OfflineRendererImpl::ClearJobs() {
  WaitForWorker();
  mJobs.Clear();
}

// The job gets a settings object of its own, built from the const one passed in, because the
// worker writes its results there.
void OfflineRendererImpl::AddJob(JobType type, Vantor::WStringView name, const Vantor::Data::Dynamic& settings) {
  WaitForWorker();
  mJobs.Append(Job(type, Vantor::WString(name), Vantor::Reference<Vantor::Data::Dynamic>(
                                                    *new (Vantor::Heap{}) Vantor::Data::Dynamic(settings))));
}

void OfflineRendererImpl::EnumerateJobs(const Vantor::FnOfType<void(const Job& job)>& visit) {
  // The worker writes the settings' results.
  WaitForWorker();
  for (const Job& job : mJobs) visit(job);
}

void OfflineRendererImpl::Render(Module& module, const Completion& completion) {
  WaitForWorker();
  {
    const Nodal::Transaction transaction(GetNetwork());
    // Rendering the same module again skips the detach and attach, but the connections are still
    // rebuilt from its present pins.
    if (mModule.Get() != &module) {
      if (mModule.Get()) mModule->Detach(mRoot);
      mModule = &module;
      module.SetUID(1);
      module.Attach(mRoot);
    }
    Connect(module);
  }
  // A clock still running means the previous render's completion may not have been delivered.
  // Ticking by hand gives it the chance before mCompletion is overwritten.
  if (mClock.IsRunning()) OnClock(this);
  mCompletion = completion;
  mDone.store(false, std::memory_order_relaxed);
  mProgress.store(0.0f, std::memory_order_relaxed);
  // With no jobs there is no worker, yet the completion still arrives through the clock, as it
  // does after a real render.
  if (mJobs.Empty())
    mDone.store(true, std::memory_order_release);
  else
    mWorker = Vantor::System::Task::Create([this](const Vantor::System::Task::RunFlagStruct&) { ProcessRT(); },
                                           Vantor::System::kPriorityLow);
  mClock.Start_(this, &OnClock);
}

void OfflineRendererImpl::Connect(Module& module) {
  // Dropped first, so that repeated renders do not leave the input connected to earlier pins.
  mInput->GetOutput().RemoveDestinations(mRoot);
  // Events go to the first event input that accepts the connection; the others stay unconnected.
  for (Nodal::Core::Pin* pin : CollectPins(module, true, &Nodal::EventStream::kObjectType))
    if (mInput->GetOutput().AddDestination(mRoot, *pin)) break;
  const Vantor::Array<Nodal::Core::Pin*> outputs = CollectPins(module, false, &Nodal::StereoStream::kObjectType);
  // One output pin for each stereo output, matched by index: three outputs use pins 0, 1 and 2.
  mOutput->SetPinCount(outputs.GetSize());
  for (unsigned int i = 0; i < outputs.GetSize(); ++i) outputs[i]->AddDestination(mRoot, mOutput->GetPin(i));
}

// Belongs on the thread that may decode into the module, since it serves requests itself while it
// waits. It does not deliver the completion; that remains with OnClock.
void OfflineRendererImpl::WaitForWorker() {
  if (!mWorker->IsBusy()) return;
  Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogTrace, "OfflineRenderer not complete");
  // The worker may be waiting for a decode that only this thread can make.
  while (mWorker->IsBusy()) {
    if (mDecodeRequest.load(std::memory_order_acquire)) ServeDecodeRequest();
    Vantor::System::SuspendThread(1);
  }
  mWorker->Wait();
}

void OfflineRendererImpl::OnClock(void* context) {
  OfflineRendererImpl& renderer = *static_cast<OfflineRendererImpl*>(context);
  if (renderer.mDone.load(std::memory_order_acquire)) {
    // The completion may let the renderer go.
    const Vantor::Reference<OfflineRendererImpl> held(renderer);
    // mDone can be seen before the task has quite returned, hence the wait.
    renderer.mWorker->Wait();
    // Stopped before the completion is called: one that starts another render would otherwise have
    // its new clock stopped.
    renderer.mClock.Stop();
    // Emptied before the call, so it runs once and a completion set from inside it is not lost.
    const Completion completion = std::exchange(renderer.mCompletion, Completion());
    if (completion) completion(renderer.mPeakDivisor);
    return;
  }
  if (renderer.mDecodeRequest.load(std::memory_order_acquire)) renderer.ServeDecodeRequest();
}

void OfflineRendererImpl::ServeDecodeRequest() {
  Vantor::System::SynchroniseThread();
  // Taken out of the member so that one state is not decoded twice. It may be null, and then only
  // the network is refreshed.
  const Vantor::Reference<ByteBlock, false> state = std::exchange(mPendingState, nullptr);
  if (state.Get()) {
    const Nodal::TransactionContext context(kContextRender);
    Vantor::Data::Decoder decoder(state->GetValue());
    mModule->Decode(decoder);
  }
  GetNetwork().Refresh();
  Vantor::System::SynchroniseThread();
  // Cleared last and with release order: a worker that reads false with acquire order also sees
  // the decoded state and the refreshed network.
  mDecodeRequest.store(false, std::memory_order_release);
}

}  // namespace Plexa::Engine

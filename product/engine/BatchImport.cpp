/*
 * Runs a batch import as a thread-pool job with a private network and engine. StartBatchImport
 * prepares on the main thread what the worker shares, then wraps RunBatchImport as the job's body.
 * That builds a BatchImporter, picks the routine by kind and turns exceptions into a message,
 * which the finishing callback passes to the caller. The importer offers the routines their cancel
 * check, refresh, flush, save and unique preset names.
 */
#include "product/engine/BatchImport.h"

#include "audio/dsp/Library.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "framework/core/ScopeOf.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/ResourcePool.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/engine/SampleLoaders.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/LoopSuite.h"
#include "services/nimbus/Sample.h"
#include "shell/Library.h"

namespace Kerf {

// The members are built in the order they are declared, so the sample library is held before the
// network exists and is released after it.
BatchImporter::BatchImporter(Vantor::File::ResourcePool& pool, Vantor::WStringView source,
                             Vantor::WStringView destination, bool embed)
    : mPool(pool),
      mSamples(DSP::AquireLibrary(pool, &Plexa::Nimbus::Detail::CreateSample)),
      mNetwork(new (Vantor::Heap{}) Nodal::Network(pool)),
      mSource(source),
      mOutputRoot(GetOutputRoot(source, destination)),
      mEmbed(embed) {
  Nodal::Core::Access root(mNetwork->GetRoot());
  mEngine = &Engine::Create(*mNetwork);
  mEngine->SetUID(0);
  mEngine->Attach(root);
  // Nothing plays the engine; forced active, the network still builds its maps.
  mEngine->ForceActive(true);
}

// The engine is detached while the network still lives; the references are released only after
// this body.
BatchImporter::~BatchImporter() {
  Nodal::Core::Access root(mNetwork->GetRoot());
  mEngine->Detach(root);
}

// The trailing slash goes first, as otherwise the last name would be empty. Source "/a/Drums/" and
// destination "/out/" give "/out/Drums/". Nothing is put between destination and name, so
// destination must end in a slash.
Vantor::WString BatchImporter::GetOutputRoot(Vantor::WStringView source, Vantor::WStringView destination) {
  Vantor::WString root(destination);
  root.Append(Vantor::File::SplitFilename(Vantor::File::RemoveStroke(source)).Get<1>());
  root.Append(L'/');
  return root;
}

// Leaves by exception, so a routine can call it between items at any depth and RunBatchImport
// receives the message.
void BatchImporter::CheckRunning(const RunFlag& running) {
  if (!running.IsSet()) RaiseImportMessage("Cancelled");
}

void BatchImporter::Refresh() { mNetwork->Refresh(); }

void BatchImporter::FlushPool() {
  // Held until the flush returns; Flush takes the lock as its argument.
  const Vantor::File::FileSystem::Lock lock(mPool.GetFileSystem());
  mPool.Flush(lock);
}

bool BatchImporter::Save(Vantor::WStringView path) { return mEngine->Save(path, mEmbed); }

Vantor::WString BatchImporter::TakePresetPath(Vantor::WStringView path) {
  Vantor::WString taken(path);
  // A view into path, not into taken, so it stays valid while the loop replaces taken.
  const Vantor::WStringView folder = Vantor::File::SplitFilename(path).Get<0>();
  // Repeats until the name is free: a third request for x.kf steps past both names already given.
  // Only names handed out by this import are compared.
  while (mTaken.Search(taken) != decltype(mTaken)::kNotFound) {
    Vantor::WString next(folder);
    next.Append(Vantor::File::IncrementFileNumber(taken.GetView()).GetView());
    taken = static_cast<Vantor::WString&&>(next);
  }
  mTaken.Insert(taken);
  return taken;
}

bool RunBatchImport(BatchImport kind, Vantor::File::ResourcePool& pool, Vantor::WStringView source,
                    Vantor::WStringView destination, bool embed, const BatchImporter::RunFlag& running,
                    float& progress, Vantor::WString& message) {
  // The network's value of the worker thread, as the network library's own.
  const Vantor::Detail::ScopeOf<unsigned int> scope(1u);
  // Created after the scope value and so destroyed before it, which keeps that value set while the
  // engine is detached.
  Vantor::Reference<BatchImporter> importer(new (Vantor::Heap{}) BatchImporter(pool, source, destination, embed));
  try {
    // kind indexes the table directly, so it must be one of the enum's two values.
    return kBatchImportFns[kind](importer, running, progress);
  } catch (const Vantor::CString& raised) {
    Vantor::DecodeUTF8(raised.GetView(), message);
  } catch (...) {
    // Catches whatever else is raised, so no exception from the routine leaves the job's body.
    message = Vantor::WString(Vantor::WStringView(L"The import ended with an error"));
  }
  return false;
}

Vantor::Reference<ORV::ThreadPool::Job> StartBatchImport(BatchImport kind, Vantor::WStringView source,
                                                         Vantor::WStringView destination, bool embed,
                                                         const BatchImportDone& done) {
  ORV::ThreadPool& threads = ORV::ThreadPool::Aquire();
  // The shell library keeps the pool as long as it lives.
  Vantor::Reference<Vantor::Object> kept(&threads);
  ORV::global->OnStoreObject(Vantor::Address::Of<ORV::ThreadPool>(Vantor::Key32()), kept);
  // The workers' loads share the shell's binding: a worker may not give the shell one.
  if (kind == kImportREX) Plexa::Engine::BindREX();
  using Message = Vantor::ObjectOf<Vantor::WString>;
  // Shared by both callbacks: the body writes it on the worker, and the finishing callback reads
  // it after the body has ended.
  Vantor::Reference<Message> message(new (Vantor::Heap{}) Message());
  Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
  // The paths are copied, since the caller's views need not last until the worker runs.
  const ORV::ThreadPool::Body body = [kind, &pool, from = Vantor::WString(source), to = Vantor::WString(destination),
                                      embed, message](const BatchImporter::RunFlag& running, float& progress) {
    return RunBatchImport(kind, pool, from.GetView(), to.GetView(), embed, running, progress, *message);
  };
  const ORV::ThreadPool::Done finished = [message, done](bool result) {
    // What the loaders told every instance from the worker ("Could not load REX library").
    Plexa::DeliverGlobalNotifications();
    done(result, message->GetView());
  };
  return ORV::ThreadPool::CreateJob(body, finished);
}

}  // namespace Kerf

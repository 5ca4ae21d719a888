#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "shell/ThreadPool.h"

#include <cstdint>

namespace Nodal {
class Network;
}

namespace Vantor::File {
class ResourcePool;
}

namespace Kerf {

class Engine;

/// The kinds of batch import, an index into kBatchImportFns.
enum BatchImport : std::uint32_t {
  /// A folder tree of REX and RX2 files, one preset each.
  kImportREX = 0,
  /// A loop-suite library: "data.xml" and a folder per loop.
  kImportLoopSuite = 1,
};

/// The job's end on the main thread: whether every item was imported, and
/// why not ("n of m files failed", "Cancelled", a loop-suite message).
using BatchImportDone = Vantor::FnOfType<void(bool result, Vantor::WStringView message)>;

/// Starts converting source (a folder ending in "/") into presets below
/// destination + the source folder's name + "/", on a worker of the shell's
/// thread pool, with a private network and slice engine; with embed the
/// presets hold their sample files. Keep the job to hear of its end (done,
/// on the main thread) and to read its progress (0 to 1); AbortJob cancels
/// it within one file or loop. Main thread.
Vantor::Reference<ORV::ThreadPool::Job> StartBatchImport(BatchImport kind, Vantor::WStringView source,
                                                         Vantor::WStringView destination, bool embed,
                                                         const BatchImportDone& done);

/// The working state of one import, on its worker thread: the private
/// network and engine, the folders, and what has been done so far.
class BatchImporter final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(BatchImporter, Vantor::Object, "Kerf::BatchImporter")
 public:
  using RunFlag = ORV::ThreadPool::RunFlag;

  /// A network and engine on pool, whose samples come from the online
  /// client's sample library, as in the plug-in.
  BatchImporter(Vantor::File::ResourcePool& pool, Vantor::WStringView source, Vantor::WStringView destination,
                bool embed);
  ~BatchImporter() override;
  BatchImporter(const BatchImporter&) = delete;
  BatchImporter& operator=(const BatchImporter&) = delete;

  /// destination + the last folder name of source + "/".
  static Vantor::WString GetOutputRoot(Vantor::WStringView source, Vantor::WStringView destination);
  /// Raises "Cancelled" once the run flag is cleared.
  static void CheckRunning(const RunFlag& running);

  Engine& GetEngine() const noexcept { return *mEngine; }
  Nodal::Network& GetNetwork() const noexcept { return *mNetwork; }
  /// Refreshes the private network, so superseded processors go.
  void Refresh();
  /// Releases the pooled items only the pool still holds.
  void FlushPool();
  /// Saves the engine as a preset at path, its extension made "kf".
  bool Save(Vantor::WStringView path);
  /// path, or the next numbered name beside it when this import already
  /// wrote a preset there (x.rex and x.rx2 both make x.kf); noted as taken.
  Vantor::WString TakePresetPath(Vantor::WStringView path);

  const Vantor::WString& GetSource() const noexcept { return mSource; }
  const Vantor::WString& GetOutputRoot() const noexcept { return mOutputRoot; }
  bool IsEmbedding() const noexcept { return mEmbed; }

  /// REX and RX2 files found by the counting pass, processed, and failed.
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  std::uint32_t failed = 0;

 private:
  Vantor::File::ResourcePool& mPool;
  Vantor::Reference<Vantor::Object> mSamples;
  Vantor::Reference<Nodal::Network, false> mNetwork;
  Engine* mEngine = nullptr;
  Vantor::WString mSource;
  Vantor::WString mOutputRoot;
  bool mEmbed = false;
  /// The preset paths this import wrote, so that none is overwritten.
  Vantor::Sequence<Vantor::WString, Vantor::Detail::Null> mTaken;
};

/// A batch-import routine: true when every item was imported; raises a
/// message (a Vantor::CString) to end the job.
using BatchImportFn = bool (*)(Vantor::Reference<BatchImporter> importer, const BatchImporter::RunFlag& running,
                               float& progress);
bool RunRexImport(Vantor::Reference<BatchImporter> importer, const BatchImporter::RunFlag& running, float& progress);
bool RunLoopSuiteImport(Vantor::Reference<BatchImporter> importer, const BatchImporter::RunFlag& running,
                        float& progress);
/// By kind.
inline constexpr BatchImportFn kBatchImportFns[2] = {&RunRexImport, &RunLoopSuiteImport};

/// The body of an import job: builds the importer, runs the kind's routine
/// and turns a raised message into message. Worker thread.
bool RunBatchImport(BatchImport kind, Vantor::File::ResourcePool& pool, Vantor::WStringView source, Vantor::WStringView destination, bool embed,
                    const BatchImporter::RunFlag& running, float& progress, Vantor::WString& message);

}  // namespace Kerf

#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "instrument/engine/OfflineRenderer.h"
#include "instrument/ui/AbstractSelection.h"

#include <cstdint>

namespace Kerf {
class Engine;
}

namespace Kerf::Editor {

/// The audio of one export: an offline renderer at the export's rate, depth
/// and clock, its jobs (the selected slices, or the loop), and what is done
/// once every file is written. The render
/// plays a private copy of the engine in which the exported slices are
/// keyed 0, 1, 2 ... in job order, so that a slice without a key of its own
/// sounds too; more than kBatch slices render kBatch at a time, one render
/// after the other. Main thread only.
///
///   ExportRender& render = *new (Vantor::Heap{}) ExportRender(engine, 0.0f, 24);
///   render.AddSlices(selection, folder);
///   render.Start(false, [] { /* every file written */ });
class ExportRender : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ExportRender, Vantor::Object, "Kerf::Editor::ExportRender")
 public:
  using Renderer = Plexa::Engine::OfflineRenderer;
  using Job = Renderer::Job;

  /// Slices one render plays, one key each.
  static constexpr unsigned int kBatch = 128;
  static constexpr std::uint32_t kDefaultBitDepth = 24;
  /// Clock ticks per quarter note of a network without PPQ.
  static constexpr std::int32_t kDefaultPPQ = 384;

  /// A renderer at rate (0: the engine network's SampleRate) and bitDepth,
  /// its PPQ the engine network's; the engine must outlive the render.
  ExportRender(Engine& engine, float rate, std::uint32_t bitDepth);
  /// Waits for a running render.
  ~ExportRender() override;

  /// A note job per slice of selection with a slice entry, in selection
  /// order: "<sample name> Slice NN.wav" in folder, NN the slice's order + 1.
  void AddSlices(const Plexa::AbstractSelection& selection, Vantor::WStringView folder);
  /// The loop's clock job into path, its extension made "wav".
  void AddLoop(Vantor::WStringView path);
  /// Every job, in the order the files are listed and rendered.
  const Vantor::Array<Job>& GetJobs() const noexcept { return mJobs; }

  /// Renders the jobs with the loop (loop) or the slices playing; done, when
  /// set, runs after the last file, on the main thread in the GUI's access.
  void Start(bool loop, Vantor::FnOfType<void()> done = {});
  /// Whether the last file is written and done has run.
  bool IsDone() const noexcept { return mFinished; }
  Renderer& GetRenderer() const noexcept { return *mRenderer; }

 private:
  /// The next batch of jobs into the renderer, its slices keyed in the copy, rendered.
  void RenderBatch();
  void OnBatchDone();

  Engine& mEngine;
  Vantor::Reference<Renderer> mRenderer;
  Vantor::Array<Job> mJobs;
  static constexpr std::uint32_t kNoSlice = 0xFFFFFFFFu;

  /// The slice order of each job; kNoSlice for the loop.
  Vantor::Array<std::uint32_t> mOrders;
  Vantor::Reference<Engine, false> mCopy;
  Vantor::FnOfType<void()> mDone;
  unsigned int mNext = 0;
  bool mFinished = false;
};

}  // namespace Kerf::Editor

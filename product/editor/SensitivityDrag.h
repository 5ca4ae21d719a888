#pragma once

#include "audio/network/Transaction.h"
#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "product/engine/Engine.h"
#include "shell/ThreadPool.h"

#include <optional>

namespace Kerf::Editor {

/// The sensitivity knob's drag: one undo step "Set Sensitivity" from Begin
/// to End, the loop sliced again for every move, its slice starts searched
/// on a worker of the shell's thread pool so that the ticks go on meanwhile.
/// At most one search is in flight; a move during it waits, and a later move
/// replaces a waiting one, so the latest value wins. Each result is applied
/// on the main thread when it lands (Engine::Detection), inside the drag's
/// step, and then landed is called. A drag that ends with a search in flight
/// keeps its step open until the last result has landed; a move outside a
/// drag is a step of its own. Main thread.
///
///   SensitivityDrag drag(engine, [] { /* show the new slices */ });
///   drag.Begin(); drag.Move(0.4f); drag.Move(0.6f); drag.End();
class SensitivityDrag {
 public:
  using Landed = Vantor::FnOfType<void()>;
  /// Runs on the worker before each search: tests hold the search back with it.
  using Hold = void (*)();

  SensitivityDrag(Engine& engine, const Landed& landed);
  /// As Stop.
  ~SensitivityDrag();
  SensitivityDrag(const SensitivityDrag&) = delete;
  SensitivityDrag& operator=(const SensitivityDrag&) = delete;

  /// Opens the step; a previous drag's result still due is applied now.
  void Begin();
  void Move(float sensitivity);
  void End();
  /// Files the open step at once; a result still due is never applied.
  void Stop();
  /// A drag is open or a result is still due: the knob shows the drag's value, not the engine's.
  bool IsActive() const noexcept { return mStep.has_value() || mJob.Get() != nullptr; }

  /// hold runs before every search from now on (null: none).
  static void SetHold(Hold hold) noexcept;

 private:
  void Start(float sensitivity);
  /// The completion of the search in flight.
  void Land();
  /// Applies what is still due on the main thread: the value waiting, else the one in flight.
  void Settle();

  Engine& mEngine;
  Landed mLanded;
  std::optional<Nodal::Transaction> mStep;
  /// The search in flight, its value, and its job on the pool.
  Vantor::Reference<Engine::Detection, false> mSearch;
  float mSearchValue = 0.0f;
  Vantor::Reference<ORV::ThreadPool::Job, false> mJob;
  /// The latest move made while a search was in flight.
  std::optional<float> mWaiting;
  /// End came while a result was due: the step closes when the last lands.
  bool mEnded = false;
};

}  // namespace Kerf::Editor

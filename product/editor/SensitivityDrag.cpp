/*
 * Searches for slice starts on a worker while a sensitivity is dragged and applies each outcome on
 * the main thread. A non-null mJob means a search is due: Move then only parks its value in
 * mWaiting, and End only sets mEnded. Land clears the job, applies the result, and then starts the
 * parked value or closes the step. The worker's function captures the search alone, not this
 * object.
 */
#include "product/editor/SensitivityDrag.h"

#include <atomic>

namespace Kerf::Editor {

namespace {

constexpr Vantor::WStringView kStepName{L"Set Sensitivity", 15};

std::atomic<SensitivityDrag::Hold> gHold{nullptr};

}  // namespace

SensitivityDrag::SensitivityDrag(Engine& engine, const Landed& landed) : mEngine(engine), mLanded(landed) {}

SensitivityDrag::~SensitivityDrag() { Stop(); }

void SensitivityDrag::SetHold(Hold hold) noexcept { gHold.store(hold, std::memory_order_release); }

void SensitivityDrag::Begin() {
  if (mJob.Get()) Settle();
  mStep.reset();
  mEnded = false;
  // The engine's network at the time: a preset's open may have moved it.
  mStep.emplace(mEngine.GetNetwork(), kStepName);
}

void SensitivityDrag::Move(float sensitivity) {
  if (mJob.Get()) {
    mWaiting = sensitivity;
    return;
  }
  Start(sensitivity);
}

void SensitivityDrag::End() {
  if (mJob.Get()) {
    mEnded = true;
    return;
  }
  mStep.reset();
}

void SensitivityDrag::Stop() {
  // Without our reference the pool never calls the completion; the search
  // itself holds all it reads.
  mJob = nullptr;
  mSearch = nullptr;
  mWaiting.reset();
  mEnded = false;
  mStep.reset();
}

void SensitivityDrag::Start(float sensitivity) {
  const Vantor::Reference<Engine::Detection> search = mEngine.PrepareDetect(sensitivity);
  mSearch = search.Get();
  mSearchValue = sensitivity;
  mJob = ORV::ThreadPool::CreateJob(
             [search](const ORV::ThreadPool::RunFlag&, float&) {
               if (const Hold hold = gHold.load(std::memory_order_acquire)) hold();
               search->Search();
               return true;
             },
             [this](bool) { Land(); })
             .Get();
}

void SensitivityDrag::Land() {
  const Vantor::Reference<Engine::Detection, false> search = mSearch;
  mSearch = nullptr;
  mJob = nullptr;
  search->Apply();
  // A parked value goes first and leaves mEnded set, so the step stays open for it. With moves
  // 0.4, 0.5, 0.6 and End before the first landing, 0.4 is applied, 0.6 is searched, and its
  // landing closes the step.
  if (mWaiting) {
    const float next = *mWaiting;
    mWaiting.reset();
    Start(next);
  } else if (mEnded) {
    mEnded = false;
    mStep.reset();
  }
  mLanded();
}

void SensitivityDrag::Settle() {
  const float value = mWaiting.value_or(mSearchValue);
  mJob = nullptr;
  mSearch = nullptr;
  mWaiting.reset();
  mEnded = false;
  // Runs before the step is reset, so the result is filed in the drag it belongs to.
  mEngine.Detect(value);
  mStep.reset();
  mLanded();
}

}  // namespace Kerf::Editor

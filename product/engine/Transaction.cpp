/*
 * Counts open engine transactions, so that the slices edits left too short are removed once, when
 * the outermost one ends.
 */
#include "product/engine/EngineImpl.h"

namespace Kerf {

Engine::Transaction::Transaction(Engine& engine, Vantor::WStringView label)
    : mEngine(engine), mTransaction(engine, label) {
  ++EngineImpl::Of(engine).mNesting;
}

Engine::Transaction::~Transaction() {
  EngineImpl& engine = EngineImpl::Of(mEngine);
  // A count of 2 drops to 1 here; the outer transaction then finds 1 and cleans up.
  if (engine.mNesting > 1) {
    --engine.mNesting;
    return;
  }
  // Still nested while the cleanup runs, so its own steps join this one.
  engine.RemoveShortSlices();
  engine.mNesting = 0;
}

void EngineImpl::RemoveShortSlices() {
  Vantor::Reference<Sampler::Group, false> group(GetComponent().GetGroups().GetFirstGroup());
  while (group.Get()) {
    // Fetched before RemoveSlice may take the group away.
    Vantor::Reference<Sampler::Group, false> next(group->GetPrevious());
    if (CalculateBounds(*group).Get<2>() <= kShortestSlice) RemoveSlice(*group, true);
    group = next;
  }
}

}  // namespace Kerf

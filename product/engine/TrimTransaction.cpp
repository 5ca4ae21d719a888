/*
 * Lets a caller drag the trim of the engine's sample while the slices follow. The constructor
 * notes the trim and snapshots the slices, and each SetValue works from that snapshot, not from
 * the last step. In grid and split mode the slice function computes the positions anew; otherwise
 * the starts are pressed into the trim, and the destructor settles them through Restore.
 */
#include "product/engine/EngineImpl.h"

#include <algorithm>

namespace Kerf {

namespace {

class TrimTransactionImpl final : public Engine::TrimTransaction {
 public:
  explicit TrimTransactionImpl(EngineImpl& engine)
      : TrimTransaction(engine), mEngine(engine), mZone(&engine.GetSampleRef()), mZoneRecord(mZone->Begin()),
        mInitial(mZone->GetTrim()), mFrames(static_cast<std::int32_t>(mZone->GetSample().GetFrames())) {
    const SliceData settings = SliceData::Read(engine.GetPropertySet());
    const std::uint8_t mode = engine.GetSliceSettings().mode;
    if (mode == Engine::kGrid || mode == Engine::kSplit) {
      mFunction = EngineImpl::kSliceFns[mode].function;
      EngineImpl::Apply(engine, settings, true);
    }
    // Taken after Apply, so that SetValue pairs its slice function's results with the slices Apply
    // left.
    mSnapshot = engine.GetSlices();
  }

  ~TrimTransactionImpl() override {
    if (!mFunction) Restore();
  }

  Range GetInitValue() const override { return mInitial; }

  void SetValue(std::int32_t start, std::int32_t length) override {
    // The start goes first, since it limits the length: of 1000 frames, 1200 and 50 become 999 and
    // 1.
    start = std::clamp(start, 0, std::max(0, mFrames - 1));
    length = std::clamp(length, 1, mFrames - start);
    mZone->SetTrim(start, length);
    if (mFunction) {
      const EngineImpl::Transients list = mFunction(mEngine, SliceData::Read(mEngine.GetPropertySet()));
      // Paired by index; whatever either list has beyond the other is left alone.
      for (unsigned int i = 0; i < mSnapshot.slices.GetSize() && i < list.GetSize(); ++i)
        SetPosition(*mSnapshot.slices[i].value.group, list[i].frame, L"Set Position");
    } else {
      // With a trim of 100 to 150, starts 20, 120 and 400 become 100, 120 and 150; widening the
      // trim spreads them again, as the snapshot keeps the old starts.
      for (const auto& entry : mSnapshot.slices)
        SetPosition(*entry.value.group, std::clamp(entry.value.start, start, start + length), L"Set Position");
      SetPosition(GetFirstSlice(start), start, L"Set Position");
    }
    Nodal::Module::Notify(mEngine, Nodal::Module::kChanged);
    mEngine.UpdateKeyMap();
  }

  /// The snapshot slice that covers frame (the first group before the first start).
  Sampler::Group& GetFirstSlice(std::int32_t frame) const {
    const auto& slices = mSnapshot.slices;
    if (slices.Empty() || frame < slices[0].key) return *mEngine.GetComponent().GetGroups().GetFirstGroup();
    unsigned int at = slices.InsertionPoint(frame);
    return *slices[at > 0 ? at - 1 : 0].value.group;
  }

 private:
  void SetPosition(Sampler::Group& group, std::int32_t position, Vantor::WStringView label) {
    if (group.IsPendingDeletion()) return;
    mEngine.SetSliceProperty(group, kPosition, position, label);
  }

  /// On release: the slices get their starts back, those outside the trim go.
  void Restore() {
    for (unsigned int i = mSnapshot.slices.GetSize(); i > 0; --i) {
      const Engine::Slice& slice = mSnapshot.slices[i - 1].value;
      SetPosition(*slice.group, slice.start, L"Set Position");
    }
    const Range trim = mZone->GetTrim();
    // In 64 bits, as start plus length could overflow 32.
    const std::int64_t end = std::int64_t{trim.Get<0>()} + trim.Get<1>();
    // Must precede the discards: a slice from 20 that covers a trim start of 100 moves there and
    // stays, where its old start would have it discarded.
    if (!mSnapshot.slices.Empty()) SetPosition(GetFirstSlice(trim.Get<0>()), trim.Get<0>(), {});
    for (const auto& entry : mSnapshot.slices) {
      Sampler::Group& group = *entry.value.group;
      const std::int32_t start = CalculateBounds(group).Get<0>();
      if (!group.IsPendingDeletion() && (start < trim.Get<0>() || start >= end)) group.Discard(true);
    }
  }

  EngineImpl& mEngine;
  Vantor::Reference<Sampler::Zone> mZone;
  Vantor::Reference<Sampler::Zone::Record> mZoneRecord;
  Range mInitial;
  std::int32_t mFrames;
  // Null unless the mode is grid or split; the destructor restores only then.
  EngineImpl::SliceFn mFunction = nullptr;
  Engine::SliceMap mSnapshot;
};

}  // namespace

Vantor::Reference<Engine::TrimTransaction> Engine::TrimTransaction::Create(Engine& engine) {
  return new (Vantor::Heap{}) TrimTransactionImpl(EngineImpl::Of(engine));
}

}  // namespace Kerf

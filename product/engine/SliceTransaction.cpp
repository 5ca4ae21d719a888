/*
 * Carries one mouse drag on a slice value from press to release. Create resolves the engine from
 * the group and builds the transaction, whose constructor finds the slice's place in the map and
 * takes a snapshot of its values and limits. Each SetValue clamps the dragged value against that
 * snapshot, stores it in the group's settings, rebuilds the key map and notifies listeners. The
 * destructor then tidies the stored loop or length and rebuilds the key map once more.
 */
#include "product/engine/EngineImpl.h"
#include "product/engine/SliceLoop.h"

#include <algorithm>
#include <optional>

namespace Kerf {

namespace {

using Type = Engine::SliceTransaction::Type;

// Indexed by Type, so the order must match the enum.
constexpr const wchar_t* kLabels[Type::kTypes] = {L"Set Position", L"Set Length",   L"Set Loop",
                                                  L"Set Shift",    L"Set Fade Out", L"Set Tail"};

constexpr float kShortestFade = 1.0f;
constexpr float kLongestFade = 1000.0f;

Vantor::File::PropertySet& SettingsOf(Sampler::Group& group) { return group.GetSettings().GetProperties(); }

/// The slice's Loop pulled inside its bounds.
LoopValue ClampedLoopOf(Sampler::Group& group) {
  const auto bounds = CalculateBounds(group);
  const std::int32_t start = bounds.Get<0>(), length = bounds.Get<2>();
  LoopValue loop = ReadValue<LoopValue>(SettingsOf(group), Kerf::kLoop, DefaultLoop(start, length));
  // Only start and length are replaced; the flags and cross-fade keep their stored values.
  const ClampedLoop clamped = ClampLoop(start, length, loop.start, loop.length);
  loop.start = clamped.start;
  loop.length = clamped.length;
  return loop;
}

/// The drag values as the slice had them at the press.
struct Snapshot {
  // The allowed range for position and shift drags; the other types leave both at 0 and do not
  // read them.
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::int32_t available = 0;
  /// The own Length at the press, 0 when there was none; the same for the previous slice.
  std::int32_t ownLength = 0;
  std::int32_t previousStart = 0;
  std::int32_t previousLength = 0;
  LoopValue loop{};
};

class SliceTransactionImpl final : public Engine::SliceTransaction {
 public:
  SliceTransactionImpl(EngineImpl& engine, Sampler::Group& group, Type type)
      : SliceTransaction(engine, kLabels[type]), mEngine(engine), mType(type), mGroup(&group),
        mRecord(group.GetSettings()) {
    const Engine::SliceMap& map = engine.GetSlices();
    // The map's items are nodes of their own, not one array: find the place by walking.
    unsigned int at = 0;
    while (at < map.slices.GetSize() && map.slices[at].value.group.Get() != &group) ++at;
    if (at == map.slices.GetSize()) at = 0;
    if (at > 0) mPrevious = map.slices[at - 1].value.group.Get();
    // Must follow the assignment of mPrevious, which the snapshot reads for the lower limit of a
    // position drag.
    TakeSnapshot(map, at);
    // The previous slice's own length follows a position drag: its edit joins the step.
    if (mType == kPosition && mPrevious.Get()) mPreviousRecord.emplace(mPrevious->GetSettings());
  }

  // The body runs before the members are destroyed, so both records still exist while these last
  // edits are made.
  ~SliceTransactionImpl() override {
    Vantor::File::PropertySet& settings = SettingsOf(*mGroup);
    const auto bounds = CalculateBounds(*mGroup);
    if (mType == kLoop) {
      LoopValue loop = ClampedLoopOf(*mGroup);
      // A loop as long as the slice loses its unlinked flag.
      if (loop.length == bounds.Get<2>()) loop.flags &= ~(1u << Engine::kLoopUnlinked);
      StoreValue(settings, Kerf::kLoop, loop);
    } else if (mType == kLength && bounds.Get<2>() == bounds.Get<1>()) {
      // A length equal to all that is available needs no own value: with 800 frames available, a
      // drag to 800 ends with the property removed.
      RemoveValue(settings, Kerf::kLength);
    }
    mEngine.UpdateKeyMap();
  }

  void SetValue(DSP::Integral32 value, DSP::Integral32 second) override {
    Vantor::File::PropertySet& settings = SettingsOf(*mGroup);
    const std::int32_t v = value.GetInt();
    switch (mType) {
      case kPosition: SetPosition(v); break;
      case kLength: StoreValue(settings, Kerf::kLength, std::clamp(v, 0, std::max(0, mSnapshot.available))); break;
      case kLoop: {
        // The length is settled first because the highest start depends on it. It is at least 1,
        // even for an empty slice.
        const std::int32_t length = std::clamp(second.GetInt(), 1, std::max(1, mSnapshot.length));
        // For a slice at 1000 with 500 frames, a loop of 200 may start from 1000 to 1300. The
        // inner max matters for an empty slice, where the upper limit would be 999 and std::clamp
        // needs a range that is not reversed.
        const std::int32_t start = std::clamp(v, mSnapshot.start, std::max(mSnapshot.start, mSnapshot.start + mSnapshot.length - length));
        StoreValue(settings, Kerf::kLoop, LoopValue{mSnapshot.loop.flags, start, length, mSnapshot.loop.crossFade});
        break;
      }
      case kShift: StoreValue(settings, Kerf::kShift, std::clamp(v, mSnapshot.lowest, mSnapshot.highest)); break;
      case kFadeOut:
      case kTail: {
        const float f = value.GetFloat();
        // Written so that NaN fails the comparison and gives the shortest value.
        StoreValue(settings, mType == kFadeOut ? Kerf::kFadeOut : Kerf::kTailLength,
                   f >= kShortestFade ? std::min(f, kLongestFade) : kShortestFade);
        break;
      }
      default: break;
    }
    mEngine.UpdateKeyMap();
    Nodal::Module::Notify(mEngine, Nodal::Module::kChanged);
  }

 private:
  void TakeSnapshot(const Engine::SliceMap& map, unsigned int at) {
    const auto bounds = CalculateBounds(*mGroup);
    mSnapshot.start = bounds.Get<0>();
    mSnapshot.available = bounds.Get<1>();
    mSnapshot.length = bounds.Get<2>();
    mSnapshot.loop = ClampedLoopOf(*mGroup);
    mSnapshot.ownLength = ReadValue<std::int32_t>(SettingsOf(*mGroup), Kerf::kLength, 0);
    if (mType == kShift) {
      // A quarter of a second either way: 11025 frames at 44100 Hz.
      const auto most = static_cast<std::int32_t>(mEngine.GetSample().GetRate() * 0.25f);
      mSnapshot.lowest = -most;
      mSnapshot.highest = most;
    } else if (mType == kPosition) {
      const Sampler::SampleRef::Range trim = mEngine.GetSampleRef().GetTrim();
      const std::int32_t position = ReadValue<std::int32_t>(SettingsOf(*mGroup), Kerf::kPosition, 0);
      std::int64_t end = std::int64_t{trim.Get<0>()} + trim.Get<1>();
      // A slice with its own length ends there; otherwise it runs to the next slice's start, or to
      // the trim end if it is the last.
      if (mSnapshot.ownLength != 0) end = std::int64_t{position} + mSnapshot.ownLength;
      else if (at + 1 < map.slices.GetSize()) end = map.slices[at + 1].value.start;
      mSnapshot.start = position;
      mSnapshot.lowest = trim.Get<0>();
      if (mPrevious.Get()) {
        mSnapshot.previousStart = ReadValue<std::int32_t>(SettingsOf(*mPrevious), Kerf::kPosition, 0);
        mSnapshot.previousLength = ReadValue<std::int32_t>(SettingsOf(*mPrevious), Kerf::kLength, 0);
        mSnapshot.lowest = mSnapshot.previousStart;
      }
      // At least one frame stays before the end: position 1000 with own length 500 gives 1499 at
      // most. The max keeps the range valid when the end lies at or below the lowest position.
      mSnapshot.highest = static_cast<std::int32_t>(std::max<std::int64_t>(mSnapshot.lowest, end - 1));
    }
  }

  // Works from the snapshot, not from the last stored values, so repeated calls in one drag do not
  // add up. From 1000 with own length 500, a drag to 1200 stores length 300.
  void SetPosition(std::int32_t value) {
    const std::int32_t position = std::clamp(value, mSnapshot.lowest, mSnapshot.highest);
    Vantor::File::PropertySet& settings = SettingsOf(*mGroup);
    StoreValue(settings, Kerf::kPosition, position);
    // The slice's end stays where it was.
    if (mSnapshot.ownLength != 0) StoreValue(settings, Kerf::kLength, mSnapshot.start + mSnapshot.ownLength - position);
    if (mPrevious.Get() && mSnapshot.previousLength != 0) {
      // With the previous slice at 0 and 800 long, dragging to 700 removes its own length, and
      // dragging on to 900 within the same drag restores 800.
      if (position - mSnapshot.previousStart < mSnapshot.previousLength)
        RemoveValue(SettingsOf(*mPrevious), Kerf::kLength);
      else
        StoreValue(SettingsOf(*mPrevious), Kerf::kLength, mSnapshot.previousLength);
    }
    mEngine.SetDirtyFlag();
  }

  EngineImpl& mEngine;
  Type mType;
  Vantor::Reference<Sampler::Group> mGroup;
  Vantor::Reference<Sampler::Group, false> mPrevious;
  /// One before/after pair for the slice, filed when the drag commits.
  Nodal::Component::Record mRecord;
  std::optional<Nodal::Component::Record> mPreviousRecord;
  Snapshot mSnapshot;
};

}  // namespace

Vantor::Reference<Engine::SliceTransaction> Engine::SliceTransaction::Create(Sampler::Group& group, Type type) {
  EngineImpl& engine = EngineImpl::Of(static_cast<Engine&>(group.GetComponent().GetEngine()));
  // An out-of-range type becomes kPosition before the constructor uses it as an index into the
  // labels.
  return new (Vantor::Heap{}) SliceTransactionImpl(engine, group, type < kTypes ? type : kPosition);
}

}  // namespace Kerf

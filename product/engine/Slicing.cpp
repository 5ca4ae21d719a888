#include "product/engine/EngineImpl.h"

#include "audio/dsp/FindZeroX.h"
#include "audio/sampler/GroupOrder.h"
#include "shell/Library.h"

#include <algorithm>
#include <cmath>

namespace Kerf {

namespace {

using Transients = EngineImpl::Transients;
using Cache = DSP::Sample::Transients;
using Detected = Vantor::Array<Vantor::Tuple<int, float>>;

/// The radius within which a grid point moves to a zero crossing.
constexpr int kGridSnap = 512;

bool PreserveSettings() {
  if (!ORV::Library::Exists()) return true;
  return ORV::ReadBoolSetting(ORV::global->GetSettings(), kPreserveSettings, true);
}

/// Makes the group of a new slice at start, given the slices before the run.
using SliceFactory = Sampler::Group& (*)(EngineImpl& engine, const Engine::SliceMap& old, std::int32_t start);

Sampler::Group& AddPlainSlice(EngineImpl& engine, const Engine::SliceMap&, std::int32_t start) {
  Sampler::Group& group = Sampler::Group::Create(engine);
  engine.SetSliceProperty(group, kPosition, start, {});
  return group;
}

/// A new slice with the settings of the first old slice at or after where
/// start lay in the old trim; never its key or own length.
template <bool kREX>
Sampler::Group& AddPreservedSlice(EngineImpl& engine, const Engine::SliceMap& old, std::int32_t start) {
  const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
  std::int32_t mapped = start;
  if (trim.Get<0>() != old.trimStart || trim.Get<1>() != old.trimLength)
    mapped = old.trimStart + static_cast<std::int32_t>(static_cast<float>(old.trimLength) *
                                                        static_cast<float>(start - trim.Get<0>()) /
                                                        static_cast<float>(trim.Get<1>()));
  unsigned int source = old.slices.InsertionPoint(mapped);
  if (source >= old.slices.GetSize()) source = old.slices.GetSize() - 1;
  Sampler::Group& group = Sampler::Group::Create(engine);
  group.Paste(old.slices[source].value.group->Copy().GetView());
  engine.SetSliceProperty(group, kPosition, start, L"Set Property");
  engine.ClearSliceProperty(group, kNote, {});
  engine.ClearSliceProperty(group, kLength, {});
  if constexpr (kREX) engine.ClearSliceProperty(group, kTail, {});
  return group;
}

const float* FetchChannel0(void* user, unsigned int first, unsigned int) {
  return static_cast<DSP::Sample*>(user)->GetPlane(0) + first;
}

void CopyTransients(void* user, const Slicer::Transient* transients, unsigned int count) {
  Detected& detected = *static_cast<Detected*>(user);
  for (unsigned int i = 0; i < count; ++i) detected.Append({transients[i].frame, transients[i].strength});
}

/// The starts of a detection: the trim start, then every detected
/// transient inside the trim stronger than the sensitivity's threshold, the
/// first and the last dropped when they lie within 25 ms of the trim's ends.
Transients FilterTransients(const Detected& detected, std::int32_t trimStart, std::int32_t trimLength, float rate,
                            std::uint16_t sensitivity) {
  const std::int64_t trimEnd = std::int64_t{trimStart} + trimLength;
  const float threshold = std::exp2(static_cast<float>(sensitivity) * -6.9761324f / 65535.0f - 0.9965903f);
  Transients list;
  list.Append({trimStart, 1.0f});
  for (const auto& transient : detected) {
    const int frame = transient.Get<0>();
    if (frame >= trimStart && frame < trimEnd && transient.Get<1>() > threshold)
      list.Append({frame, transient.Get<1>()});
  }
  if (list.GetSize() <= 1) return list;
  const int near = static_cast<int>(rate * 0.025f);
  if (list[1].frame - list[0].frame < near) list.Remove(1);
  // The trim start stays even when it lies near the trim end: the slices
  // must cover the trim from its start.
  if (list.GetSize() > 1 && trimEnd - list.GetLast().frame < near) list.Remove(list.GetSize() - 1);
  return list;
}

/// The detector run over sample's first channel into detected.
void DetectTransients(DSP::Sample& sample, Detected& detected) {
  const auto frames = sample.GetFrames();
  const Slicer::Input input{&sample, &FetchChannel0, frames, sample.GetRate(), 0, static_cast<int>(frames)};
  Slicer::Slice(input, {&detected, &CopyTransients}, 0xFFFFFFFFu, true);
}

/// The cached transients of sample, detected now when there are none.
Cache& DetectedTransients(DSP::Sample& sample) {
  Cache* cache = Cache::Find(sample, Vantor::Key32());
  if (!cache) cache = &Cache::Store(sample, Vantor::Key32(), {});
  if (!cache->GetValue().Empty()) return *cache;
  DetectTransients(sample, cache->GetValue());
  cache->tag = EngineImpl::kDetectedTag;
  return *cache;
}

/// Detect's settings: the stored ones in detect mode at sensitivity.
SliceData DetectSettings(EngineImpl& engine, float sensitivity) {
  SliceData settings = SliceData::Read(engine.GetPropertySet());
  settings.SetMode(Engine::kDetect);
  // Out-of-range knob values (or NaN) would overflow the 16-bit field.
  const float s = sensitivity >= 0.0f ? std::min(sensitivity, 1.0f) : 0.0f;
  settings.SetSensitivity(static_cast<std::uint16_t>(s * 65535.0f));
  return settings;
}

class DetectionImpl final : public Engine::Detection {
 public:
  DetectionImpl(EngineImpl& engine, float sensitivity)
      : mEngine(engine), mSensitivity(sensitivity), mSample(&engine.GetSample()) {
    const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
    mTrimStart = trim.Get<0>();
    mTrimLength = trim.Get<1>();
    mRate = mSample->GetRate();
    mStrength = DetectSettings(engine, sensitivity).GetSensitivity();
    // A REX file's own slices are no detection: Detect drops them.
    if (EngineImpl::IsREX(*mSample)) return;
    if (const Cache* cache = Cache::Find(*mSample, Vantor::Key32())) mDetected = cache->GetValue();
    mCached = !mDetected.Empty();
  }

  void Search() override {
    if (!mCached) DetectTransients(*mSample, mDetected);
    mStarts = FilterTransients(mDetected, mTrimStart, mTrimLength, mRate, mStrength);
  }

  void Apply() override {
    DSP::Sample& sample = mEngine.GetSample();
    const Sampler::SampleRef::Range trim = mEngine.GetSampleRef().GetTrim();
    if (&sample != mSample.Get() || trim.Get<0>() != mTrimStart || trim.Get<1>() != mTrimLength) {
      mEngine.Detect(mSensitivity);
      return;
    }
    if (!mCached) {
      if (EngineImpl::IsREX(sample)) sample.OnRemoveObject(Cache::AddressOf(Vantor::Key32()));
      Cache* cache = Cache::Find(sample, Vantor::Key32());
      if (!cache) cache = &Cache::Store(sample, Vantor::Key32(), {});
      if (cache->GetValue().Empty()) {
        cache->GetValue() = std::move(mDetected);
        cache->tag = EngineImpl::kDetectedTag;
      }
    }
    // The settings as they stand now, as Detect would read them.
    EngineImpl::Apply(mEngine, DetectSettings(mEngine, mSensitivity), false, &mStarts);
  }

 private:
  EngineImpl& mEngine;
  float mSensitivity;
  Vantor::Reference<DSP::Sample> mSample;
  std::int32_t mTrimStart = 0;
  std::int32_t mTrimLength = 0;
  float mRate = 0.0f;
  std::uint16_t mStrength = 0;
  /// The sample's transients: copied from its cache, else found by Search.
  Detected mDetected;
  bool mCached = false;
  Transients mStarts;
};

}  // namespace

const EngineImpl::SliceMode EngineImpl::kSliceFns[4] = {
    {L"Detect Transients", &EngineImpl::ApplyDetect},
    {L"Apply Grid", &EngineImpl::ApplyGrid},
    {L"Apply Split", &EngineImpl::ApplySplit},
    {L"Manual Slice", &EngineImpl::ApplyManual},
};

// --- the modes -----------------------------------------------------------------

Transients EngineImpl::ApplyDetect(EngineImpl& engine, const SliceData& settings) {
  DSP::Sample& sample = engine.GetSample();
  const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
  return FilterTransients(DetectedTransients(sample).GetValue(), trim.Get<0>(), trim.Get<1>(), sample.GetRate(),
                          settings.GetSensitivity());
}

Transients EngineImpl::ApplyGrid(EngineImpl& engine, const SliceData& settings) {
  const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
  const std::int32_t trimStart = trim.Get<0>(), trimLength = trim.Get<1>();
  const double segment = CalculateSplitSegmentLength<false>(settings.GetGrid(), trimLength, engine.GetNumBeats());
  return Divide(engine.GetSample(), trimStart, trimLength, segment);
}

Transients EngineImpl::ApplySplit(EngineImpl& engine, const SliceData& settings) {
  const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
  const std::int32_t trimStart = trim.Get<0>(), trimLength = trim.Get<1>();
  const double segment = CalculateSplitSegmentLength<true>(settings.GetGrid(), trimLength, 0.0);
  return Divide(engine.GetSample(), trimStart, trimLength, segment);
}

Transients EngineImpl::ApplyManual(EngineImpl& engine, const SliceData&) {
  Transients list;
  list.Append({engine.GetSampleRef().GetTrim().Get<0>(), 1.0f});
  return list;
}

template <bool kSplit>
double EngineImpl::CalculateSplitSegmentLength(SliceGrid grid, std::int32_t trimLength, double beats) {
  const double power = std::exp2(static_cast<double>(std::min<SliceGrid>(grid, SliceData::kFinestGrid)));
  if constexpr (kSplit) {
    const double segment = trimLength / (power / 4.0);
    return segment < trimLength ? segment : trimLength;
  } else {
    return std::min(trimLength / (power / 16.0 * beats), static_cast<double>(trimLength));
  }
}

template double EngineImpl::CalculateSplitSegmentLength<false>(SliceGrid, std::int32_t, double);
template double EngineImpl::CalculateSplitSegmentLength<true>(SliceGrid, std::int32_t, double);

Transients EngineImpl::Divide(const DSP::Sample& sample, std::int32_t trimStart, std::int32_t trimLength,
                              double segment) {
  // Beats come from files (acid chunks, REX, presets): however many there
  // are, every slice keeps more frames than the cleanup removes.
  const double most = std::max(1, trimLength / (kShortestSlice + 1));
  double count = std::floor(trimLength / segment);
  if (!(count >= 1.0)) count = 1.0;
  if (count > most) {
    count = most;
    segment = static_cast<double>(trimLength) / count;
  }
  Transients list;
  list.Append({trimStart, 1.0f});
  const Vantor::Tuple<int, int> range{0, static_cast<int>(sample.GetFrames())};
  for (unsigned int k = 1; k < static_cast<unsigned int>(count); ++k) {
    const int point = trimStart + static_cast<int>(k * segment);
    list.Append({DSP::FindZeroX(sample, range, point, kGridSnap), 1.0f});
  }
  return list;
}

// --- applying a list -----------------------------------------------------------

void EngineImpl::Apply(EngineImpl& engine, SliceData settings, bool clear, const Transients* starts) {
  const bool preserve = PreserveSettings();
  // Moved out, not copied: a copy retained every group once more, and
  // released it again, only to be read here.
  const SliceMap old = engine.TakeSlices();
  const bool rex = IsREX(engine.GetSample());
  SliceFactory factory = &AddPlainSlice;
  if (preserve && !old.slices.Empty()) factory = rex ? &AddPreservedSlice<true> : &AddPreservedSlice<false>;
  const SliceMode& mode = kSliceFns[settings.GetMode()];
  const Transaction step(engine, mode.label);
  Transients found;
  const auto run = [&]() -> const Transients& { return starts ? *starts : (found = mode.function(engine, settings)); };
  if (clear) {
    ClearGroups(engine, true);
    const Transients& list = run();
    for (const Slicer::Transient& start : list) factory(engine, old, start.frame);
  } else {
    const Transients& list = run();
    // The old slices by start, held by old: a plain array, as a sorted
    // sequence made a node for each.
    struct Unused {
      std::int32_t start;
      Sampler::Group* group;
    };
    const unsigned int total = old.slices.GetSize();
    Vantor::Array<Unused> unused;
    unused.Reserve(total);
    bool lengths = false;
    // The old slices are in order already; of equal starts the one later in
    // the map goes first, as inserting each before its equals put it.
    for (unsigned int first = 0; first < total;) {
      unsigned int end = first + 1;
      while (end < total && old.slices[end].key == old.slices[first].key) ++end;
      for (unsigned int k = end; k-- > first;) {
        const Slice& slice = old.slices[k].value;
        unused.Append({old.slices[k].key, slice.group.Get()});
        lengths |= (slice.flags & (Slice::kOwnLength | Slice::kLoop)) != 0;
      }
      first = end;
    }
    {
      // Every group is placed in turn: the components follow the group order once, at the end.
      const Sampler::GroupOrder order(engine);
      // Marked, not removed: removing from the sorted array moved all that followed, once per slice.
      Vantor::Array<bool> taken(total);
      // The starts come in order too: a cursor finds each one's old slice,
      // searching only where a start lies before the one before it.
      unsigned int cursor = 0;
      for (unsigned int i = 0; i < list.GetSize(); ++i) {
        const std::int32_t start = list[i].frame;
        if (i > 0 && start < list[i - 1].frame)
          cursor = static_cast<unsigned int>(
              std::lower_bound(unused.begin(), unused.end(), start,
                               [](const Unused& entry, std::int32_t at) { return entry.start < at; }) -
              unused.begin());
        while (cursor < total && unused[cursor].start < start) ++cursor;
        const unsigned int kept = cursor < total && unused[cursor].start == start ? cursor : total;
        Sampler::Group* group;
        if (kept < total && !taken[kept]) {
          group = unused[kept].group;
          taken[kept] = true;
        } else {
          group = &factory(engine, old, start);
        }
        group->SetIndex(i);
      }
      for (unsigned int k = 0; k < total; ++k)
        if (!taken[k]) unused[k].group->Discard(false);
    }
    if (lengths) {
      for (const auto& entry : engine.GetSlices().slices) {
        Sampler::Group& group = *entry.value.group;
        if (ReadValue<std::int32_t>(group.GetSettings().GetProperties(), kLength, 0) > entry.value.available)
          engine.ClearSliceProperty(group, kLength, {});
      }
    }
  }
  // The slices always cover the trim from its start.
  if (engine.GetComponent().GetGroups().IsEmpty()) engine.AddSlice(engine.GetSampleRef().GetTrim().Get<0>(), false);
  // Stored inside the step, so an undo brings back the mode with the slices.
  settings.SetEdited(false);
  settings.Store(engine.GetPropertySet());
  engine.UpdateKeyMap();
}

// --- entry points --------------------------------------------------------------

void EngineImpl::Detect(float sensitivity) {
  const SliceData settings = DetectSettings(*this, sensitivity);
  DSP::Sample& sample = GetSample();
  if (IsREX(sample)) sample.OnRemoveObject(Cache::AddressOf(Vantor::Key32()));
  Apply(*this, settings, false);
}

Vantor::Reference<Engine::Detection> EngineImpl::PrepareDetect(float sensitivity) {
  return new (Vantor::Heap{}) DetectionImpl(*this, sensitivity);
}

void EngineImpl::Split(SliceGrid grid, bool split) {
  SliceData settings = SliceData::Read(GetPropertySet());
  settings.SetMode(split ? kSplit : kGrid);
  settings.SetGrid(grid);
  Apply(*this, settings, false);
}

void EngineImpl::Manual() {
  SliceData settings = SliceData::Read(GetPropertySet());
  settings.SetMode(kManual);
  Apply(*this, settings, false);
}

Engine::SliceSettings EngineImpl::GetSliceSettings() const {
  auto& properties = const_cast<EngineImpl&>(*this).GetPropertySet();
  const SliceData data = SliceData::Read(properties);
  SliceSettings settings;
  settings.mode = data.GetMode();
  settings.sensitivity = static_cast<float>(data.GetSensitivity()) * 1.5259022e-05f;
  settings.grid = data.GetGrid();
  settings.edited = data.IsEdited();
  const std::int32_t length = GetSampleRef().GetTrim().Get<1>();
  const double beats = GetNumBeats();
  const auto segment = [&](SliceGrid grid) {
    return settings.mode == kSplit ? CalculateSplitSegmentLength<true>(grid, length, beats)
                                   : CalculateSplitSegmentLength<false>(grid, length, beats);
  };
  unsigned int first = 0;
  while (first < 9 && !(segment(kGrids[first]) < length)) ++first;
  settings.grids = kGrids + first;
  const float shortest = GetSample().GetRate() * 0.1f;
  for (unsigned int i = 9 - first; i > 0; --i) {
    if (segment(settings.grids[i - 1]) < shortest) continue;
    settings.count = i;
    break;
  }
  return settings;
}

}  // namespace Kerf

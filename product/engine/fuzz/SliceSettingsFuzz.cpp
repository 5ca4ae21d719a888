// libFuzzer target: one input read as a stored slicing-settings blob
// (presets carry it), the beat count that legacy blobs keep in bytes 9-12,
// and a trim range in the two words after the blob. The mode and the grid
// stay inside their tables, and dividing the trim by the grid or the split
// gives at most one slice per four frames, the first at the trim start,
// every start inside the sample.

#include "audio/dsp/Sample.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/Properties.h"
#include "product/engine/SliceData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned int kFrames = 4096;

DSP::Sample& Sine() {
  static Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  static Vantor::Reference<DSP::Sample> sample = [] {
    Vantor::Reference<DSP::Sample> made(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"fuzz"), 44100.0f, 1, kFrames));
    for (unsigned int i = 0; i < kFrames; ++i) made->GetPlane(0)[i] = std::sin(0.05f * static_cast<float>(i));
    return made;
  }();
  return *sample;
}

void Check(const Kerf::EngineImpl::Transients& list, std::int32_t start, std::int32_t length) {
  if (list.GetSize() == 0 || list[0].frame != start) std::abort();
  const auto most = static_cast<unsigned int>(length / 4 > 1 ? length / 4 : 1);
  if (list.GetSize() > most) std::abort();
  for (const Slicer::Transient& entry : list)
    if (entry.frame < 0 || entry.frame >= static_cast<int>(kFrames)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DSP::Sample& sample = Sine();
  Vantor::File::PropertySet properties;
  const auto blob = static_cast<unsigned int>(size < Kerf::SliceData::kSize ? size : Kerf::SliceData::kSize);
  Kerf::StoreBytes(properties, Kerf::kSliceData, {data, blob});
  const Kerf::SliceData settings = Kerf::SliceData::Read(properties);
  if (settings.GetMode() > Kerf::SliceData::kManual || settings.GetGrid() > Kerf::SliceData::kFinestGrid) std::abort();
  std::uint16_t words[2] = {0, 0};
  if (size >= Kerf::SliceData::kSize + 4) std::memcpy(words, data + Kerf::SliceData::kSize, 4);
  const auto start = static_cast<std::int32_t>(words[0] % kFrames);
  const auto length = static_cast<std::int32_t>(1 + words[1] % (kFrames - start));
  const double beats = settings.GetLegacyBeats();
  const double grid = Kerf::EngineImpl::CalculateSplitSegmentLength<false>(settings.GetRawGrid(), length, beats);
  Check(Kerf::EngineImpl::Divide(sample, start, length, grid), start, length);
  const double split = Kerf::EngineImpl::CalculateSplitSegmentLength<true>(settings.GetRawGrid(), length, beats);
  Check(Kerf::EngineImpl::Divide(sample, start, length, split), start, length);
  return 0;
}

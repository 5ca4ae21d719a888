#include "audio/dsp/Spectrogram.h"

#include "framework/core/Dynamic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace DSP {

namespace {

// The task writes rows while views read them, without a lock: each float is
// one relaxed atomic access (a plain move on this machine), so a row reads
// as zero, as written, or as partly written, never as torn values.
void StoreMagnitude(float& slot, float value) noexcept { std::atomic_ref(slot).store(value, std::memory_order_relaxed); }
float LoadMagnitude(const float& slot) noexcept {
  return std::atomic_ref(const_cast<float&>(slot)).load(std::memory_order_relaxed);
}

}  // namespace

Vantor::Reference<Spectrogram> Spectrogram::Aquire(Sample& sample, unsigned int channel) {
  using Setter = Vantor::Data::Detail::Setter<Spectrogram>;
  if (!sample.HasPlane(channel)) return &Detail::g_null_spectrogram;
  const Vantor::Key32 key(channel);
  if (Spectrogram* cached = Setter::Get(sample, key)) return cached;
  Vantor::Reference<Spectrogram> spectrogram(new (Vantor::Heap{})
                                                 Detail::SpectrogramImplementation(sample, channel));
  Setter::Set(sample, key, *spectrogram);
  return spectrogram;
}

namespace Detail {

NullSpectrogram g_null_spectrogram;

SpectrogramImplementation::SpectrogramImplementation(Sample& sample, unsigned int channel,
                                                     Vantor::Detail::Allocator& allocator)
    : mRate(sample.GetRate()), mPlane(sample.GetPlane(channel)), mFrames(sample.GetFrames()), mAllocator(allocator) {
  const unsigned int computed = mFrames >= kSize ? (mFrames - kSize) / kHop : 0;
  if (computed == 0) return;
  const std::uint64_t bytes = std::uint64_t{computed} * kBins * sizeof(float);
  // A long sample may ask for more than there is: then it has no rows.
  void* block = allocator.Allocate(bytes, Vantor::Detail::AllocInfo{});
  if (!block) return;
  mMagnitudes = static_cast<float*>(block);
  std::fill(mMagnitudes, mMagnitudes + std::uint64_t{computed} * kBins, 0.0f);
  mComputed = computed;
  const unsigned int rows = (mFrames + kHop - 1) / kHop;
  mExtra = rows - computed;
  try {
    mTask = Vantor::System::Task::Create([this](const Vantor::System::Task::RunFlagStruct& running) { Analyse(running); },
                                         Vantor::System::kPriorityNormal);
  } catch (const std::system_error&) {
    // No thread to give: rather no spectrum than an exception in the view.
    mAllocator.OnFree(mMagnitudes);
    mMagnitudes = nullptr;
    mComputed = mExtra = 0;
  }
}

SpectrogramImplementation::~SpectrogramImplementation() {
  mTask->Terminate();
  mTask = Vantor::Reference<Vantor::System::Task>();
  if (mMagnitudes) mAllocator.OnFree(mMagnitudes);
}

void SpectrogramImplementation::Analyse(const Vantor::System::Task::RunFlagStruct& running) {
  // Planned here rather than by the constructor: the first plan of a size
  // in a process measures the transforms for a while, which the GUI thread
  // should not wait for. Rows read as zero meanwhile.
  const FFT::Plan plan(kSize);
  const FFT::Window window(plan, true);
  FFT::RealSpectrum steps(plan);
  float magnitudes[kBins];
  for (unsigned int r = 0; r < mComputed && running; ++r) {
    steps.TimeToMagnitudes(window, mPlane + std::uint64_t{r} * kHop, magnitudes);
    float* row = mMagnitudes + std::uint64_t{r} * kBins;
    for (unsigned int bin = 0; bin < kBins; ++bin) StoreMagnitude(row[bin], magnitudes[bin]);
  }
}

const float* SpectrogramImplementation::Row(long long index) const noexcept {
  const long long last = static_cast<long long>(mComputed) + mExtra - 1;
  // Every copied row is the last computed one.
  const long long row = std::min(std::clamp(index, 0ll, last), static_cast<long long>(mComputed) - 1);
  return mMagnitudes + static_cast<std::uint64_t>(row) * kBins;
}

void SpectrogramImplementation::GetAmplitudes(double position, Vantor::ArrayViewOfType<const float> bands,
                                              Vantor::ArrayViewOfType<float> out) const {
  if (mComputed == 0) return;
  // The row whose window is centred on the position, and the next. floor, not
  // truncation: toward zero, positions just before the first centre would
  // extrapolate from rows 0 and 1 with a negative weight.
  const double x = (position - kSize / 2) / kHop;
  const double r0 = std::floor(x);
  const float fraction = static_cast<float>(x - r0);
  const long long first = r0 < -1.0 ? -1 : static_cast<long long>(std::min(r0, 4.0e18));
  const float* a = Row(first);
  const float* b = Row(first + 1);

  const unsigned int count = std::min(bands.GetSize(), out.GetSize());
  const float binsPerHz = static_cast<float>(kSize) / mRate;
  float lower = 0.0f;
  for (unsigned int k = 0; k < count; ++k) {
    const float upper = bands[k];
    // Bins past the row's kSize entries do not exist; those above kSize / 2
    // are read from their mirror below it.
    const float low = std::max(std::floor(lower * binsPerHz), 0.0f);
    const float high = std::min(std::ceil(upper * binsPerHz), static_cast<float>(kSize - 1));
    float value = 0.0f;
    if (low <= high) {
      for (unsigned int bin = static_cast<unsigned int>(low); bin <= static_cast<unsigned int>(high); ++bin) {
        const unsigned int stored = bin < kBins ? bin : kSize - bin;
        const float from = LoadMagnitude(a[stored]);
        value = std::max(value, from + (LoadMagnitude(b[stored]) - from) * fraction);
      }
    }
    out[k] = std::max(value * 11.0f / kSize, 0.0f);
    lower = upper;
  }
}

}  // namespace Detail

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Spectrogram* NullInstance<DSP::Spectrogram>::instance = &DSP::Detail::g_null_spectrogram;
}  // namespace Vantor::Detail

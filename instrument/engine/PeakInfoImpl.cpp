/*
 * Implements a peak meter that runs as a component of the module it measures. OnRefresh takes over
 * the sample rate, picks the stream to follow and hands out Process, which then updates the levels
 * block by block on the audio thread. Both work on one record, which views read through the
 * PeakInfo pointer they get from OnGetProperty2. Nothing of it is saved with the module.
 */
#include "instrument/engine/PeakInfo.h"

#include "audio/network/Component.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/system/VecMath.h"
#include "instrument/engine/iComponent.h"

#include <cmath>

namespace Plexa::Engine {

namespace {

using Vantor::Vec::Splat;
using Vantor::Vec::TypeV4;

constexpr float kDefaultReleaseTime = 500.0f;
constexpr float kClipLevel = 1.0f;

/// The meter: follows the levels of the first stereo stream among its module's pins.
class PeakInfoImpl final : public DynamicComponentOf<Nodal::Component>, public PeakInfo {
  VANTOR_OBJECT_CLASS(PeakInfoImpl, Nodal::Component, "Plexa::Engine::PeakInfoImpl")
 public:
  static constexpr std::uint32_t kPriority = 0x7FFFFFFFu;

  explicit PeakInfoImpl(Nodal::Core::Access& access) : DynamicComponentOf(access, Vantor::Key32(), kNotPersistent) {
    mRecord.peak = mRecord.clipCount = mRecord.runningPeak = Vantor::Vec::kfZero;
    mRecord.clipHold = Vantor::Vec::kfZero;
    mRecord.sampleRate = Splat(1.0f);
    mRecord.releaseTime = Splat(kDefaultReleaseTime);
    // With the placeholder rate of 1 the exponent is held at 1, so the factor is 0.01 until
    // FollowSampleRate brings a real rate.
    mRecord.releaseFactor = ReleaseFactor(mRecord.sampleRate, mRecord.releaseTime);
  }

  const Meter* GetPeakInfo() const override { return &mRecord; }

  Vantor::WString GetClassName() const override { return L"Peak Info"; }
  std::uint32_t GetPriority() const override { return kPriority; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override;

  void OnGetProperty2(Vantor::Address address, void* value) override {
    // The assignment below stores the address of the PeakInfo base, which can differ from that of
    // the whole object, so the receiver must read it as a PeakInfo*. Other addresses, and a null
    // value, go to the base class.
    if (value && address == Vantor::Address::Of<PeakInfo*>(Vantor::Key32())) {
      *static_cast<PeakInfo**>(value) = this;
      return;
    }
    DynamicComponentOf::OnGetProperty2(address, value);
  }

  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }

 private:
  /// 0.01^(1 / max(rate × time / 1000, 1)) per lane.
  static TypeV4 ReleaseFactor(TypeV4 rate, TypeV4 milliseconds) noexcept {
    TypeV4 factor;
    // The helper takes one time and one rate, so each lane is worked out by itself. At 48000 Hz
    // and 500 ms the factor is 0.01^(1/24000), about 0.999808.
    for (int lane = 0; lane < 4; ++lane)
      factor[lane] = Vantor::Vec::OnePercentFactor(milliseconds[lane], rate[lane])[lane];
    return factor;
  }
  /// Takes the network's sample rate when it changed; a rate of 0 (none set) is no change.
  void FollowSampleRate();
  static void Process(ProcessInfo& info) noexcept;

  float mSampleRate = 0.0f;
  Meter mRecord;
};

void PeakInfoImpl::FollowSampleRate() {
  const float rate = GetModule().GetNetwork().GetVariable(Nodal::Core::kSampleRate, DSP::Integral32(0)).GetFloat();
  // mSampleRate starts at 0, so a network without a rate leaves the constructor's values in place.
  // The peak and clip count carry on across a rate change.
  if (rate == mSampleRate) return;
  mSampleRate = rate;
  mRecord.clipHold = Splat(0.5f * rate);
  mRecord.sampleRate = Splat(rate);
  mRecord.releaseFactor = ReleaseFactor(mRecord.sampleRate, mRecord.releaseTime);
}

void PeakInfoImpl::OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) {
  FollowSampleRate();
  // Cleared first, so that a module without a stereo stream gets no block function. Inputs are
  // searched before outputs, and the first match wins.
  function = nullptr;
  const Nodal::Core::Module& module = GetModule();
  for (const Nodal::Core::Module::PinList* pins : {&module.GetInputs(), &module.GetOutputs()})
    for (const Nodal::Core::Pin& pin : *pins) {
      if (!pin.GetStream().GetClass().Is(Nodal::StereoStream::kObjectType)) continue;
      data = &pin.GetStream();
      function = &Process;
      return;
    }
}

/// Audio thread: no lock, no allocation.
void PeakInfoImpl::Process(ProcessInfo& info) noexcept {
  auto& meter = static_cast<PeakInfoImpl&>(*info.component);
  const auto& stream = info.GetData<Nodal::StereoStream>();
  Meter& record = meter.mRecord;
  const float* left = stream.GetChannel(0);
  const float* right = stream.GetChannel(1);
  TypeV4 running = record.runningPeak;
  TypeV4 clipCount = record.clipCount;
  // The factor and the hold are read once, so they stay the same for the whole block.
  const TypeV4 factor = record.releaseFactor;
  const TypeV4 hold = record.clipHold;
  for (unsigned int frame = 0; frame < info.frames; ++frame) {
    const TypeV4 level{std::fabs(left[frame]), std::fabs(right[frame]), 0.0f, 0.0f};
    // A level above the running peak replaces it at once; otherwise the peak decays by one step. A
    // sample that is not a number fails the comparison and is taken over, but the next sample
    // replaces it for the same reason.
    running = Vantor::Vec::Select(level <= running, running * factor, level);
    record.peak = running;
    // The test looks at the decaying peak, not the raw sample, so the countdown begins only once
    // the peak has fallen to 1.0. One frame is taken off at once: a hold of 24000 is stored as
    // 23999. Max stops the count at 0.
    clipCount = Vantor::Vec::Max(Vantor::Vec::Select(running > Splat(kClipLevel), hold, clipCount) - Vantor::Vec::kfOne,
                                 Vantor::Vec::kfZero);
    record.clipCount = clipCount;
  }
  // The next block carries on from here; a block of 0 frames changes nothing.
  record.runningPeak = running;
}

}  // namespace

namespace Detail {

Nodal::Component& CreatePeakInfo(Nodal::Core::Access& access) {
  return *new (Vantor::Heap{}) PeakInfoImpl(access);
}

}  // namespace Detail

}  // namespace Plexa::Engine

#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/Stereo.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Vec.h"

#include <cstdint>

namespace Sampler {

class Group;
class VoiceBlockImpl;

/// A playback engine's object for one voice block: what starts a lane's
/// playback and may render for the block beyond the sample player. An
/// engine hands its objects to the blocks its groups take, in rotation.
/// Audio thread.
class VoiceBlockX : public Vantor::Item<VoiceBlockX, Vantor::ListPolicy<false, true>, true> {
  VANTOR_OBJECT_CLASS(VoiceBlockX, Vantor::Object, "Sampler::VoiceBlockX")
 public:
  using V4 = Vantor::Vec::TypeV4;

  /// Starts lane of block between frames start and end (inclusive) at rate
  /// (a playback ratio), backwards from end when reverse; values are the
  /// block's engine values and cells the group's engine cells.
  virtual void Start(VoiceBlockImpl& block, std::uint32_t lane, double start, double end, float rate, bool reverse,
                     const float* values, const DSP::Integral32* cells) noexcept = 0;
  /// The lanes' pitch (semitones) and the engine values X and Y, each in four lanes, changed.
  virtual void Update(VoiceBlockImpl& block, const V4& pitch, const V4& x, const V4& y) noexcept = 0;
  /// Renders count frames into samples; the lanes it rendered.
  virtual V4 ProcessSamples(unsigned int count, V4* samples) noexcept = 0;
  virtual V4 ProcessSamples(unsigned int count, DSP::Stereo<V4>* samples) noexcept = 0;
  /// The four lanes' play positions.
  virtual V4 GetPosition(const VoiceBlockImpl& block) const noexcept = 0;
};

/// A playback engine of the groups: what a group's voices start and render
/// with beyond the sample player. Engines live in the engine module's object
/// store by key; groups take theirs with Aquire and the empty key, under
/// which the engine module stores its component's built-in Standard.
class EngineX : public Vantor::Object {
  VANTOR_OBJECT_CLASS(EngineX, Vantor::Object, "Sampler::EngineX")
 public:
  using Descriptions = Vantor::ArrayViewOfType<Vantor::Reference<Nodal::Param::Properties>>;
  using Extensions = Vantor::List<VoiceBlockX, Vantor::ListPolicy<false, true>>;

  /// Flag bit 0: the engine renders two channels.
  static constexpr std::uint8_t kStereo = 1;

  /// May replace the descriptions of a group's Engine-page parameters.
  virtual void GetParameters(Descriptions descriptions);
  /// Gets ready to play group.
  virtual void Prepare(Group& group);

  /// The engine stored in module under key; when there is none, a new
  /// Standard stored at that same address.
  static EngineX& Aquire(Vantor::Data::Dynamic& module, Vantor::Key32 key);
  static Vantor::Address AddressOf(Vantor::Key32 key) noexcept { return Vantor::Address::Of<EngineX>(key); }

  std::uint8_t GetFlags() const noexcept { return mFlags; }
  /// Audio thread: the object a newly taken block plays with; it moves to
  /// the end of the rotation.
  VoiceBlockX& TakeExtension() noexcept;

 protected:
  std::uint8_t mFlags = 0;
  Extensions mExtensions;
};

/// The built-in engine every group plays with: the voice routines play the
/// sample; it adds nothing of its own.
class Standard : public EngineX {
  VANTOR_OBJECT_CLASS(Standard, EngineX, "Sampler::Standard")

  /// Starts a lane on the sample player: the lane's sample's planes and
  /// rate, its range, direction, step and position. Renders nothing.
  class VoiceBlockX final : public Sampler::VoiceBlockX {
    VANTOR_OBJECT_CLASS(VoiceBlockX, Sampler::VoiceBlockX, "Sampler::Standard::VoiceBlockX")
   public:
    void Start(VoiceBlockImpl& block, std::uint32_t lane, double start, double end, float rate, bool reverse,
               const float* values, const DSP::Integral32* cells) noexcept override;
    void Update(VoiceBlockImpl& block, const V4& pitch, const V4& x, const V4& y) noexcept override;
    V4 ProcessSamples(unsigned int count, V4* samples) noexcept override;
    V4 ProcessSamples(unsigned int count, DSP::Stereo<V4>* samples) noexcept override;
    V4 GetPosition(const VoiceBlockImpl& block) const noexcept override;
  };

  Standard() noexcept { mExtensions.Add(mExtension); }
  ~Standard() override { mExtensions.Remove(mExtension); }

 private:
  VoiceBlockX mExtension;
};

}  // namespace Sampler

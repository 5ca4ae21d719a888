#pragma once

#include "audio/network/VoiceManager.h"
#include "audio/sampler/Map.h"
#include "framework/core/Reference.h"
#include "framework/system/Vec.h"

#include <cstdint>

namespace DSP {
class Sample;
}

namespace Nodal {
namespace Core {
class Access;
}
namespace VoiceFX {
struct Instance;
}
}  // namespace Nodal

namespace Sampler {

class GroupImpl;
class VoiceBlockImpl;
class VoiceBlockX;
struct BufferInfo;

/// Four voices (lanes) of one group rendered together by one routine, so a
/// block takes only voices whose sample references share a render-flag
/// word. What voice allocation reads and writes of a block; the render
/// state is VoiceBlockImpl's. A block is free (in the pool's free list, no
/// group) or in use (in its group's block list, at least one lane in use).
/// Audio thread, except where the engine's rate handling writes it with the
/// network locked.
class VoiceBlock : public Nodal::VoiceManager<VoiceBlock>::AbstractVoiceBlock {
 public:
  using Manager = Nodal::VoiceManager<VoiceBlock>;
  using VoiceRef = Manager::VoiceRef;
  using V4 = Vantor::Vec::TypeV4;
  using I4 = Vantor::Vec::TypeI4;
  /// A member of the voice-block render family: renders at most 32 frames.
  using RenderFn = void (*)(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info,
                            unsigned int frames) noexcept;

  /// Audio thread: the four lanes' pitch offsets (semitones) become pitch;
  /// the group renders with its pitch modulated from now on and reselects
  /// its routines.
  void ChangePitchRt(Nodal::Core::Access& access, const V4& pitch) noexcept;

  /// The lanes in use, bit i = lane i.
  unsigned int GetLaneBits() const noexcept;

  /// The render-flag word of the sample references of its voices (SampleRef.h); 0 in a new block.
  std::uint32_t renderFlags = 0;
  /// Its position in the pool.
  std::uint32_t blockIndex = 0;
  /// All bits set for a lane in use.
  I4 laneActive = {};
  /// The map that was current when the lane's voice started.
  Vantor::Reference<Map> voiceMap[Manager::kLanes];
  /// The owner; null while the block is free.
  GroupImpl* group = nullptr;
  /// The block's object of its group's playback engine; never null.
  VoiceBlockX* extension = nullptr;
  /// The sample of the lane's sample reference (not counted: the map holds it).
  const DSP::Sample* voiceSample[Manager::kLanes] = {};
  /// The first field of the voice's Trigger.
  std::uint64_t triggerTag[Manager::kLanes] = {};
  /// The note id given to CreateVoice, never cleared.
  std::uint32_t noteId[Manager::kLanes] = {};
  RenderFn renderRoutine = nullptr;
  /// The block's run in its group's voice-effect processor.
  Nodal::VoiceFX::Instance* fxEntries = nullptr;

 protected:
  VoiceBlock() noexcept = default;
  ~VoiceBlock() = default;
};

using VoiceManager = VoiceBlock::Manager;

}  // namespace Sampler

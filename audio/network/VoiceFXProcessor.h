#pragma once

#include "audio/network/Access.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"

#include <cstdint>

// The instances of a voice-block chain lie one after the other in one area,
// each a 48-byte header, the type's state and 32 reserved bytes:
//
//   offset  size  field
//   ------  ----  -------------------------------------------------------------
//   0       32    callbacks: InitVoice, Update, ProcessMono, ProcessStereo
//   32      8     the type's destruct
//   40      2     stride: the type's instance size + 80, the distance to the next
//   42      2     parameter base: parameters per slot x slot index, where the
//                 slot's values and modulation vectors start
//   44      4     (padding)
//   48      size  the type's state, 16-byte aligned
//   48+size 32    reserved

namespace Nodal::VoiceFX {

/// The header of one effect instance of a voice block's chain.
struct Instance {
  static constexpr unsigned int kHeaderSize = 48;
  static constexpr unsigned int kOverhead = 80;

  Callbacks callbacks;
  DestructFn destruct;
  std::uint16_t stride;
  std::uint16_t parameterBase;

  void* GetData() noexcept { return reinterpret_cast<unsigned char*>(this) + kHeaderSize; }
  /// The next instance of the chain (past the last one: the next block's first).
  Instance* GetNext() noexcept { return reinterpret_cast<Instance*>(reinterpret_cast<unsigned char*>(this) + stride); }
};

/// A component's active slots instantiated for every voice block of a group:
/// one contiguous chain per block, in slot order, walked by stride, so the
/// real-time routines do no lookup and no allocation:
///
///   Instance* fx = processor.GetChain(block);
///   for (unsigned int i = 0; i < processor.GetNumActive(); ++i, fx = fx->GetNext())
///     fx->callbacks.ProcessStereo(fx->GetData(), samples, count);
///
/// Built on the main thread (each instance constructed for the sample rate
/// and its slot's option bits), immutable after, destroyed (each instance's
/// destruct called) once whoever published it knows the audio thread no
/// longer holds it (DSP::ReferenceMT).
class Processor : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Processor, Vantor::Object, "Nodal::VoiceFX::Processor")
 public:
  /// The active slots of an enabled component among its first maxSlots, for
  /// blocks voice blocks; none for a disabled component.
  Processor(Core::Access& access, const Component& component, unsigned int blocks, float rate);
  ~Processor() override;

  unsigned int GetNumBlock() const noexcept { return mBlocks; }
  /// The instances in each chain.
  unsigned int GetNumActive() const noexcept { return mActive; }
  /// Whether any slot is active (the chain is not empty).
  bool IsActive() const noexcept { return mActive != 0; }
  /// Whether an active type produces stereo from its input.
  bool IsStereo() const noexcept { return mStereo; }
  unsigned int GetBytesPerBlock() const noexcept { return mBytesPerBlock; }
  /// The first instance of block's chain. Audio thread: no allocation, no lock.
  Instance* GetChain(unsigned int block) const noexcept { return mChains[block]; }

 private:
  unsigned int mBlocks;
  unsigned int mActive = 0;
  bool mStereo = false;
  unsigned int mBytesPerBlock = 0;
  /// The instances of every block, as vectors so that every state is 16-byte aligned.
  Vantor::Array<V4> mArea;
  Vantor::Array<Instance*> mChains;
};

}  // namespace Nodal::VoiceFX

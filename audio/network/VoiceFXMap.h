#pragma once

#include "audio/network/Stereo.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Vec.h"

#include <cstdint>
#include <new>

// The per-voice effects of an instrument in three parts: the Map of effect
// types (this file), the Component holding one group's slots
// (VoiceFXComponent.h) and the Processor holding their instances for every
// voice block (VoiceFXProcessor.h).

namespace Nodal::VoiceFX {

using V4 = Vantor::Vec::TypeV4;

/// What an effect instance does for the four voices (lanes) of a voice
/// block, each called with the instance's data first. All run on the audio
/// thread and must not allocate or lock; the defaults do nothing.
struct Callbacks {
  /// A voice starts in lane (0 to 3).
  using InitVoiceFn = void (*)(void* data, std::uint32_t lane) noexcept;
  /// Every 4-sample step: the lanes' pitch in semitones, the slot's
  /// parameter values (one float each) and their modulation (one four-lane
  /// vector each).
  using UpdateFn = void (*)(void* data, const V4& pitch, const float* values, const V4* modulation) noexcept;
  using ProcessMonoFn = void (*)(void* data, V4* samples, unsigned int count) noexcept;
  using ProcessStereoFn = void (*)(void* data, DSP::Stereo<V4>* samples, unsigned int count) noexcept;

  InitVoiceFn InitVoice;
  UpdateFn Update;
  ProcessMonoFn ProcessMono;
  ProcessStereoFn ProcessStereo;

  /// Every callback doing nothing.
  static const Callbacks kDefault;
};

/// Builds an instance's state in data for the rate and option bits; may
/// replace the callbacks.
using ConstructFn = void (*)(void* data, float rate, unsigned int options, Callbacks& callbacks);
/// Tears the state down.
using DestructFn = void (*)(void* data);

/// One kind of effect, as the instrument registers it.
struct Type {
  Vantor::Key32 key;
  Vantor::WStringView name;
  /// An abbreviation of the name ("SHP" for "Shape").
  Vantor::WStringView shortName;
  /// The description of each parameter of a slot of this type, as many as
  /// the map has per slot; those the type does not use hold the null one.
  Vantor::Array<Vantor::Reference<Param::Properties>> parameters;
  /// The label of option bit 0, 1, ...
  Vantor::Array<Vantor::WStringView> optionLabels;
  /// Bytes of state per voice block; a multiple of 16.
  std::uint32_t instanceSize = 0;
  ConstructFn construct = nullptr;
  DestructFn destruct = nullptr;
  /// Produces a stereo result from its input (chorus, stereo width).
  bool stereo = false;
};

/// The effect types of one instrument, with a fixed number of parameters per
/// slot (at most 4) and of slots per group. Filled once by the instrument's
/// registration and read-only after. A lookup that finds nothing gives the
/// null type "None": no state, callbacks that do nothing, generic parameters
/// "X", "Y", "Z" (0 to 1, default 0.5, shown in percent).
class Map : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Map, Vantor::Object, "Nodal::VoiceFX::Map")
 public:
  static constexpr unsigned int kMaxParamsPerSlot = 4;

  /// The null type's construct and destruct.
  struct Null {
    static void Construct(void* data, float rate, unsigned int options, Callbacks& callbacks);
    static void Destruct(void* data);
  };

  /// The construct and destruct of an effect class T: T(rate, options,
  /// callbacks) built in the instance data, and its destructor.
  template <class T>
  static void Construct(void* data, float rate, unsigned int options, Callbacks& callbacks) {
    ::new (data) T(rate, options, callbacks);
  }
  template <class T>
  static void Destruct(void* data) {
    static_cast<T*>(data)->~T();
  }

  /// Needs the network library (the percent formatter of the null type).
  Map(unsigned int paramsPerSlot, unsigned int maxSlots);

  /// A new type at the end of the list, for the registering code to fill:
  /// its parameters the null description, no state, the null type's
  /// construct and destruct. Valid until the next AddType.
  Type& AddType();

  unsigned int GetNumParamsPerSlot() const noexcept { return mParamsPerSlot; }
  unsigned int GetMaxSlots() const noexcept { return mMaxSlots; }
  unsigned int GetNumType() const noexcept { return mTypes.GetSize(); }
  const Type& GetType(unsigned int index) const noexcept { return mTypes[index]; }
  /// The first type of key, else the null type.
  const Type& GetTypeByID(Vantor::Key32 key) const noexcept;
  const Type& GetNullType() const noexcept { return mNull; }

 private:
  unsigned int mParamsPerSlot;
  unsigned int mMaxSlots;
  Type mNull;
  Vantor::Array<Type> mTypes;
};

}  // namespace Nodal::VoiceFX

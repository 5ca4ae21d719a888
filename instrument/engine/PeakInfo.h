#pragma once

#include "framework/system/Vec.h"

namespace Nodal {
class Component;
namespace Core {
class Access;
}  // namespace Core
}  // namespace Nodal

namespace Plexa::Engine {

/// The levels a peak meter follows on its module's first stereo stream,
/// for meter views: lane 0 is the left channel, lane 1 the right; lanes 2
/// and 3 of the level fields stay 0. The audio thread writes the record
/// while views read it, each field a whole vector.
class PeakInfo {
 public:
  using TypeV4 = Vantor::Vec::TypeV4;

  struct Meter {
    /// Frames the clip indication lasts: half a second at the rate.
    TypeV4 clipHold;
    /// The level, linear amplitude: jumps up at once, falls to 1 % in the release time.
    TypeV4 peak;
    /// Frames left of the clip indication; restarts on every frame above 1.0.
    TypeV4 clipCount;
    TypeV4 sampleRate;
    /// Milliseconds for a held peak to fall to 1 % (-40 dB).
    TypeV4 releaseTime;
    /// The per-frame factor of a falling peak.
    TypeV4 releaseFactor;
    /// The block function's working copy of the peak.
    TypeV4 runningPeak;
  };

  /// The meter's record, for as long as the meter lives.
  virtual const Meter* GetPeakInfo() const = 0;

 protected:
  ~PeakInfo() = default;
};

namespace Detail {

/// A new peak meter ("Peak Info", not persistent) for the module of access,
/// to be enabled as a dynamic component. It runs after the module's other
/// components (priority 0x7FFFFFFF) and answers the PeakInfo query at (type
/// of PeakInfo*, the empty key).
Nodal::Component& CreatePeakInfo(Nodal::Core::Access& access);

}  // namespace Detail

}  // namespace Plexa::Engine

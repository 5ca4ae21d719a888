#pragma once

#include "audio/network/Access.h"
#include "audio/network/MatrixComponent.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/system/Vec.h"

#include <cstdint>

namespace Nodal::Matrix {

/// A matrix component's connections compiled against its map into flat
/// lists of vector operations on voice-block memory (MatrixMap.h), for the
/// voice code of the audio thread:
///
///   Init_(memory, lane)  at note start, once the lane's sources hold their
///                        start values: every destination of that lane
///   Apply_(memory)       every 4-sample step, once the varying sources hold
///                        their current values: the step destinations (those
///                        a varying source reaches), all four lanes
///
/// A destination starts at its neutral value (1 scaling, 0 additive); first
/// every additive connection adds amount x source, then every scaling one
/// multiplies by 1 + |amount| x (m - 1), m being the source mapped to 0..1
/// when bipolar and inverted (1 - m) for a negative amount.
///
/// Built on the main thread and immutable after, so the audio thread runs it
/// without a lock; whoever publishes it keeps it alive while voice code can
/// still run it (DSP::ReferenceMT).
class Processor : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Processor, Vantor::Object, "Nodal::Matrix::Processor")
 public:
  using V4 = Vantor::Vec::TypeV4;

  static constexpr V4 st_rcp_two = {0.5f, 0.5f, 0.5f, 0.5f};

  /// Compiles the component's current connections. Enabled ones with a
  /// destination whose source and destination the map resolves; the others
  /// compile to nothing.
  Processor(Core::Access& access, const Component& component);

  /// Audio thread: does nothing.
  void Prepare_(void* memory) const noexcept;
  /// Audio thread: every destination of one lane (0 to 3) from its start
  /// values. No allocation, no lock, no branch but the list lengths.
  void Init_(void* memory, unsigned int lane) const noexcept;
  /// Audio thread: the step destinations of all four lanes. No allocation,
  /// no lock, no branch but the list lengths.
  void Apply_(void* memory) const noexcept;

  /// Whether Apply_ does anything: some varying source reaches a varying destination.
  bool HasSteps() const noexcept { return !mStepResets.Empty(); }

 private:
  struct Reset {
    V4 neutral;
    std::uint32_t destination;
  };
  struct Add {
    V4 amount;
    std::uint32_t source;
    std::uint32_t destination;
  };
  struct Scale {
    /// All bits set in every lane when the source is bipolar.
    V4 bipolar;
    /// All bits set in every lane when the amount is negative.
    V4 invert;
    V4 magnitude;
    std::uint32_t source;
    std::uint32_t destination;
  };

  void Compile(const Map& map, const Vantor::Array<Connection>& connections);

  Vantor::Array<Reset> mStartResets;
  Vantor::Array<Reset> mStepResets;
  Vantor::Array<Add> mStartAdds;
  Vantor::Array<Add> mStepAdds;
  Vantor::Array<Scale> mStartScales;
  Vantor::Array<Scale> mStepScales;
};

}  // namespace Nodal::Matrix

#pragma once

#include "audio/network/ParamProperties.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Sampler {

class Group;

/// A playback engine of the groups: what a group's voices start and render
/// with beyond the sample player. Engines live in the engine module's object
/// store by key; groups take theirs with Aquire and the empty key, under
/// which the engine module stores its component's built-in Standard.
class EngineX : public Vantor::Object {
  VANTOR_OBJECT_CLASS(EngineX, Vantor::Object, "Sampler::EngineX")
 public:
  using Descriptions = Vantor::ArrayViewOfType<Vantor::Reference<Nodal::Param::Properties>>;

  /// May replace the descriptions of a group's Engine-page parameters.
  virtual void GetParameters(Descriptions descriptions);
  /// Gets ready to play group.
  virtual void Prepare(Group& group);

  /// The engine stored in module under key; when there is none, a new
  /// Standard stored there.
  static EngineX& Aquire(Vantor::Data::Dynamic& module, Vantor::Key32 key);
  static Vantor::Address AddressOf(Vantor::Key32 key) noexcept { return Vantor::Address::Of<EngineX>(key); }
};

/// The built-in engine every group plays with: the voice routines play the
/// sample; it adds nothing of its own.
class Standard : public EngineX {
  VANTOR_OBJECT_CLASS(Standard, EngineX, "Sampler::Standard")
};

}  // namespace Sampler

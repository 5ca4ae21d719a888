#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/render/LayerProperties.h"

namespace Vantor::GLX::Detail {

/// The per-object state of a shape layer that builds its geometry at each
/// align pass: a copy of the layer's properties (whose colour a bound-colour
/// layer refreshes) and the graphic of the last build, the null graphic
/// until the first. It keeps the class record of its boxed properties.
template <class T>
class DynamicDataEx final : public ObjectOf<LayerProperties> {
 public:
  explicit DynamicDataEx(const LayerProperties& properties) : ObjectOf<LayerProperties>(properties) {}

  /// Never empty; a rebuild retains its new graphic before the old goes.
  Reference<T> graphic;
};

}  // namespace Vantor::GLX::Detail

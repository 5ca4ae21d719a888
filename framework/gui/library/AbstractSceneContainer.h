#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Animation.h"

namespace Vantor::GLX {

/// What holds scenes in order: the groups and the global player. Scenes are
/// only ever added.
class AbstractSceneContainer {
 public:
  using Scenes = Array<Reference<Animation>>;

  virtual ~AbstractSceneContainer() = default;

  virtual void OnClear() {}
  virtual void OnAddScene(Animation& scene) = 0;

  void AddScene(Animation& scene) {
    mScenes.Append(Reference<Animation>(scene));
    OnAddScene(scene);
  }
  const Scenes& GetScenes() const noexcept { return mScenes; }

 protected:
  Scenes mScenes;
};

}  // namespace Vantor::GLX

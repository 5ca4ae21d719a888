#pragma once

#include "framework/gui/library/AbstractSceneContainer.h"

namespace Vantor::GLX {

/// Scenes together: running while any of them runs. Finished scenes are
/// clocked on until all have finished, so each must keep its end state.
class Multi : public Animation, public AbstractSceneContainer {
  VANTOR_OBJECT_CLASS(Multi, Animation, "Multi")
 public:
  Multi() = default;

  void OnBegin() override;
  bool OnClock(float seconds) override;
  void OnSkip() override;
  void OnAddScene(Animation&) override {}
};

}  // namespace Vantor::GLX

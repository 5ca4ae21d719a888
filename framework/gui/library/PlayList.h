#pragma once

#include "framework/gui/library/AbstractSceneContainer.h"

namespace Vantor::GLX {

/// Scenes one after another, from the first, optionally starting over. The
/// next scene starts on the tick after the one that ended the previous.
class PlayList : public Animation, public AbstractSceneContainer {
  VANTOR_OBJECT_CLASS(PlayList, Animation, "PlayList")
 public:
  PlayList() = default;

  void EnableLoop(bool loop) noexcept { mLoop = loop; }
  Animation& GetCurrent() const noexcept { return *mCurrent; }

  void OnBegin() override;
  bool OnClock(float seconds) override;
  /// Skips every scene after the current one, in order.
  void OnSkip() override;
  void OnClear() override { mCurrent = nullptr; }
  void OnAddScene(Animation&) override {}

 private:
  /// The scene after the current one, or null at the end (the first when looping).
  Animation* Successor(bool loop) const noexcept;
  void MakeCurrent(Animation* scene);

  Reference<Animation> mCurrent;
  bool mLoop = false;
};

}  // namespace Vantor::GLX

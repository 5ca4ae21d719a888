#include "framework/gui/library/PlayList.h"

#include "framework/gui/library/AnimationScope.h"

namespace Vantor::GLX {

void PlayList::OnBegin() {
  if (mScenes.GetSize() == 0) return;
  MakeCurrent(mScenes[0].Get());
}

bool PlayList::OnClock(float seconds) {
  if (mCurrent->Process(seconds)) return true;
  Animation* next = Successor(mLoop);
  if (!next) {
    mCurrent = nullptr;
    return false;
  }
  MakeCurrent(next);
  return true;
}

void PlayList::OnSkip() {
  const AnimationScope still(false);
  while (Animation* next = Successor(false)) MakeCurrent(next);
  mCurrent = nullptr;
}

Animation* PlayList::Successor(bool loop) const noexcept {
  const unsigned int count = mScenes.GetSize();
  for (unsigned int i = 0; i < count; ++i) {
    if (mScenes[i].Get() != mCurrent.Get()) continue;
    if (i + 1 < count) return mScenes[i + 1].Get();
    return loop ? mScenes[0].Get() : nullptr;
  }
  return nullptr;
}

void PlayList::MakeCurrent(Animation* scene) {
  mCurrent = scene;
  mCurrent->Reset();
}

}  // namespace Vantor::GLX

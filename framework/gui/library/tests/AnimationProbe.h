#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/NormalisedScene.h"

namespace Vantor::GLX::Testing {

/// What happened to a probe, in order: 'b' begin, 'c' clock, 's' skip.
using Events = Array<char>;

/// An animation that runs for a given number of clocks and writes what it is
/// told into a shared event list.
class ProbeAnimation : public Animation {
 public:
  ProbeAnimation(Events& events, unsigned int clocks) noexcept : mEvents(events), mClocks(clocks) {}

  void OnBegin() override {
    mEvents.Append('b');
    mLeft = mClocks;
  }
  bool OnClock(float) override {
    mEvents.Append('c');
    if (mLeft == 0) return false;
    --mLeft;
    return mLeft > 0;
  }
  void OnSkip() override { mEvents.Append('s'); }

 private:
  Events& mEvents;
  unsigned int mClocks;
  unsigned int mLeft = 0;
};

/// A timed scene that keeps the last eased position it was given; its start
/// value is -1 and its end value 2, so both are told apart from positions.
class ProbeScene : public NormalisedScene<ProbeScene> {
 public:
  ProbeScene(float duration, TransferFn transfer) noexcept : NormalisedScene(duration, transfer) {}

  void SceneBegin() { value = -1; }
  void SceneUpdate(float eased) { value = eased; }
  void SceneEnd() { value = 2; }

  float value = 0;
};

}  // namespace Vantor::GLX::Testing

#pragma once

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/TransferFunctions.h"

namespace Vantor::GLX {

/// The clock of a timed scene: elapsed time becomes a position from 0 to 1
/// that reaches 1 after duration + 0.0001 seconds, eased by the transfer
/// function. T gives the actions: SceneBegin (usually the start value),
/// SceneUpdate (the value at an eased position) and SceneEnd (the end value,
/// uneased).
template <class T>
class NormalisedScene : public Animation {
 public:
  NormalisedScene(float duration, TransferFn transfer) noexcept
      : mTransfer(transfer), mRate(1.0f / (duration + 0.0001f)) {}

  void OnBegin() override {
    mPosition = 0;
    Self().SceneBegin();
  }
  bool OnClock(float seconds) override {
    mPosition = seconds * mRate + mPosition;
    if (mPosition >= 1) {
      Self().SceneUpdate(mTransfer(1.0f));
      return false;
    }
    Self().SceneUpdate(mTransfer(mPosition));
    return true;
  }
  void OnSkip() override { Self().SceneEnd(); }

  float GetPosition() const noexcept { return mPosition; }

 private:
  T& Self() noexcept { return static_cast<T&>(*this); }

  TransferFn mTransfer;
  float mRate;
  float mPosition = 0;
};

}  // namespace Vantor::GLX

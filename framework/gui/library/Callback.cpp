#include "framework/gui/library/NormalisedScene.h"
#include "framework/gui/library/StockAnimations.h"

// The scenes that act on no object: the wait, the callbacks, and the stand-in
// makers of the exponential approaches.

namespace Vantor::GLX {

namespace {

class Wait final : public NormalisedScene<Wait> {
 public:
  explicit Wait(float duration) noexcept : NormalisedScene(duration, kLinear) {}

  void SceneBegin() {}
  void SceneUpdate(float) {}
  void SceneEnd() {}
};

/// The start's 0 and the skip's 1 are passed raw, not eased.
class TimedCallback final : public NormalisedScene<TimedCallback> {
 public:
  TimedCallback(float duration, FnOfType<void(float)> function, TransferFn transfer)
      : NormalisedScene(duration, transfer), mFunction(std::move(function)) {}

  void SceneBegin() { mFunction(0.0f); }
  void SceneUpdate(float eased) { mFunction(eased); }
  void SceneEnd() { mFunction(1.0f); }

 private:
  FnOfType<void(float)> mFunction;
};

/// Calls at the start, which runs whether animations are on or off, so the
/// skip has nothing left to do.
class GenericCallback final : public Animation {
 public:
  explicit GenericCallback(FnOfType<void()> function) : mFunction(std::move(function)) {}

  void OnBegin() override { mFunction(); }
  bool OnClock(float) override { return false; }
  void OnSkip() override {}

 private:
  FnOfType<void()> mFunction;
};

Animation& WaitInstead(GLX::Object&, Key32, float, float, float duration) { return CreateWait(duration); }

}  // namespace

Detail::TransitionMaker Detail::st_transitionmakers[2] = {&WaitInstead, &WaitInstead};

Animation& CreateWait(float duration) { return *new (Vantor::Heap{}) Wait(duration); }

Animation& CreateCallback(float duration, FnOfType<void(float)> function, TransferFn transfer) {
  return *new (Vantor::Heap{}) TimedCallback(duration, std::move(function), transfer);
}

Animation& CreateCallback(FnOfType<void()> function) {
  return *new (Vantor::Heap{}) GenericCallback(std::move(function));
}

Animation& CreateResize(GLX::Object& object, Key32 key, float from, float to, float duration) {
  return Detail::st_transitionmakers[0](object, key, from, to, duration);
}

Animation& CreateZoom(GLX::Object& object, Key32 key, float from, float to, float duration) {
  return Detail::st_transitionmakers[1](object, key, from, to, duration);
}

}  // namespace Vantor::GLX

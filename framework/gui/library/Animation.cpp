/*
 * Keeps the next thing to run in the member pointer mStep: a start arms it from the animation
 * switch, and Process calls whatever it holds. Playing hands the animation to the global player
 * first and then restarts it, so the begin hook and a first step have run by the time Play
 * returns. An animation filed on an object under a key is owned there until it is replaced or
 * removed.
 */
#include "framework/gui/library/Animation.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/GlobalPlayer.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::NullScene, Animation> gNullScene(kNullRankObject);

using AnimationSetter = Data::Detail::Setter<Animation>;

/// Holds an animation for the length of a step, which may let go of the last
/// other reference to it.
class Held {
 public:
  explicit Held(const Animation& animation) noexcept : mAnimation(animation) { mAnimation.Retain(); }
  ~Held() { mAnimation.Release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  const Animation& mAnimation;
};

}  // namespace

const Animation::Step Animation::kOnProcess[2] = {&Animation::Skip<true>, &Animation::OnClock};

bool Library::NullScene::OnClock(float) { return false; }

// Held spans both calls because OnBegin may drop the last reference while Process still has to
// read mStep.
bool Animation::Begin(float seconds) {
  const Held held(*this);
  mStep = kOnProcess[AnimationScope::st_enabled ? 1 : 0];
  OnBegin();
  return Process(seconds);
}

void Animation::Reset() {
  const Held held(*this);
  mStep = kOnProcess[AnimationScope::st_enabled ? 1 : 0];
  OnBegin();
  Process(0.0f);
}

template <bool kFirst>
bool Animation::Skip(float) {
  if constexpr (kFirst) {
    const Held held(*this);
    OnSkip();
    // Armed after OnSkip, so later ticks do nothing until another start.
    mStep = &Animation::Skip<false>;
  }
  return false;
}

template bool Animation::Skip<true>(float);
template bool Animation::Skip<false>(float);

void Animation::Play() {
  Detail::GetPlayer().Add(*this);
  Reset();
}

unsigned int Animation::GetNumActive() noexcept { return Detail::GlobalPlayer::st_nactive; }

void Play(GLX::Object& object, Key32 key, Animation& animation) {
  // Held across Set, which lets go of whatever key held before, possibly this same animation.
  const Reference<Animation> held(animation);
  AnimationSetter::Set(object, key, animation);
  animation.Play();
}

void Stop(GLX::Object& object, Key32 key) { object.OnRemoveObject(AnimationSetter::AddressOf(key)); }

}  // namespace Vantor::GLX

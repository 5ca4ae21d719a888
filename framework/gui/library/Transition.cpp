/*
 * Runs a timed morph between two state styles of an object. Start builds the morph and its carrier
 * style, neutralises a running transition and plays the new one. OnBegin applies the carrier,
 * ticks blend into the morph it holds, and Finish applies the target.
 */
#include "framework/gui/library/Transition.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

#include <cfloat>
#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

using TransitionSetter = Data::Detail::Setter<Transition>;
using MorphSetter = Data::Detail::Setter<CStyle>;

/// Square root in single precision, 0 below the smallest normal float.
float Root(float x) noexcept { return x < FLT_MIN ? 0.0f : std::sqrt(x); }

}  // namespace

TransferFn Transition::CurveOf(Style& style) {
  const Key32 name = Data::Detail::Setter<Key32>::Get(style, Key32("transition-curve"), Key32());
  for (unsigned int i = 0; i < 4; ++i)
    if (kTransferCurves[i] == name.GetValue()) return kTransferFns[i];
  return kEaseOutModerate;
}

// Inverts the curve so that it yields 1 - progress: with kEaseOutModerate, progress 0.25 gives
// position 0.5, where the curve returns 0.75.
float Transition::ReversedPosition(float progress, TransferFn curve) noexcept {
  if (curve == kEaseOutModerate) return 1 - Root(progress);
  if (curve == kEaseInModerate) return Root(1 - progress);
  return 1 - progress;
}

void Transition::Nothing(GLX::Object&, Style&) {}

Transition::Transition(GLX::Object& object, Style& target, float duration, TransferFn transfer)
    : mObject(object),
      mRefresh(&GLX::Object::ApplyState::Refresh),
      mApply(&GLX::Object::ApplyState::SetState),
      mTarget(target),
      mTransitionStyle(new (Vantor::Heap{}) Style(target.GetScale(), Key32())),
      mTargetID(target.GetID()),
      mTransfer(transfer),
      mRate(1 / duration) {}

Transition::~Transition() = default;

GLX::Object* Transition::GetObject() const noexcept {
  Core::Object* object = mObject.Get();
  return object == Vantor::Detail::NullInstance<Core::Object>::instance ? nullptr : static_cast<GLX::Object*>(object);
}

void Transition::Start(GLX::Object& object, Style& from, Style& to, float duration) {
  Reference<Transition> next(new (Vantor::Heap{}) Transition(object, to, duration, CurveOf(to)));
  // Needed before Play, as each blending tick dereferences the morph.
  next->mMorph = new (Vantor::Heap{}) CStyleTransitionImpl(from, CompiledStyleOf(from), to, CompiledStyleOf(to));
  MorphSetter::Set(*next->mTransitionStyle, Style::kCompiledStyleKey, *next->mMorph);
  if (Transition* running = TransitionSetter::Get(object, kKey)) {
    const float progress = running->mTransfer(running->mPosition);
    // The old transition may still tick or be skipped; its Finish must not put its own target over
    // the new style.
    running->mApply = &Nothing;
    running->mPosition = 1;
    // Only a morph leaving the style the running one was heading for starts part way; others start
    // at 0.
    if (running->mTargetID == from.GetID()) next->mPosition = ReversedPosition(progress, next->mTransfer);
  }
  // This may release the old transition, so running is not used after it.
  TransitionSetter::Set(object, kKey, *next);
  next->Play();
}

void Transition::OnBegin() {
  if (GLX::Object* object = GetObject()) mApply(*object, *mTransitionStyle);
}

bool Transition::OnClock(float seconds) {
  // With a duration of 0.4 the rate is 2.5, so a tick of 0.1 seconds advances the position by
  // 0.25.
  mPosition = seconds * mRate + mPosition;
  GLX::Object* object = GetObject();
  if (mPosition >= 1 || !object) {
    Finish();
    return false;
  }
  mMorph->Morph(mTransfer(mPosition), *object);
  mRefresh(*object);
  return true;
}

void Transition::OnSkip() { Finish(); }

void Transition::Finish() {
  mPosition = 1;
  // A dead object's reference shows the shared null object, which keeps no style.
  if (GLX::Object* object = GetObject()) mApply(*object, *mTarget);
}

}  // namespace Vantor::GLX::Detail

#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

namespace ORV {

/// A raised-cosine pulse over a target: an object in style, laid on the
/// target's rectangle at the bottom of its window's foreground, whose
/// opacity rises from 0 to the style's opacity (0.075 without one) at half
/// the duration and falls back to 0. It ends after the duration, or as soon
/// as the target is in no window. Main thread only.
class Highlight final : public Vantor::GLX::Animation {
  VANTOR_OBJECT_CLASS(Highlight, Vantor::GLX::Animation, "ORV::Highlight")
 public:
  Highlight(Vantor::GLX::Object& target, const Vantor::GLX::Style& style, float duration);
  ~Highlight() override;

  /// The opacity at progress p (0 to 1) for a peak of maximum.
  static float Pulse(float maximum, float p) noexcept;

  float GetMaximum() const noexcept { return mMaximum; }
  Vantor::GLX::Object& GetObject() noexcept { return mHighlight; }

  void OnBegin() override;
  bool OnClock(float seconds) override;
  void OnSkip() override;

 private:
  bool End();

  Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> mTarget;
  float mRate;
  float mElapsed = 0;
  Vantor::GLX::Object mHighlight;
  float mMaximum;
};

/// A new pulse on target; nothing holds it yet.
Highlight& CreateHighlight(Vantor::GLX::Object& target, const Vantor::GLX::Style& style, float duration);

}  // namespace ORV
